/*
 * Shows the records of one data set in a read-only grid, with a category tree beside it, a tool
 * bar and a context menu for opening, adding, deleting, finding, filtering, printing and
 * exporting. The constructor only builds widgets and binds actions; the data set is whatever
 * DataSource is attached to DBGridEh1 before the first show, when showEvent runs FormCreate and
 * then FormShow once. FormShow saves the data set's event handlers, installs its own and opens the
 * set. FormClose, reached from done() or the destructor and guarded to run once, restores those
 * handlers and closes both data sets. Every command goes through runHandler, which turns the known
 * error types into message boxes, and a window title containing kBaseData switches on the extra
 * base-data commands.
 */
#include "ComJbzl.h"

#include "ComJbzlScript.h"
#include "client/data/ClientError.h"
#include "client/data/DataSetEventsSaver.h"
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
#include "widgets/WaitCursor.h"
#include "widgets/stDBTree.h"
#include "widgets/stDBTreeNode.h"
#include "wire/WireError.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {

namespace {

// A dynamic property holding an integer tag on an action. SetButton disables every action whose
// tag is nonzero, and an unset property reads as 0, so actions start enabled.
const char* const kTagProperty = "nvTag";
// When the window title contains this text, the dialog is in base-data mode; FormCreate, FormShow
// and pmnTextExecute all check for it.
const QString kBaseData = QStringLiteral("资料");
const QString kNoTable = QStringLiteral("没有指定数据表的名称,数据不能导出为文本文件！");

// Uses the icon from the desktop theme when one exists, otherwise the style's standard pixmap.
QIcon themeIcon(const char* name, QStyle::StandardPixmap fallback) {
    return QIcon::fromTheme(QString::fromLatin1(name), QApplication::style()->standardIcon(fallback));
}

} // namespace

TfrmComJbzl::TfrmComJbzl(TData& data, SessionInfo& session, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      m_data(data), m_session(session) {
    setObjectName(QStringLiteral("frmComJbzl"));
    // A starting size; FormCreate later resizes the dialog from the session's work area when that
    // is known.
    resize(913, 560);
    setFont(QFont(QStringLiteral("宋体"), font().pointSize()));

    // Every action is added to the dialog with a window shortcut context, so its key works
    // anywhere in the window, including aRefresh, aTotal, aSetColumn and aSetSort, which have no
    // button.
    const auto makeAction = [this](const char* name, const QString& caption, const QKeySequence& key) {
        auto* act = new QAction(caption, this);
        act->setObjectName(QLatin1String(name));
        act->setShortcut(key);
        act->setShortcutContext(Qt::WindowShortcut);
        addAction(act);
        return act;
    };
    aModify = makeAction("aModify", QStringLiteral("打开(&M)"), QKeySequence(Qt::Key_Return));
    // Both the main Return key and the keypad Enter key open the record.
    aModify->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    aModify->setIconText(QStringLiteral("打开"));
    aModify->setIcon(themeIcon("document-open", QStyle::SP_DialogOpenButton));
    aNew = makeAction("aNew", QStringLiteral("增加(&A)"), QKeySequence(Qt::Key_Insert));
    aNew->setIconText(QStringLiteral("增加"));
    aNew->setIcon(themeIcon("document-new", QStyle::SP_FileIcon));
    aDel = makeAction("aDel", QStringLiteral("删除(&D)"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    aDel->setIconText(QStringLiteral("删除"));
    aDel->setIcon(themeIcon("edit-delete", QStyle::SP_TrashIcon));
    aRefresh = makeAction("aRefresh", QStringLiteral("刷新(&R)"), QKeySequence(Qt::Key_F5));
    aSearch = makeAction("aSearch", QStringLiteral("查找"), QKeySequence(Qt::Key_F3));
    aSearch->setIcon(themeIcon("edit-find", QStyle::SP_FileDialogContentsView));
    aAll = makeAction("aAll", QStringLiteral("过滤"), QKeySequence(Qt::CTRL | Qt::Key_A));
    aAll->setIcon(themeIcon("view-filter", QStyle::SP_FileDialogListView));
    aPrint = makeAction("aPrint", QStringLiteral("打印(&P)"), QKeySequence(Qt::CTRL | Qt::Key_P));
    aPrint->setIconText(QStringLiteral("打印"));
    aPrint->setIcon(themeIcon("document-print", QStyle::SP_FileDialogDetailedView));
    aExit = makeAction("aExit", QStringLiteral("返回"), QKeySequence(Qt::Key_Escape));
    aExit->setIconText(QStringLiteral("退出"));
    aExit->setIcon(themeIcon("application-exit", QStyle::SP_DialogCloseButton));
    // These three have no caption and are reachable only through their shortcuts.
    aTotal = makeAction("aTotal", QString(), QKeySequence(Qt::Key_F6));
    aSetColumn = makeAction("aSetColumn", QString(), QKeySequence(Qt::CTRL | Qt::Key_O));
    aSetSort = makeAction("aSetSort", QString(), QKeySequence(Qt::CTRL | Qt::Key_S));

    // Banner.
    PanelTop = new QWidget(this);
    PanelTop->setObjectName(QStringLiteral("PanelTop"));
    PanelTop->setFixedHeight(39);
    PanelTop->setAutoFillBackground(true);
    PanelTop->setStyleSheet(QStringLiteral("#PanelTop { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                                           "stop:0 #e8e4f4, stop:1 #ffffff); }"));
    auto* bannerLayout = new QHBoxLayout(PanelTop);
    bannerLayout->setContentsMargins(8, 2, 8, 2);
    auto* icon = new QLabel(PanelTop);
    icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_FileDialogInfoView).pixmap(24, 24));
    lblTitle = new QLabel(PanelTop);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setStyleSheet(QStringLiteral("color: purple; font-weight: bold;"));
    bannerLayout->addWidget(icon);
    bannerLayout->addWidget(lblTitle, 1);

    // Tool bar.
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setIconSize(QSize(24, 24));
    ToolBar1->setMovable(false);
    const auto button = [this](const char* name, QAction* act) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QLatin1String(name));
        b->setDefaultAction(act);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        ToolBar1->addWidget(b);
        return b;
    };
    btnModify = button("btnModify", aModify);
    button("btnNew", aNew);
    btnDel = button("btnDel", aDel);
    // QToolBar::addWidget wraps btnDel in an action, and that action is the last one at this
    // point. Hiding it hides the button, so this line must stay right after btnDel is added.
    btnDelItem = ToolBar1->actions().constLast();
    btnDelItem->setVisible(false);
    ToolBar1->addSeparator();
    button("btnSearch", aSearch);
    button("btnAll", aAll);
    button("btnPrint", aPrint);
    ToolBar1->addSeparator();
    pmExport = new QMenu(this);
    pmExport->setObjectName(QStringLiteral("pmExport"));
    pmnExcel = pmExport->addAction(QStringLiteral("导出为Excel"));
    pmnExcel->setObjectName(QStringLiteral("pmnExcel"));
    pmnText = pmExport->addAction(QStringLiteral("导出为SQL文本"));
    pmnText->setObjectName(QStringLiteral("pmnText"));
    // Stays hidden until FormShow finds base-data or selection mode.
    pmnText->setVisible(false);
    btnExport = new QToolButton(ToolBar1);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setText(QStringLiteral("导出"));
    btnExport->setIcon(themeIcon("document-save-as", QStyle::SP_DriveHDIcon));
    btnExport->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    btnExport->setMenu(pmExport);
    // A click opens the export menu straight away instead of firing a default action.
    btnExport->setPopupMode(QToolButton::InstantPopup);
    ToolBar1->addWidget(btnExport);
    ToolBar1->addSeparator();
    button("btnExit", aExit);

    // Tree and grid.
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    Tree = new TstDBTree(splitter);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setHeaderHidden(true);
    Tree->setMinimumWidth(120);
    // The category tree reads its provider through the session's remote server; the tree stays
    // hidden here.
    TreeData.setProviderName(QStringLiteral("pItemType"));
    TreeData.setRemoteServer(&m_data.cn.remote());
    TreeSource.setDataSet(&TreeData);
    TDataInfo info;
    info.KeyField = QStringLiteral("ItemType");
    info.UpKeyField = QStringLiteral("ParentCode");
    info.DisplayFields = QStringLiteral("TypeName");
    info.setSortField(QStringLiteral("TypeName"));
    Tree->setTreeDataInfo(info);
    Tree->setTreeOptions(TTreeOptions(TTreeOption::toRootNode) | TTreeOption::toMutexExpand);
    Tree->setVisible(false);
    DBGridEh1 = new DBGridEh(splitter);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setRowSelect(true);
    DBGridEh1->setAutoFitColumns(true);
    DBGridEh1->setFooterVisible(false);
    QFont titleFont(QStringLiteral("宋体"));
    titleFont.setPixelSize(12);
    DBGridEh1->setTitleFont(titleFont);
    splitter->addWidget(Tree);
    splitter->addWidget(DBGridEh1);
    // Extra width goes to the grid; the initial sizes add up to the dialog's starting width of
    // 913.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({177, 736});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PanelTop);
    layout->addWidget(ToolBar1);
    layout->addWidget(splitter, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(aNew);
    PopupMenu1->addAction(aModify);
    PopupMenu1->addAction(aSearch);
    PopupMenu1->addAction(aAll);
    // Both the dialog and the grid's view open PopupMenu1 at the clicked point, mapped to screen
    // coordinates.
    setContextMenuPolicy(Qt::CustomContextMenu);
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    const auto popup = [this](QWidget* source) {
        connect(source, &QWidget::customContextMenuRequested, this,
                [this, source](const QPoint& at) { PopupMenu1->popup(source->mapToGlobal(at)); });
    };
    popup(this);
    popup(DBGridEh1->view());

    // Each action's handler is a member function pointer run inside runHandler, so a thrown error
    // becomes a message instead of leaving the slot.
    const auto bind = [this](QAction* act, void (TfrmComJbzl::*handler)()) {
        connect(act, &QAction::triggered, this,
                [this, handler] { runHandler([this, handler] { (this->*handler)(); }); });
    };
    bind(aModify, &TfrmComJbzl::aModifyExecute);
    bind(aNew, &TfrmComJbzl::aNewExecute);
    bind(aDel, &TfrmComJbzl::aDelExecute);
    bind(aRefresh, &TfrmComJbzl::aRefreshExecute);
    bind(aSearch, &TfrmComJbzl::aSearchExecute);
    bind(aAll, &TfrmComJbzl::aAllExecute);
    bind(aPrint, &TfrmComJbzl::aPrintExecute);
    bind(aExit, &TfrmComJbzl::aExitExecute);
    bind(aTotal, &TfrmComJbzl::aTotalExecute);
    bind(aSetColumn, &TfrmComJbzl::aSetColumnExecute);
    bind(aSetSort, &TfrmComJbzl::aSetSortExecute);
    bind(pmnExcel, &TfrmComJbzl::aExportExcel);
    bind(pmnText, &TfrmComJbzl::pmnTextExecute);

    // A double-click opens the record only when aModify is enabled, which SetButton keeps off
    // while there are no records.
    connect(DBGridEh1, &DBGridEh::dblClicked, this, [this] {
        if (aModify->isEnabled())
            aModify->trigger();
    });
    connect(DBGridEh1, &DBGridEh::titleClicked, this,
            [this](int column) { runHandler([this, column] { SortByColumn(*DBGridEh1, column); }); });
    connect(Tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { runHandler([this, item] { treeClicked(item); }); });
    // The filter is on the dialog, the grid's view and the tree, so Ctrl+F is caught wherever the
    // focus is.
    installEventFilter(this);
    DBGridEh1->view()->installEventFilter(this);
    Tree->installEventFilter(this);
}

// FormClose does nothing if done() has already run it; after it, both widgets are detached from
// their sources.
TfrmComJbzl::~TfrmComJbzl() {
    FormClose();
    Tree->setDataSource(nullptr);
    DBGridEh1->setDataSource(nullptr);
}

void TfrmComJbzl::setTag(QAction* action, int tag) {
    action->setProperty(kTagProperty, tag);
}

int TfrmComJbzl::tag(QAction* action) {
    return action->property(kTagProperty).toInt();
}

// PostAborted is swallowed, and the three other error types are shown as a standard error;
// exceptions of any other type propagate to the caller.
void TfrmComJbzl::runHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const PostAborted&) {
        // The user has been told already.
    } catch (const wire::RemoteError& error) {
        showStandardError(this, error.message());
    } catch (const DataSetError& error) {
        showStandardError(this, error.message());
    } catch (const ClientError& error) {
        showStandardError(this, error.message());
    }
}

// ---- Creation and showing -----------------------------------------------------------------------------

void TfrmComJbzl::FormCreate() {
    for (int i = 0; i < DBGridEh1->columnCount(); ++i)
        DBGridEh1->setColumnTitleAlignment(i, Qt::AlignCenter);
    // Outside base-data mode, any column whose field name contains "JE", in any letter case, gets
    // a sum footer. The footer row appears only if at least one column has one. Example: for the
    // columns Name, JE and BZJE, columns 1 and 2 are summed and column 0 gets the text label.
    if (!windowTitle().contains(kBaseData)) {
        bool sums = false;
        for (int i = 0; i < DBGridEh1->columnCount(); ++i) {
            if (!DBGridEh1->column(i).fieldName.toUpper().contains(QStringLiteral("JE")))
                continue;
            sums = true;
            DBGridEh1->setColumnFooter(i, FooterKind::Sum);
        }
        if (sums && DBGridEh1->columnCount() > 0) {
            DBGridEh1->setFooterVisible(true);
            DBGridEh1->setFooterColor(QColor(0xE7, 0xE7, 0xEF));
            if (DBGridEh1->column(0).footerKind != FooterKind::Sum)
                DBGridEh1->setColumnFooter(0, FooterKind::Text, QStringLiteral("合计"));
        }
    }
    // The dialog takes two thirds of the work area: a width of 1200 gives 1200 - 400 = 800.
    if (m_session.WorkHeight > 0 && m_session.WorkWidth > 0)
        resize(m_session.WorkWidth - m_session.WorkWidth / 3,
               m_session.WorkHeight - m_session.WorkHeight / 3);
}

void TfrmComJbzl::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // m_shown makes the setup run only on the first show; spontaneous show events, such as a
    // restore from minimized, are skipped.
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;
    WaitCursor wait;
    runHandler([this] { FormCreate(); });
    // Centering comes after FormCreate's resize, so it uses the final size.
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    runHandler([this] { FormShow(); });
}

void TfrmComJbzl::FormShow() {
    const QString caption = windowTitle();
    // Base-data and selection windows hide the banner, show the text export and the delete button,
    // and call the open command "编辑"; a missing TableName is only reported.
    if (caption.contains(kBaseData) || caption.contains(QStringLiteral("选择"))) {
        PanelTop->setVisible(false);
        pmnText->setVisible(true);
        btnDelItem->setVisible(true);
        aModify->setIconText(QStringLiteral("编辑"));
        if (TableName.isEmpty())
            showInformation(this, kNoTable);
    }
    SetTreeParam();
    lblTitle->setText(caption);
    // The data set is taken from the grid's source, which must be attached before the first show.
    ListDataSet = DBGridEh1->dataSource() ? DBGridEh1->dataSource()->dataSet() : nullptr;
    if (!ListDataSet) {
        showMessage(
            {this, QStringLiteral("没有设置数据集！"), QStringLiteral("出错提示"), MessageIcon::Error});
        SetButton();
        return;
    }
    // The existing handlers are saved before onNewRecord and afterScroll are replaced, and
    // FormClose puts them back.
    SaveEvents(*ListDataSet, SavedHandlers);
    ListDataSet->events().onNewRecord = [this](ClientDataSet& d) { dsOnNewRecord(d); };
    ListDataSet->events().afterScroll = [this](ClientDataSet& d) { dsAfterScroll(d); };
    if (DataSource* source = DBGridEh1->dataSource())
        m_dataChange =
            connect(source, &DataSource::dataChanged, this, [this](const Field* f) { sDataChange(f); });
    OpenDataSet();
    // A tooltip replaces the title only after the banner text has been set, and later title checks
    // such as pmnTextExecute see the tooltip text.
    if (!toolTip().isEmpty())
        setWindowTitle(toolTip());
}

void TfrmComJbzl::OpenDataSet() {
    if (!ListDataSet)
        return;
    WaitCursor wait;
    // Closing first makes open fetch the data again even when the set is already active.
    ListDataSet->close();
    ListDataSet->open();
    SetButton();
}

void TfrmComJbzl::SetButton() {
    // Modify and delete also need a current record; print and add depend only on their tags.
    const bool hasRecord = ListDataSet && ListDataSet->active() && !ListDataSet->isEmpty();
    aPrint->setEnabled(tag(aPrint) == 0);
    aNew->setEnabled(tag(aNew) == 0);
    aModify->setEnabled(tag(aModify) == 0 && hasRecord);
    aDel->setEnabled(tag(aDel) == 0 && hasRecord);
}

// ---- Closing ------------------------------------------------------------------------------------------

void TfrmComJbzl::FormClose() {
    // Both done() and the destructor call this, and the flag keeps the restore and close from
    // running twice.
    if (m_closed)
        return;
    m_closed = true;
    if (ListDataSet) {
        // The handlers and the signal connection are undone before the set is closed, so closing
        // does not call back into this dialog.
        RestoreEvents(*ListDataSet, SavedHandlers);
        disconnect(m_dataChange);
        ListDataSet->close();
        ListDataSet = nullptr;
    }
    if (TreeData.active())
        TreeData.close();
}

void TfrmComJbzl::done(int result) {
    FormClose();
    QDialog::done(result);
}

// ---- Commands -----------------------------------------------------------------------------------------

void TfrmComJbzl::LoadEditForm(const QString& mode) {
    // EditForm is deleted after it closes, so each command needs a fresh EditForm to be set.
    if (!EditForm)
        return;
    EditForm->EditMode = mode;
    EditForm->exec();
    delete EditForm.data();
    SetButton();
}

void TfrmComJbzl::aModifyExecute() {
    if (aModify->isEnabled())
        LoadEditForm(QStringLiteral("M"));
}

void TfrmComJbzl::aNewExecute() {
    LoadEditForm(QStringLiteral("I"));
}

void TfrmComJbzl::aDelExecute() {
    if (!ListDataSet || !ListDataSet->active() || ListDataSet->isEmpty()) {
        showMessage({this, QStringLiteral("请选择左边网格内一条记录！"), QStringLiteral("资料删除"),
                     MessageIcon::Error});
        return;
    }
    if (showMessage({this, QStringLiteral("确定要删除此项资料吗?"), QStringLiteral("资料删除"),
                     MessageIcon::Question, MessageButtons::YesNo, MessageResult::No}) != MessageResult::Yes)
        return;
    // The deletion is applied right after the local delete; the returned value is not used.
    ListDataSet->deleteRecord();
    (void)ListDataSet->applyUpdates(0);
    SetButton();
}

void TfrmComJbzl::aRefreshExecute() {
    if (!ListDataSet)
        return;
    WaitCursor wait;
    // The same close and reopen as OpenDataSet.
    ListDataSet->close();
    ListDataSet->open();
    SetButton();
}

void TfrmComJbzl::aSearchExecute() {
    if (ListDataSet && ListDataSet->active())
        runFind(this, *ListDataSet, DBGridEh1);
}

void TfrmComJbzl::aAllExecute() {
    if (ListDataSet && ListDataSet->active())
        runFilter(this, *ListDataSet, DBGridEh1);
}

void TfrmComJbzl::aPrintExecute() {
    PrintGrid(windowTitle(), *DBGridEh1);
}

void TfrmComJbzl::aExportExcel() {
    ExportGrid(this, *DBGridEh1, ExportMessageStyle::ListWindow);
}

void TfrmComJbzl::pmnTextExecute() {
    if (!windowTitle().contains(kBaseData)) {
        showInformation(this, QStringLiteral("只有基础资料才能导出为文本文件！"));
        return;
    }
    if (TableName.isEmpty()) {
        showInformation(this, kNoTable);
        return;
    }
    ClientDataSet* dataSet = DBGridEh1->dataSource() ? DBGridEh1->dataSource()->dataSet() : nullptr;
    if (!dataSet || !dataSet->active() || dataSet->isEmpty()) {
        showInformation(this, QStringLiteral("没有数据,不能导出！"));
        return;
    }
    // A non-empty ScriptFileOverride is used instead of asking for a file name; cancelling the
    // dialog ends the export.
    QString chosen = ScriptFileOverride;
    if (chosen.isEmpty()) {
        chosen =
            QFileDialog::getSaveFileName(this, QString(), windowTitle(), QStringLiteral("文本文件(*.txt)"));
        if (chosen.isEmpty())
            return;
    }
    // The script is built from m_data.Tmp, which is closed again right after.
    const QString script = BuildTableScript(m_data.Tmp, TableName);
    m_data.Tmp.close();
    QFile file(scriptFileName(chosen));
    // A failed open or write reports the file name with the device's error text.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(script.toUtf8()) < 0) {
        showStandardError(this,
                          QStringLiteral("无法写入文件 %1：%2").arg(file.fileName(), file.errorString()));
        return;
    }
}

// ---- Keys, tree ---------------------------------------------------------------------------------------

bool TfrmComJbzl::FormKeyDown(QKeyEvent& event) {
    // Only Ctrl with no other modifier counts; the search is the same one F3 triggers.
    if (event.key() == Qt::Key_F && event.modifiers() == Qt::ControlModifier) {
        aSearch->trigger();
        return true;
    }
    return false;
}

bool TfrmComJbzl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool used = false;
        // The key is handled inside runHandler; when FormKeyDown uses it, the event is consumed
        // here and goes no further.
        runHandler([this, key, &used] { used = FormKeyDown(*key); });
        if (used)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmComJbzl::keyPressEvent(QKeyEvent* event) {
    // Enter opens the record (aModify) rather than pressing a default button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        aModify->trigger();
        return;
    }
    // Escape goes through aExit instead of the dialog's own reject.
    if (event->key() == Qt::Key_Escape) {
        aExit->trigger();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmComJbzl::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The base class handles the resize before FormResize runs.
    FormResize();
}

void TfrmComJbzl::treeClicked(QTreeWidgetItem* item) {
    if (!item)
        return;
    // The root node filters with an empty key only when it is the tree's single top-level item.
    if (item == Tree->RootNode() && Tree->topLevelItemCount() == 1) {
        FilterByTreeNode(true, QString());
        return;
    }
    // Only record nodes with a non-empty key filter; any other item type is ignored.
    if (item->type() == TDbTreeNode::Type) {
        const auto* node = static_cast<TDbTreeNode*>(item);
        if (!node->record().Key().isEmpty())
            FilterByTreeNode(false, node->record().Key());
    }
}

} // namespace nv
