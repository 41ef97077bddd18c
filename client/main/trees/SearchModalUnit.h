#pragma once

#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"

#include <QDialog>
#include <optional>

class QPushButton;

namespace nv {

class TData;
class TstDBTree;

/// "查找模板": a modal chooser showing a hierarchy as a tree. It closes with OK and the chosen node's key
/// and caption (empty for the root node "全部"), or with Cancel. The dataset it shows is closed when
/// it closes.
class TSearchModalFrm : public QDialog {
    Q_OBJECT

public:
    explicit TSearchModalFrm(TData& data, QWidget* parent = nullptr);
    ~TSearchModalFrm() override;

    TstDBTree* stDBTree1 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    ClientDataSet cdsSearch{QStringLiteral("cdsSearch")};
    DataSource dsSearch;

    QString SelectedKey;
    QString SelectedText;

    /// "选中退出" and a double click: takes the selected node's key and caption and closes with OK.
    void btnOkClick();
    TData& data() const { return m_data; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    /// Opens the shown dataset (building the tree), expands it, selects "全部".
    virtual void FormShow();

private:
    TData& m_data;
    bool m_shown = false;
};

/// "选择货品类别": the parent chooser; PrepareSearch sets it up for a kind of hierarchy.
class TSearchItemTypeFrm : public TSearchModalFrm {
    Q_OBJECT

public:
    explicit TSearchItemTypeFrm(TData& data, QWidget* parent = nullptr);
};

/// Sets up a chooser for "itemtype", "depart" or "pub_project" (any letter case): the data it shows,
/// the tree's fields and the caption. Any other kind leaves the design settings.
void PrepareSearch(TSearchItemTypeFrm& form, const QString& kind);

/// What a chooser returned.
struct ChosenNode {
    QString key;
    QString text;
};

/// Shows a chooser prepared for `kind`; the chosen node, or none when it was cancelled.
std::optional<ChosenNode> chooseParent(TData& data, const QString& kind, QWidget* parent = nullptr);

} // namespace nv
