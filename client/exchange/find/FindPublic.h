#pragma once

#include "FindCore.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace nv {

class ClientDataSet;
class DBGridEh;

/// "万能查找": moves a grid's dataset to the next record whose text in a chosen column contains (or
/// equals) a search text.
class TfrmFindPublic : public QDialog {
    Q_OBJECT

public:
    /// The dialog over `grid`'s columns and `dataSet`, with `text` in the search box and the column at
    /// `columnIndex` preselected.
    TfrmFindPublic(DBGridEh& grid, ClientDataSet& dataSet, const QString& text = QString(),
                   int columnIndex = 0, QWidget* parent = nullptr);

    QLineEdit* edtFind = nullptr;
    QComboBox* cbFields = nullptr;
    QRadioButton* rbAll = nullptr;
    QRadioButton* rbDown = nullptr;
    QCheckBox* cbWholeWord = nullptr;
    QCheckBox* cbCase = nullptr;
    QPushButton* btnFind = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnCancel = nullptr;

    /// "查  找(&F)": searches (from the next record when "当前行向下" is chosen) and closes when found.
    void btnFindClick();
    /// "下一个(&D)": searches from the next record; the dialog stays open.
    void btnNextClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// One search; shows "数据没找到，请重新输入条件!" when nothing matches. Nothing while the text is empty.
    bool search(bool fromNext);

    DBGridEh& m_grid;
    ClientDataSet& m_dataSet;
};

/// Opens the find dialog over a list window's grid and its dataset (empty text, first column).
void runFind(QWidget* parent, ClientDataSet& dataSet, DBGridEh* grid);

} // namespace nv
