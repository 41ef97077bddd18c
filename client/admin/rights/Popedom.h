#pragma once

#include "PopedomTree.h"
#include "dataset/ClientDataSet.h"

#include <QDialog>

class QAction;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace nv {

class DBGridEh;
class TData;

/// "权限分配": the user groups on the left, the function tree of the selected group with check boxes
/// in the middle and the items of the selected function on the right. "应用[&A]" replaces the group's
/// rights rows in one server transaction. The tree's rules live in FuncTree.
class TfrmPopedom : public QDialog {
    Q_OBJECT

public:
    explicit TfrmPopedom(TData& data, QWidget* parent = nullptr);
    ~TfrmPopedom() override;

    QAction* aExit = nullptr;
    QAction* aNew = nullptr;
    QAction* aModify = nullptr;
    QAction* aDel = nullptr;
    DBGridEh* DBGrid1 = nullptr;
    QTreeWidget* fcTreeView1 = nullptr;
    QTreeWidget* fcTreeView2 = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnCancel = nullptr;

    /// The group whose rights the tree shows.
    const QString& currentGroup() const { return m_group; }
    const FuncTree& funcTree() const { return m_tree; }
    /// The tree item that shows a node of funcTree().
    QTreeWidgetItem* itemOfNode(int node) const { return m_items.value(node); }

    /// Rebuilds the function tree for the current group from the server.
    void BuildFuncTree();
    /// Writes the current group's rights: one transaction on the server. True when it was written;
    /// a refusal is shown in the standard error box and leaves the stored rights as they were.
    bool SaveRights();
    /// Adds (mode "A") or changes ("M") a group in the group editor, then shows the list again.
    void EditGroup(const QString& mode);
    /// Deletes the current group with its rights after the reference check and the question.
    void DeleteGroup();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void groupChanged();
    void nodeToggled(QTreeWidgetItem* item);
    void currentNodeChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    /// Keeps the item choices of the function whose items are shown in that function's node.
    void storeItems();
    void clearItems();
    /// Shows the items of a function, the granted ones checked.
    void loadItems(int node);
    void showCheckStates();
    QStringList itemsOfType(const QString& objectType);
    int nodeOf(QTreeWidgetItem* item) const;
    void updateGroupCommands();

    TData& m_data;
    ClientDataSet& m_groups;
    DataSetEvents::Handler m_savedAfterScroll;
    FuncTree m_tree;
    QVector<QTreeWidgetItem*> m_items;
    QString m_group;
    bool m_updating = false; ///< the window itself is changing check states
    int m_shownNode = -1;    ///< the function whose items the item tree shows
};

} // namespace nv
