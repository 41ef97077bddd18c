/*
 * The base dialog of the tree maintenance windows. Each toolbar action runs through runGuarded,
 * which turns exceptions into an error box. The tree, the read-only list grid and the detail page
 * all share dsMast. State and data changes of dsMast re-run SetButtonStates, which maps the
 * master's state through treeButtonStates. The first show binds the tree and grid and opens the
 * master. Saving posts any edit, then applies the pending changes. Esc, the close button and "返回"
 * all lead to acReturnExecute, which sets m_closing before calling done so that the close is then
 * let through.
 */
#include "TreeModelUnit.h"

#include "client/data/Dm.h"
#include "client/exchange/ExportGrid.h"
#include "client/exchange/PrintGrid.h"
#include "client/exchange/find/FindPublic.h"
#include "client/exchange/find/uKingFilter.h"
#include "client/main/ComEdit.h"
#include "client/session/SessionInfo.h"
#include "client/ui/SortByColumn.h"
#include "widgets/DBGridEh.h"
#include "widgets/MessageBox.h"
#include "widgets/stDBTree.h"
#include "widgets/stDBTreeFields.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {

TTreeModelFrm::TTreeModelFrm(TData& data, SessionInfo& session, QWidget* parent)
    : QDialog(parent), m_data(data), m_session(session) {
    setObjectName(QStringLiteral("TreeModelFrm"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setIconSize(QSize(24, 24));
    // Each action is added to the dialog with a window-wide shortcut, so its keys work wherever
    // the focus is. Its slot runs under runGuarded.
    const auto action = [this](const char* name, const char* caption, QStyle::StandardPixmap icon,
                               const QKeySequence& keys, void (TTreeModelFrm::*slot)()) {
        auto* a = new QAction(style()->standardIcon(icon), QString::fromUtf8(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this,
                [this, slot] { runGuarded([this, slot] { (this->*slot)(); }); });
        return a;
    };
    acModify =
        action("acModify", "编辑", QStyle::SP_FileDialogDetailedView, {}, &TTreeModelFrm::acModifyExecute);
    acInsert = action("acInsert", "新增", QStyle::SP_FileIcon, QKeySequence(Qt::CTRL | Qt::Key_N),
                      &TTreeModelFrm::acInsertExecute);
    acSave = action("acSave", "保存", QStyle::SP_DialogSaveButton, QKeySequence(Qt::CTRL | Qt::Key_S),
                    &TTreeModelFrm::acSaveExecute);
    asCancelDS =
        action("asCancelDS", "取消", QStyle::SP_DialogCancelButton, {}, &TTreeModelFrm::asCancelDSExecute);
    acDelete = action("acDelete", "删除", QStyle::SP_TrashIcon, QKeySequence(Qt::CTRL | Qt::Key_D),
                      &TTreeModelFrm::acDeleteExecute);
    acSearch =
        action("acSearch", "查找", QStyle::SP_FileDialogContentsView, {}, &TTreeModelFrm::acSearchExecute);
    acAll = action("acAll", "过滤", QStyle::SP_FileDialogListView, {}, &TTreeModelFrm::acAllExecute);
    acPrint = action("acPrint", "打印", QStyle::SP_ComputerIcon, QKeySequence(Qt::CTRL | Qt::Key_P),
                     &TTreeModelFrm::acPrintExecute);
    acExport = action("acExport", "导出为Excel", QStyle::SP_DriveFDIcon, {}, &TTreeModelFrm::acExportExecute);
    acReturn = action("acReturn", "返回", QStyle::SP_DialogCloseButton, QKeySequence(Qt::Key_Escape),
                      &TTreeModelFrm::acReturnExecute);
    acPrior = action("acPrior", "前条", QStyle::SP_ArrowUp, QKeySequence(Qt::CTRL | Qt::Key_Up),
                     &TTreeModelFrm::acPriorExecute);
    // "后条" has no operation of its own.
    acNext = new QAction(QStringLiteral("后条"), this);
    acNext->setObjectName(QStringLiteral("acNext"));
    acNext->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    addAction(acNext);

    // The tool button copies only the action's icon, so its click and enabled state must be wired
    // up by hand.
    const auto button = [this](const char* name, const char* caption, QAction* source) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromUtf8(caption));
        b->setIcon(source->icon());
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        ToolBar1->addWidget(b);
        return b;
    };
    ToolBar1->addAction(acModify);
    // The insert button says "增加"; the action (and its shortcut) is "新增".
    btnInsert = button("btnInsert", "增加", acInsert);
    connect(btnInsert, &QToolButton::clicked, acInsert, &QAction::trigger);
    // Keeps the "增加" button's enabled state equal to acInsert's each time SetButtonStates changes
    // it.
    connect(acInsert, &QAction::changed, btnInsert, [this] { btnInsert->setEnabled(acInsert->isEnabled()); });
    ToolBar1->addAction(acSave);
    ToolBar1->addAction(asCancelDS);
    ToolBar1->addAction(acDelete);
    ToolBar1->addSeparator();
    ToolBar1->addAction(acSearch);
    ToolBar1->addAction(acAll);
    ToolBar1->addAction(acPrint);
    // The export button opens a menu holding acExport; SetButtonStates enables it directly.
    btnExport = button("btnExport", "数据导出", acExport);
    btnExport->setPopupMode(QToolButton::InstantPopup);
    auto* exportMenu = new QMenu(btnExport);
    exportMenu->addAction(acExport);
    btnExport->setMenu(exportMenu);
    ToolBar1->addSeparator();
    ToolBar1->addAction(acReturn);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    stDBTree1 = new TstDBTree(splitter);
    stDBTree1->setObjectName(QStringLiteral("stDBTree1"));
    stDBTree1->setHeaderHidden(true);
    RzPageTree = new QTabWidget(splitter);
    RzPageTree->setObjectName(QStringLiteral("RzPageTree"));
    TabSheetList = new QWidget(RzPageTree);
    auto* listLayout = new QVBoxLayout(TabSheetList);
    listLayout->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = new DBGridEh(TabSheetList);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The grid only lists records; edits happen on the detail page.
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    DBGrid1->setFooterVisible(false);
    DBGrid1->setTitleAlignment(Qt::AlignCenter);
    listLayout->addWidget(DBGrid1);
    TabSheetDetail = new QWidget(RzPageTree);
    RzPageTree->addTab(TabSheetList, QStringLiteral("列表"));
    RzPageTree->addTab(TabSheetDetail, QStringLiteral("详细资料"));
    splitter->addWidget(stDBTree1);
    splitter->addWidget(RzPageTree);
    // Only the right-hand pages grow when the window is resized; the tree keeps its width.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 500});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(splitter, 1);

    connect(&dsMast, &DataSource::stateChanged, this, [this] { SetButtonStates(); });
    connect(&dsMast, &DataSource::dataChanged, this, [this] { SetButtonStates(); });
    connect(DBGrid1, &DBGridEh::dblClicked, this, [this] { acModifyExecute(); });
    connect(DBGrid1, &DBGridEh::titleClicked, this,
            [this](int column) { runGuarded([this, column] { SortByColumn(*DBGrid1, column); }); });
    connect(stDBTree1, &QTreeWidget::itemClicked, this, [this] { runGuarded([this] { stDBTree1Click(); }); });
    // Returning false keeps the current node while the master is in Edit or Insert, so the
    // selection stays on the record being edited.
    stDBTree1->OnChanging = [this](TstDBTree&, QTreeWidgetItem*) {
        ClientDataSet* d = master();
        if (d && (d->state() == DataSetState::Edit || d->state() == DataSetState::Insert)) {
            showWarning(this, QStringLiteral("数据处于编辑状态，不能移动节点！"));
            return false;
        }
        return true;
    };
}

TTreeModelFrm::~TTreeModelFrm() {
    // Both views let go of dsMast before dsMast lets go of its dataset.
    stDBTree1->setDataSource(nullptr);
    DBGrid1->setDataSource(nullptr);
    dsMast.setDataSet(nullptr);
}

// Exceptions not derived from std::exception are not caught here and pass on.
void TTreeModelFrm::runGuarded(const std::function<void()>& work) {
    try {
        work();
    } catch (const PostAborted&) {
        // The user has been told already.
    } catch (const std::exception& error) {
        showStandardError(this, QString::fromUtf8(error.what()));
    }
}

void TTreeModelFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs only on the first show of the window.
    if (m_shown)
        return;
    m_shown = true;
    runGuarded([this] { FormShow(); });
}

void TTreeModelFrm::FormShow() {
    RzPageTree->setCurrentWidget(TabSheetList);
    stDBTree1->setDataSource(&dsMast);
    DBGrid1->setDataSource(&dsMast);
    // Opens the master only when a descendant has bound one and it is not already active.
    if (ClientDataSet* d = master(); d && !d->active())
        d->open();
    // Expanding every node would collapse its siblings again under toMutexExpand: expand the whole
    // tree with the option off, then put it back for the user's own expanding.
    const TTreeOptions options = stDBTree1->treeOptions();
    stDBTree1->setTreeOptions(options & ~TTreeOptions(TTreeOption::toMutexExpand));
    stDBTree1->expandAll();
    stDBTree1->setTreeOptions(options);
    if (stDBTree1->focusPolicy() != Qt::NoFocus)
        stDBTree1->setFocus();
    if (QTreeWidgetItem* current = stDBTree1->FindCurrentNode())
        stDBTree1->setCurrentItem(current);
    // Two thirds of the session's work area, then raised to at least 760 by 480. A work area of
    // 1200 by 900 gives 800 by 600. A width of 1000 gives 667, which is raised to 760. A height of
    // 0 falls back to 400, which becomes 480.
    const int height = m_session.WorkHeight > 0 ? m_session.WorkHeight - m_session.WorkHeight / 3 : 400;
    const int width = m_session.WorkWidth > 0 ? m_session.WorkWidth - m_session.WorkWidth / 3 : 700;
    // The work-area share is small on today's screens: never less than a usable size.
    resize(std::max(width, 760), std::max(height, 480));
    SetButtonStates();
}

void TTreeModelFrm::SetButtonStates() {
    const ClientDataSet* d = master();
    // A missing master counts as Inactive, which enables every action but "保存" and "取消".
    const TreeButtonStates s = treeButtonStates(d ? d->state() : DataSetState::Inactive);
    acSave->setEnabled(s.save);
    asCancelDS->setEnabled(s.cancel);
    acInsert->setEnabled(s.insert);
    acDelete->setEnabled(s.del);
    acPrint->setEnabled(s.print);
    acModify->setEnabled(s.modify);
    acSearch->setEnabled(s.search);
    acAll->setEnabled(s.filter);
    acExport->setEnabled(s.exportData);
    btnExport->setEnabled(s.exportData);
}

// Passes when no field of that name exists; only an existing field with empty text fails. The
// focus moves only to an edit that can take focus and does not have it yet.
bool TTreeModelFrm::CheckFieldEmpty(ClientDataSet& dataSet, const QString& fieldName, QWidget* edit) {
    const Field* field = dataSet.findField(fieldName);
    if (!field || !field->asString().isEmpty())
        return true;
    showInformation(this, QStringLiteral("字段 [%1] 不能为空！").arg(field->displayLabel()));
    if (edit && edit->focusPolicy() != Qt::NoFocus && !edit->hasFocus())
        edit->setFocus();
    return false;
}

void TTreeModelFrm::LocateSelected() {
    ClientDataSet* d = master();
    QTreeWidgetItem* node = stDBTree1->currentItem();
    if (!d || !node)
        return;
    // A node without a key leaves the dataset position unchanged. The key text is converted by
    // keyValue for the field's type before locate.
    const QString key = stDBTree1->GetNodeKey(node);
    if (key.isEmpty())
        return;
    const QString keyField = stDBTree1->TreeDataInfo().KeyField;
    d->locate(keyField, {keyValue(d->fieldByName(keyField), key)});
}

void TTreeModelFrm::stDBTree1Click() {
    QTreeWidgetItem* clicked = stDBTree1->ClickedNode();
    if (clicked && clicked == stDBTree1->currentItem())
        LocateSelected();
}

void TTreeModelFrm::acInsertExecute() {
    ClientDataSet* d = master();
    if (!d)
        return;
    // The detail page comes forward before append, so the new empty record is edited there.
    RzPageTree->setCurrentWidget(TabSheetDetail);
    d->append();
    SetButtonStates();
}

void TTreeModelFrm::acModifyExecute() {
    RzPageTree->setCurrentWidget(TabSheetDetail);
}

void TTreeModelFrm::saveChanges() {
    ClientDataSet* d = master();
    if (!d)
        return;
    // Posts only a pending edit or insert; otherwise it goes straight to applying.
    if (d->state() == DataSetState::Edit || d->state() == DataSetState::Insert)
        d->post();
    // Skips the server call when nothing is pending. A positive count from applyUpdates makes
    // cancelUpdates drop the unsent changes.
    if (d->changeCount() > 0 && d->applyUpdates(-1) > 0)
        d->cancelUpdates();
}

void TTreeModelFrm::acSaveExecute() {
    saveChanges();
    SetButtonStates();
}

void TTreeModelFrm::asCancelDSExecute() {
    if (ClientDataSet* d = master()) {
        // cancel drops the open edit, and cancelUpdates also drops posted changes that were not
        // yet applied.
        d->cancel();
        d->cancelUpdates();
    }
    SetButtonStates();
}

void TTreeModelFrm::acDeleteExecute() {
    ClientDataSet* d = master();
    QTreeWidgetItem* node = stDBTree1->currentItem();
    if (!d || !node)
        return;
    // The children check uses the tree node, so it runs before the dataset is moved or anything is
    // asked.
    if (node->childCount() > 0) {
        MessageRequest request;
        request.parent = this;
        request.text = QStringLiteral("存在子节点，不能删除！");
        request.title = QStringLiteral("删除出错");
        request.icon = MessageIcon::Error;
        showMessage(request);
        return;
    }
    // The record deleted is the selected node's, wherever the grid stood.
    LocateSelected();
    // An empty dataset, or a refusal from CanDeleteCurrent, ends the delete without asking.
    if (d->isEmpty() || !CanDeleteCurrent())
        return;
    if (!askYesNo(this, QStringLiteral("确定要删除吗?"), QStringLiteral("资料删除")))
        return;
    // After deleteRecord the dataset is not editing, so saveChanges only applies the delete.
    d->deleteRecord();
    saveChanges();
}

void TTreeModelFrm::acPriorExecute() {
    ClientDataSet* d = master();
    if (!d)
        return;
    // Leaving an edited record asks first: Yes posts and applies, No cancels the edit.
    if (d->state() == DataSetState::Edit || d->state() == DataSetState::Insert) {
        if (askYesNo(this, QStringLiteral("确定要保存吗?"), QStringLiteral("资料保存")))
            saveChanges();
        else
            d->cancel();
    }
    d->prior();
    // acPrior is disabled at the first record. SetButtonStates touches neither acPrior nor acNext.
    acPrior->setEnabled(!d->bof());
    acNext->setEnabled(true);
    SetButtonStates();
}

void TTreeModelFrm::acSearchExecute() {
    // Find and filter work on the grid's dataset and need it to be active.
    if (ClientDataSet* d = DBGrid1->dataSet(); d && d->active())
        runFind(this, *d, DBGrid1);
}

void TTreeModelFrm::acAllExecute() {
    // The window's object name is passed to the filter, for example "ItemTypeFrm" for the category
    // window.
    if (ClientDataSet* d = DBGrid1->dataSet(); d && d->active())
        runFilter(this, *d, DBGrid1, objectName());
}

void TTreeModelFrm::acPrintExecute() {
    PrintGrid(windowTitle(), *DBGrid1);
}

void TTreeModelFrm::acExportExecute() {
    ExportGrid(this, *DBGrid1, ExportMessageStyle::ListWindow);
}

void TTreeModelFrm::acReturnExecute() {
    ClientDataSet* d = master();
    // Asks only when there is an open edit or unapplied changes. No keeps the window open; Yes
    // saves first. The master is closed in every case that gets past the question.
    if (d &&
        (d->state() == DataSetState::Edit || d->state() == DataSetState::Insert || d->changeCount() > 0)) {
        if (!askYesNo(this, QStringLiteral("确定要退出吗?"), QStringLiteral("退出")))
            return;
        saveChanges();
    }
    if (d)
        d->close();
    // With m_closing set, later reject and closeEvent calls go straight to QDialog.
    m_closing = true;
    done(QDialog::Accepted);
}

void TTreeModelFrm::reject() {
    // Esc and the window's close button go through "返回".
    if (m_closing) {
        QDialog::reject();
        return;
    }
    // Routed through acReturnExecute, which ends with done(Accepted). So Esc also closes with
    // Accepted once the question is answered Yes.
    runGuarded([this] { acReturnExecute(); });
}

void TTreeModelFrm::closeEvent(QCloseEvent* event) {
    if (!m_closing) {
        // The first close request is ignored and handed to "返回"; if the answer is No, the window
        // stays open.
        event->ignore();
        runGuarded([this] { acReturnExecute(); });
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace nv
