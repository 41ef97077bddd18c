/*
 * Assigns function rights to user groups, with the group list on the left, the function tree in
 * the middle and the selected function's items on the right. On show, the dialog hooks the shared
 * group data set's afterScroll, so each change of group rebuilds the function tree from a FuncTree
 * model. The hook is restored in the destructor. Check clicks go to FuncTree::setChecked, which
 * cascades, and the items pane writes its choices back into the model through storeItems before
 * anything replaces it. Apply turns the model into one batch of statements. m_updating stops the
 * dialog's own check changes from being taken as clicks.
 */
#include "Popedom.h"

#include "client/admin/users/UserGroupEdit.h"
#include "client/data/Dm.h"
#include "client/data/SqlHelpers.h"
#include "client/data/SqlQuote.h"
#include "client/ui/CheckReferences.h"
#include "widgets/DBGridEh.h"
#include "widgets/MessageBox.h"
#include "widgets/WaitCursor.h"
#include "wire/WireError.h"

#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace nv {

namespace {

/// Sets a flag for its lifetime, so that check changes made by the window run no cascade.
class Updating {
public:
    // The earlier value is restored, not false, so nested guards leave the flag set until the
    // outermost one ends. BuildFuncTree calling showCheckStates is one such case.
    explicit Updating(bool& flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~Updating() { m_flag = m_was; }
    Updating(const Updating&) = delete;
    Updating& operator=(const Updating&) = delete;

private:
    bool& m_flag;
    bool m_was;
};

/// A tree pane; `width` is its share of the width left beside the group list.
QTreeWidget* makeTree(QWidget* parent, int width) {
    auto* tree = new QTreeWidget(parent);
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(true);
    tree->setExpandsOnDoubleClick(true);
    // Half the design share is the minimum, so 329 gives 164 pixels.
    tree->setMinimumWidth(width / 2);
    return tree;
}

// %1 takes the quoted object type. itemsOfType and loadItems both use this query.
const QString kItemsSql = QStringLiteral(
    "select FuncItemNo,FuncItemName,PrevItemNo,FuncItemDesc from Sys_FuncItem where ObjectType=%1");

} // namespace

TfrmPopedom::TfrmPopedom(TData& data, QWidget* parent)
    : QDialog(parent), m_data(data), m_groups(data.AppUserGroup) {
    setObjectName(QStringLiteral("frmPopedom"));
    setWindowTitle(QStringLiteral("权限分配"));
    setFont(QFont(QStringLiteral("宋体"), font().pointSize()));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(0);

    auto* menuBar = new QMenuBar(this);
    layout->setMenuBar(menuBar);
    aExit = new QAction(QStringLiteral("返回(&X)"), this);
    aExit->setShortcut(Qt::Key_Escape);
    connect(aExit, &QAction::triggered, this, &QDialog::reject);
    aNew = new QAction(QStringLiteral("增加(&A)"), this);
    aNew->setShortcut(Qt::Key_Insert);
    connect(aNew, &QAction::triggered, this, [this] { EditGroup(QStringLiteral("A")); });
    aModify = new QAction(QStringLiteral("修改(&M)"), this);
    connect(aModify, &QAction::triggered, this, [this] { EditGroup(QStringLiteral("M")); });
    aDel = new QAction(QStringLiteral("删除(&D)"), this);
    aDel->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    connect(aDel, &QAction::triggered, this, &TfrmPopedom::DeleteGroup);
    menuBar->addMenu(QStringLiteral("文件(&F)"))->addAction(aExit);
    QMenu* edit = menuBar->addMenu(QStringLiteral("编辑(&E)"));
    edit->addActions({aNew, aModify, aDel});

    auto* toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The tool bar's buttons carry their own captions for the same actions.
    for (const auto& [action, caption] : {std::pair{aNew, "增加用户组 "}, std::pair{aModify, "修改用户组  "},
                                          std::pair{aDel, "删除用户组"}}) {
        QAction* button = toolBar->addAction(QString::fromUtf8(caption));
        // The button fires the menu action. Mirroring enabledChanged makes updateGroupCommands
        // grey out the tool buttons as well.
        connect(button, &QAction::triggered, action, &QAction::trigger);
        connect(action, &QAction::enabledChanged, button, &QAction::setEnabled);
    }
    toolBar->addSeparator();
    auto* back = toolBar->addAction(QStringLiteral(" 返回 "));
    connect(back, &QAction::triggered, this, &QDialog::reject);
    layout->addWidget(toolBar);

    auto* banner = new QLabel(QStringLiteral("权限分配"), this);
    banner->setFixedHeight(40);
    banner->setContentsMargins(12, 0, 0, 0);
    banner->setStyleSheet(QStringLiteral(
        "QLabel { font-weight: bold; font-size: 14pt; color: purple; background: qlineargradient("
        "x1:0, y1:0, x2:1, y2:0, stop:0 #dfe8f6, stop:1 #ffffff); }"));
    layout->addWidget(banner);

    auto* panes = new QHBoxLayout;
    panes->setContentsMargins(4, 4, 4, 4);
    DBGrid1 = new DBGridEh(this);
    DBGrid1->setFixedWidth(225);
    DBGrid1->setReadOnly(true);
    DBGrid1->addColumn(QStringLiteral("gName"), QStringLiteral("用户组"), 89);
    DBGrid1->addColumn(QStringLiteral("mc"), QStringLiteral("所属部门"), 113);
    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBGrid1->addActions({aNew, aModify, aDel});
    panes->addWidget(DBGrid1);
    fcTreeView1 = makeTree(this, 329);
    fcTreeView2 = makeTree(this, 313);
    // The trees share what the group list leaves, in the proportion of their design widths.
    panes->addWidget(fcTreeView1, 329);
    panes->addWidget(fcTreeView2, 313);
    layout->addLayout(panes, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnApply = new QPushButton(QStringLiteral("应用[&A]"), this);
    btnCancel = new QPushButton(QStringLiteral("关闭"), this);
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);
    buttons->addSpacing(8);
    layout->addLayout(buttons);
    connect(btnApply, &QPushButton::clicked, this, &TfrmPopedom::SaveRights);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // itemChanged also fires for check states set in code. nodeToggled drops those through
    // m_updating and a comparison with the model.
    connect(fcTreeView1, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int) { nodeToggled(item); });
    connect(fcTreeView1, &QTreeWidget::currentItemChanged, this, &TfrmPopedom::currentNodeChanged);
    connect(fcTreeView1, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        // The right pane's item choices go into the model before branches open and close.
        storeItems();
        // Opening a branch closes its siblings; top-level branches stay as they are.
        if (QTreeWidgetItem* parent = item->parent())
            for (int i = 0; i < parent->childCount(); ++i)
                if (parent->child(i) != item)
                    parent->child(i)->setExpanded(false);
    });

    // The filter is what lets eventFilter see the Y and N keys.
    fcTreeView1->installEventFilter(this);
    setFixedSize(708, 455);
}

TfrmPopedom::~TfrmPopedom() {
    // Nothing is changed unless a hook was saved or is now set. Otherwise the old hook goes back
    // and the data set is closed.
    if (m_savedAfterScroll || m_groups.events().afterScroll) {
        m_groups.events().afterScroll = m_savedAfterScroll;
        m_groups.close();
    }
}

void TfrmPopedom::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Shows coming from the window system, such as restoring a minimized window, don't reload the
    // groups.
    if (event->spontaneous())
        return;
    // The hook found here is put back by the destructor.
    m_savedAfterScroll = m_groups.events().afterScroll;
    m_groups.events().afterScroll = [this](ClientDataSet&) { groupChanged(); };
    DBGrid1->setDataSource(&m_data.sAppUserGroup);
    try {
        m_groups.close();
        m_groups.open();
    } catch (const wire::RemoteError& e) {
        // A failed open is only reported. groupChanged still runs and builds the tree for no
        // group.
        showStandardError(this, e.message());
    }
    groupChanged();
}

void TfrmPopedom::groupChanged() {
    // With no rows the group name is empty. The rights subquery then matches nothing, so every
    // node starts unchecked.
    m_group = m_groups.active() && !m_groups.isEmpty()
                  ? m_groups.fieldByName(QStringLiteral("gName")).asString()
                  : QString();
    updateGroupCommands();
    BuildFuncTree();
}

void TfrmPopedom::updateGroupCommands() {
    const bool any = m_groups.active() && !m_groups.isEmpty();
    aModify->setEnabled(any);
    aDel->setEnabled(any);
}

void TfrmPopedom::BuildFuncTree() {
    WaitCursor wait;
    Updating updating(m_updating);
    // Clearing runs under the guard so removed items don't reach nodeToggled. clearItems resets
    // m_shownNode, so storeItems can't write the old pane into the new model.
    fcTreeView1->clear();
    clearItems();
    m_items.clear();
    QVector<FuncTreeRow> rows;
    ClientDataSet& query = m_data.Tmpl;
    query.close();
    query.setCommandText(
        QStringLiteral(
            "select F.FuncNodeNo,F.FuncNodeName,F.PrevNodeNo,F.ObjectType,F.ObjectName,U.UserGroupNo,"
            "U.FuncItems from Sys_FuncTree_erp F left outer join (select * from Sys_GroupFuncRight "
            "where CompanyCode=%1 and UserGroupNo=%2) U on F.FuncNodeNo=U.FuncNodeNo order by "
            "F.FuncNodeNo")
            .arg(QuotedStr(FuncTree::companyCode()), QuotedStr(m_group)));
    // The outer join returns every function node, with UserGroupNo and FuncItems empty where the
    // group holds no right. After an error the model is built from the rows read so far.
    try {
        query.open();
        for (query.first(); !query.eof(); query.next()) {
            auto text = [&](const char* name) {
                return query.fieldByName(QString::fromLatin1(name)).asString();
            };
            rows.append({text("FuncNodeNo"), text("FuncNodeName"), text("PrevNodeNo"), text("ObjectType"),
                         text("ObjectName"), text("UserGroupNo"), text("FuncItems")});
        }
        query.close();
    } catch (const wire::RemoteError& e) {
        query.close();
        showStandardError(this, e.message());
    }
    m_tree = FuncTree::build(rows, m_group);
    m_items.fill(nullptr, m_tree.size());
    // The item of `node.parent` must already exist, so this relies on treeOrder listing each
    // parent before its children.
    for (int index : m_tree.treeOrder()) {
        const FuncNode& node = m_tree.node(index);
        auto* item =
            node.parent < 0 ? new QTreeWidgetItem(fcTreeView1) : new QTreeWidgetItem(m_items[node.parent]);
        item->setText(0, node.caption);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The node's index is stored here and read back by nodeOf.
        item->setData(0, Qt::UserRole, index);
        m_items[index] = item;
    }
    showCheckStates();
}

void TfrmPopedom::showCheckStates() {
    Updating updating(m_updating);
    for (int i = 0; i < m_tree.size(); ++i)
        m_items[i]->setCheckState(0, m_tree.node(i).checked ? Qt::Checked : Qt::Unchecked);
}

int TfrmPopedom::nodeOf(QTreeWidgetItem* item) const {
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

// Returns every item number of an object type. setChecked calls it as a callback. Server errors
// are not caught here but reach nodeToggled.
QStringList TfrmPopedom::itemsOfType(const QString& objectType) {
    QStringList items;
    ClientDataSet& query = m_data.Tmpl;
    query.close();
    query.setCommandText(kItemsSql.arg(QuotedStr(objectType)));
    query.open();
    for (query.first(); !query.eof(); query.next())
        items.append(query.fieldByName(QStringLiteral("FuncItemNo")).asString());
    query.close();
    return items;
}

void TfrmPopedom::nodeToggled(QTreeWidgetItem* item) {
    if (m_updating || !item)
        return;
    const int index = nodeOf(item);
    const bool checked = item->checkState(0) == Qt::Checked;
    // Events that leave the check state as the model already has it stop here, since itemChanged
    // fires for more than check clicks.
    if (index < 0 || m_tree.node(index).checked == checked)
        return;
    storeItems(); // item choices made before the click stay
    {
        WaitCursor wait;
        Updating updating(m_updating);
        try {
            // The cascade may change many nodes, so all check states are shown again afterwards.
            m_tree.setChecked(index, checked, [this](const QString& type) { return itemsOfType(type); });
        } catch (const wire::RemoteError& e) {
            showStandardError(this, e.message());
        }
        showCheckStates();
        // The selected function shows its items as the cascade left them.
        if (QTreeWidgetItem* current = fcTreeView1->currentItem()) {
            clearItems();
            // The items pane is refilled only when the current function is still checked after the
            // cascade.
            if (m_tree.node(nodeOf(current)).checked)
                loadItems(nodeOf(current));
        }
    }
    // Apply stays enabled until a save succeeds.
    btnApply->setEnabled(true);
}

void TfrmPopedom::currentNodeChanged(QTreeWidgetItem* current, QTreeWidgetItem*) {
    // The items of the node being left are saved before the pane is cleared.
    storeItems();
    clearItems();
    if (!current)
        return;
    // Items are shown only for checked functions.
    if (m_tree.node(nodeOf(current)).checked) {
        Updating updating(m_updating);
        loadItems(nodeOf(current));
    }
}

void TfrmPopedom::clearItems() {
    fcTreeView2->clear();
    m_shownNode = -1;
}

void TfrmPopedom::storeItems() {
    const int index = m_shownNode;
    // Nothing is stored when no node is shown or the index is outside a rebuilt model. It is also
    // skipped for an unchecked node or one without an object type.
    if (index < 0 || index >= m_tree.size())
        return;
    const FuncNode& node = m_tree.node(index);
    if (!node.checked || node.objectType.isEmpty())
        return;
    QStringList granted;
    // The iterator walks every level of the items tree, so checked items nested under others are
    // collected too.
    for (QTreeWidgetItemIterator it(fcTreeView2); *it; ++it)
        if ((*it)->checkState(0) == Qt::Checked)
            granted.append((*it)->data(0, Qt::UserRole).toString());
    m_tree.setFuncItems(index, joinFuncItems(granted));
}

void TfrmPopedom::loadItems(int node) {
    m_shownNode = node;
    const QString objectType = m_tree.node(node).objectType;
    // The node's stored item string is split into the numbers that start out checked.
    const QStringList grantedItems = splitFuncItems(m_tree.node(node).funcItems);
    ClientDataSet& query = m_data.Tmp;
    query.close();
    query.setCommandText(kItemsSql.arg(QuotedStr(objectType)));
    struct ItemRow {
        QTreeWidgetItem* item;
        QString number;
        QString prev;
    };
    QVector<ItemRow> rows;
    try {
        query.open();
        for (query.first(); !query.eof(); query.next()) {
            auto* item = new QTreeWidgetItem(fcTreeView2);
            const QString number = query.fieldByName(QStringLiteral("FuncItemNo")).asString();
            item->setText(0, QStringLiteral("%1: %2").arg(
                                 query.fieldByName(QStringLiteral("FuncItemName")).asString(),
                                 query.fieldByName(QStringLiteral("FuncItemDesc")).asString()));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setData(0, Qt::UserRole, number);
            item->setCheckState(0, grantedItems.contains(number) ? Qt::Checked : Qt::Unchecked);
            rows.append({item, number, query.fieldByName(QStringLiteral("PrevItemNo")).asString()});
        }
        query.close();
    } catch (const wire::RemoteError& e) {
        query.close();
        showStandardError(this, e.message());
    }
    // In a second pass each item moves under the item whose number equals its PrevItemNo. For
    // example, 0101 with PrevItemNo 01 goes under 01. An item naming itself or an unknown number
    // stays top-level.
    for (const ItemRow& row : rows) {
        if (row.prev.isEmpty())
            continue;
        for (const ItemRow& parent : rows) {
            if (parent.number == row.prev && parent.item != row.item) {
                // The item is taken from wherever it sits now, whether top level or under a
                // parent.
                QTreeWidgetItem* taken =
                    row.item->parent()
                        ? row.item->parent()->takeChild(row.item->parent()->indexOfChild(row.item))
                        : fcTreeView2->takeTopLevelItem(fcTreeView2->indexOfTopLevelItem(row.item));
                parent.item->addChild(taken);
                break;
            }
        }
    }
    if (fcTreeView2->topLevelItemCount() > 0)
        fcTreeView2->setCurrentItem(fcTreeView2->topLevelItem(0));
}

bool TfrmPopedom::SaveRights() {
    // The group is read again from the current row instead of relying on m_group. With no row
    // nothing is saved and false is returned.
    m_group = m_groups.active() && !m_groups.isEmpty()
                  ? m_groups.fieldByName(QStringLiteral("gName")).asString()
                  : QString();
    if (m_group.isEmpty())
        return false;
    // Choices still open in the items pane go into the model before the statements are built.
    storeItems();
    try {
        WaitCursor wait;
        // The statements for the model, stamped with today's date, run as one batch.
        ExecSqlBatch(m_data, m_tree.saveStatements(m_group, QDate::currentDate()));
    } catch (const wire::RemoteError& e) {
        showStandardError(this, e.message());
        return false;
    }
    btnApply->setEnabled(false);
    return true;
}

void TfrmPopedom::EditGroup(const QString& mode) {
    // "M" needs a current group, while "A" always opens the editor.
    if (mode == QLatin1String("M") && (!m_groups.active() || m_groups.isEmpty()))
        return;
    {
        // The editor is scoped so it is destroyed before groupChanged rebuilds the tree.
        TfrmUserGroupEdit editor(m_data, this);
        editor.EditMode = mode;
        editor.exec();
    }
    groupChanged();
}

void TfrmPopedom::DeleteGroup() {
    if (!m_groups.active() || m_groups.isEmpty())
        return;
    const QString group = m_groups.fieldByName(QStringLiteral("gName")).asString();
    try {
        // When CheckReferences returns true, nothing is deleted and the tree is not rebuilt.
        if (CheckReferences(m_data, QStringLiteral("YHZ"), group, this))
            return;
        if (!askYesNo(this, QStringLiteral("确定要删除此用户组别吗?"), QStringLiteral("资料删除")))
            return;
        // The group and its rights go together or not at all.
        ExecSqlBatch(m_data,
                     {QStringLiteral("delete from AppUserGroup where gName=%1").arg(QuotedStr(group)),
                      QStringLiteral("delete from Sys_GroupFuncRight where CompanyCode=%1 and UserGroupNo=%2")
                          .arg(QuotedStr(FuncTree::companyCode()), QuotedStr(group))});
        // The groups are reopened so the list loses the deleted row. groupChanged then rebuilds
        // the tree for whichever group is now current.
        m_groups.close();
        m_groups.open();
    } catch (const wire::RemoteError& e) {
        showStandardError(this, e.message());
    }
    groupChanged();
}

bool TfrmPopedom::eventFilter(QObject* watched, QEvent* event) {
    // Y checks and N unchecks the selected function, as a click on its check box would.
    if (watched == fcTreeView1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        QTreeWidgetItem* item = fcTreeView1->currentItem();
        if (item && (key == Qt::Key_Y || key == Qt::Key_N)) {
            // Setting the check state emits itemChanged, so nodeToggled runs the same cascade as a
            // click.
            item->setCheckState(0, key == Qt::Key_Y ? Qt::Checked : Qt::Unchecked);
            // Returning true consumes the key, so the tree's own keyboard handling doesn't see Y
            // or N.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace nv
