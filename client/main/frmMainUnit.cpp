/*
 * The program's main window. Its constructor builds the menu bar, tool bar, category tree with the
 * register grid, and status bar from the tables in MainMenu, then applies the user's function
 * rights. The build steps must run in order: buildMenus fills m_entries and m_itemMenu,
 * buildWorkArea creates PopGrid, and buildStatusBar creates the panels, all of which FormCreate
 * then uses. On the first show the tree and register are loaded and the overdue-loan list is
 * queued. Register loads go through LoadRegister on m_data.ZC_Item. loadRegisterOrdered remembers
 * the selection and statement order so a title click can reload the same rows in a new order.
 * Commands run through run and runGuarded, which show a thrown std::exception as an error message.
 */
#include "frmMainUnit.h"

#include "FileEdit.h"
#include "MainCommands.h"
#include "MainMenu.h"
#include "RegisterOrder.h"
#include "RegisterSearch.h"
#include "client/data/DataSetScope.h"
#include "client/data/Dm.h"
#include "client/data/ShortDate.h"
#include "client/data/SqlQuote.h"
#include "client/exchange/ExportGrid.h"
#include "client/exchange/PrintGrid.h"
#include "client/exchange/find/FindPublic.h"
#include "client/exchange/find/uKingFilter.h"
#include "client/main/lending/LoanListUnit.h"
#include "client/main/lending/LoanRules.h"
#include "client/session/GlobalUnit.h"
#include "client/session/SessionInfo.h"
#include "client/session/windows/Start.h"
#include "client/ui/FetchToEnd.h"
#include "widgets/DBGridEh.h"
#include "widgets/MessageBox.h"
#include "widgets/WaitCursor.h"
#include "widgets/stDBTree.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

namespace nv {

namespace {

// Design size of the window and of its client area; the work-area values are taken from it.
constexpr int kDesignWidth = 1023;
constexpr int kDesignHeight = 545;
// storeWorkArea derives the work area from these: 1015 − 20 = 995 wide and 491 − 50 = 441 high.
// The splitter's right pane starts at 1015 − 185 − 4 = 826.
constexpr int kDesignClientWidth = 1015;
constexpr int kDesignClientHeight = 491;

// The register's statements: what they select, and the order each has unless a title click chose one.
const QString kRegisterFirstLoad = QStringLiteral("select * from zc_Item");
const QString kRegisterFirstOrder = QStringLiteral(" order by ItemType,ItemNO");
// Used for tree clicks, optionally followed by a where clause. A title-chosen order replaces
// kRegisterOrder through registerOrderClause.
const QString kRegisterBase = QStringLiteral("select * from zc_Item  ");
const QString kRegisterOrder = QStringLiteral(" order by ItemNO");

/// Register columns: field, title, design width. The number and grade columns are wider than at
/// design time (63 and 60): at our font those widths cut archive numbers such as "WS-2000-000031"
/// and the title "保密等级", on screen and on paper.
struct RegisterColumn {
    const char* field;
    const char* title;
    int width;
};
// A title click sorts only when the field is in RegisterOrder's column list. "cJcZt" is not in it,
// so clicking that title leaves the order unchanged.
constexpr RegisterColumn kRegisterColumns[] = {
    {"ItemType", "档案类别", 110}, {"ItemNO", "档案编号", 110}, {"ItemName", "档案名称", 384},
    {"DjDate", "档案日期", 99},    {"GG", "保密等级", 72},      {"Config", "存放位置", 173},
    {"BZ", "档案备注", 198},       {"cJcZt", "借出状态", 150},
};

QFont songFont(int pixels) {
    // The size is set in pixels rather than points.
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(pixels);
    return font;
}

} // namespace

TfrmMain::TfrmMain(TData& data, SessionInfo& session, QWidget* parent)
    : QMainWindow(parent), m_data(data), m_session(session) {
    // The build steps below depend on each other's results, so their order matters; FormCreate
    // comes last.
    setObjectName(QStringLiteral("frmMain"));
    setFont(songFont(12));
    resize(kDesignWidth, kDesignHeight);
    buildMenus();
    buildToolBar();
    buildWorkArea();
    buildStatusBar();
    FormCreate();
}

TfrmMain::~TfrmMain() {
    // The grid and the tree let go of their data sources before the datasets they show go away.
    stDBTree1->setDataSource(nullptr);
    sTree.setDataSet(nullptr);
}

QAction* TfrmMain::menuEntry(const QString& name) const {
    return m_entries.value(name);
}

bool TfrmMain::commandEnabled(const QString& name) const {
    // Returns the rights decision when one was recorded for the name; otherwise the action's
    // current enabled state. An unknown name gives false.
    if (const auto it = m_enabledByRights.constFind(name); it != m_enabledByRights.constEnd())
        return it.value();
    const QAction* entry = m_entries.value(name);
    return entry && entry->isEnabled();
}

QToolButton* TfrmMain::toolButton(const QString& name) const {
    return m_buttons.value(name);
}

// ---- Building the window ------------------------------------------------------------------------------

void TfrmMain::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QHash<QString, QMenu*> menus;
    // Menus are keyed by caption, because each entry names its top-level menu by caption
    // (MainMenuEntry::menu).
    for (const MainMenuHeading& heading : mainMenuHeadings()) {
        QMenu* menu = bar->addMenu(heading.caption);
        menu->setObjectName(heading.name);
        menu->menuAction()->setObjectName(heading.name);
        menu->menuAction()->setVisible(heading.visible);
        menus.insert(heading.caption, menu);
    }
    m_itemMenu = menus.value(QStringLiteral("档案管理"));

    QHash<QString, QMenu*> subMenus;
    for (const MainMenuEntry& entry : mainMenuEntries()) {
        // A sub-menu heading must come before its entries in mainMenuEntries; otherwise subMenus
        // has no menu for them yet.
        QMenu* menu = entry.subMenuOf.isEmpty() ? menus.value(entry.menu) : subMenus.value(entry.subMenuOf);
        if (entry.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (entry.subMenu) {
            QMenu* sub = menu->addMenu(entry.caption);
            sub->setObjectName(entry.name);
            subMenus.insert(entry.name, sub);
            action = sub->menuAction();
        } else {
            action = menu->addAction(mainMenuIcon(entry), entry.caption);
            // The lambda keeps a reference to the element of the vector returned by
            // mainMenuEntries, so that vector must outlive the window and stay unchanged.
            connect(action, &QAction::triggered, this, [this, &entry] { run(entry); });
        }
        action->setObjectName(entry.name);
        action->setVisible(entry.visible);
        // Sub-menu headings are stored too, so rights and commandEnabled can reach them by name.
        m_entries.insert(entry.name, action);
    }
    // The panel toggle starts checked because the category panel starts visible.
    // menuWindow_ItemTypeClick and fcShapeBtnCloseTreeClick keep it in step with the panel.
    QAction* toggle = m_entries.value(QStringLiteral("menuWindow_ItemType"));
    toggle->setCheckable(true);
    toggle->setChecked(true);
}

void TfrmMain::buildToolBar() {
    toobar_nv = addToolBar(QStringLiteral("toobar_nv"));
    toobar_nv->setObjectName(QStringLiteral("toobar_nv"));
    toobar_nv->setMovable(false);
    toobar_nv->setFloatable(false);
    toobar_nv->setIconSize(QSize(32, 32));
    // Hiding the toggle action, and turning off the window's context menu, leaves no menu through
    // which the tool bar could be hidden.
    toobar_nv->toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::NoContextMenu);

    for (const MainToolButton& tool : mainToolButtons()) {
        // Each button takes its icon and its command from its twin menu entry, so a click behaves
        // exactly like choosing that entry.
        const MainMenuEntry* twin = findMainMenuEntry(QString::fromLatin1(tool.twin));
        Q_ASSERT(twin);
        if (tool.separatorBefore)
            toobar_nv->addSeparator();
        auto* button = new QToolButton(toobar_nv);
        button->setObjectName(QString::fromLatin1(tool.name));
        button->setText(QString::fromUtf8(tool.caption));
        button->setIcon(mainMenuIcon(*twin));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, [this, twin] { run(*twin); });
        // A hidden widget of a tool bar is hidden through its action.
        toobar_nv->addWidget(button)->setVisible(tool.visible);
        m_buttons.insert(button->objectName(), button);
    }
    toobar_nv->addSeparator();
    auto* searchBox = new QWidget(toobar_nv);
    auto* searchLayout = new QVBoxLayout(searchBox);
    searchLayout->setContentsMargins(6, 2, 6, 2);
    searchLayout->setSpacing(2);
    edtQuickSearch = new QLineEdit(searchBox);
    edtQuickSearch->setObjectName(QStringLiteral("edtQuickSearch"));
    edtQuickSearch->setPlaceholderText(QStringLiteral("快速查找：编号、名称、保管人、位置、备注"));
    edtQuickSearch->setClearButtonEnabled(true);
    edtQuickSearch->setMinimumWidth(260);
    edtQuickSearch->setMaximumWidth(360);
    // The filter is what lets Escape end the search (see eventFilter).
    edtQuickSearch->installEventFilter(this);
    cbSearchInCategory = new QCheckBox(QStringLiteral("仅本类别"), searchBox);
    cbSearchInCategory->setObjectName(QStringLiteral("cbSearchInCategory"));
    searchLayout->addWidget(edtQuickSearch);
    searchLayout->addWidget(cbSearchInCategory);
    toobar_nv->addWidget(searchBox);
    connect(edtQuickSearch, &QLineEdit::returnPressed, this,
            [this] { runGuarded([this] { QuickSearch(edtQuickSearch->text()); }); });

    // Buttons are looked up by object name; a name absent from mainToolButtons leaves its pointer
    // null.
    btnBase = m_buttons.value(QStringLiteral("btnBase"));
    btnNew = m_buttons.value(QStringLiteral("btnNew"));
    btnEdit = m_buttons.value(QStringLiteral("btnEdit"));
    btnDel = m_buttons.value(QStringLiteral("btnDel"));
    btnJieChu = m_buttons.value(QStringLiteral("btnJieChu"));
    btnGh = m_buttons.value(QStringLiteral("btnGh"));
    btnExcel = m_buttons.value(QStringLiteral("btnExcel"));
    btnPrint = m_buttons.value(QStringLiteral("btnPrint"));
    btnExit = m_buttons.value(QStringLiteral("btnExit"));
}

void TfrmMain::buildWorkArea() {
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(4);
    Splitter1->setChildrenCollapsible(false);

    PanelLeft = new QWidget(Splitter1);
    PanelLeft->setObjectName(QStringLiteral("PanelLeft"));
    auto* leftLayout = new QVBoxLayout(PanelLeft);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);

    auto* header = new QWidget(PanelLeft);
    header->setFixedHeight(20);
    header->setAutoFillBackground(true);
    header->setBackgroundRole(QPalette::Mid);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 2, 0);
    headerLayout->setSpacing(1);
    LabelTreeTitle = new QLabel(QStringLiteral(" 全部档案类别"), header);
    LabelTreeTitle->setObjectName(QStringLiteral("LabelTreeTitle"));
    headerLayout->addWidget(LabelTreeTitle, 1);
    SpeedButtonRefreshTree = new QToolButton(header);
    SpeedButtonRefreshTree->setObjectName(QStringLiteral("SpeedButtonRefreshTree"));
    SpeedButtonRefreshTree->setToolTip(QStringLiteral("刷新"));
    SpeedButtonRefreshTree->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    SpeedButtonRefreshTree->setAutoRaise(true);
    SpeedButtonRefreshTree->setFixedSize(18, 18);
    connect(SpeedButtonRefreshTree, &QToolButton::clicked, this,
            [this] { runGuarded([this] { SpeedButtonRefreshTreeClick(); }); });
    headerLayout->addWidget(SpeedButtonRefreshTree);
    fcShapeBtnCloseTree = new QToolButton(header);
    fcShapeBtnCloseTree->setObjectName(QStringLiteral("fcShapeBtnCloseTree"));
    fcShapeBtnCloseTree->setToolTip(QStringLiteral("关闭"));
    fcShapeBtnCloseTree->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    fcShapeBtnCloseTree->setAutoRaise(true);
    fcShapeBtnCloseTree->setFixedSize(18, 18);
    connect(fcShapeBtnCloseTree, &QToolButton::clicked, this, &TfrmMain::fcShapeBtnCloseTreeClick);
    headerLayout->addWidget(fcShapeBtnCloseTree);
    leftLayout->addWidget(header);
    cbSubCategories = new QCheckBox(QStringLiteral("含下级类别"), PanelLeft);
    cbSubCategories->setObjectName(QStringLiteral("cbSubCategories"));
    leftLayout->addWidget(cbSubCategories);

    stDBTree1 = new TstDBTree(PanelLeft);
    stDBTree1->setObjectName(QStringLiteral("stDBTree1"));
    stDBTree1->setFont(songFont(13));
    stDBTree1->setHeaderHidden(true);
    stDBTree1->setMouseTracking(true); // hot tracking
    leftLayout->addWidget(stDBTree1, 1);
    connect(stDBTree1, &QTreeWidget::itemClicked, this, [this] { runGuarded([this] { stDBTree1Click(); }); });

    DBGridEhMain = new DBGridEh(Splitter1);
    DBGridEhMain->setObjectName(QStringLiteral("DBGridEhMain"));
    DBGridEhMain->setReadOnly(true);
    DBGridEhMain->setRowSelect(true);
    DBGridEhMain->setAutoFitColumns(true);
    for (const RegisterColumn& column : kRegisterColumns)
        DBGridEhMain->addColumn(QString::fromLatin1(column.field), QString::fromUtf8(column.title),
                                column.width);
    DBGridEhMain->setDataSource(&m_data.DSItem);
    connect(DBGridEhMain, &DBGridEh::dblClicked, this,
            [this] { run(*findMainMenuEntry(QStringLiteral("mnuItem_Edit"))); });
    connect(DBGridEhMain, &DBGridEh::titleClicked, this,
            [this](int column) { runGuarded([this, column] { registerTitleClick(column); }); });
    installFetchToEnd(*DBGridEhMain);

    PopGrid = new QMenu(this);
    PopGrid->setObjectName(QStringLiteral("PopGrid"));
    DBGridEhMain->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEhMain->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopGrid->popup(DBGridEhMain->view()->viewport()->mapToGlobal(at)); });

    Splitter1->addWidget(PanelLeft);
    Splitter1->addWidget(DBGridEhMain);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // The left panel is 185 wide and the handle 4, so the grid gets 1015 − 185 − 4 = 826. Only the
    // grid stretches when the window is resized.
    Splitter1->setSizes({185, kDesignClientWidth - 185 - 4});
    setCentralWidget(Splitter1);
}

void TfrmMain::buildStatusBar() {
    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(true);
    // setStatusTexts fills these four panels by index 0 to 3. They are named StatusPanel1 to
    // StatusPanel4 because the count is read before each append.
    for (const int width : {180, 120, 110, 50}) {
        auto* panel = new QLabel(StatusBar1);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(StatusPanels.size() + 1));
        panel->setMinimumWidth(width);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        StatusBar1->addWidget(panel, 0);
        StatusPanels.append(panel);
    }
}

// ---- Creation ----------------------------------------------------------------------------------------

void TfrmMain::FormCreate() {
    try {
        m_global = std::make_unique<TGlobal>(m_data);
        // The scope must be set before applyFunctionRights reads any rights.
        m_global->Right().SetScope(m_session.UserCode, m_session.GroupName);
        applyFunctionRights();
    } catch (const std::exception& error) {
        // The commands keep their design state; the rest of the creation is skipped.
        showStandardError(this, QString::fromUtf8(error.what()));
        return;
    }
    // Must follow applyFunctionRights, because commandEnabled reads the decisions it records in
    // m_enabledByRights.
    mirrorRightsOnToolBar();
    storeWorkArea();
    buildPopGrid();
    setStatusTexts();
    setTitles();
}

void TfrmMain::applyFunctionRights() {
    QSet<QString> granted;
    // The user code is compared upper-cased, so "sys" counts as well. SYS skips the group query
    // and goes to rightEnables with an empty granted set.
    const bool isSys = m_session.UserCode.toUpper() == QLatin1String("SYS");
    if (!isSys) {
        ClientDataSet& rights = m_data.Tmpl;
        reopenWith(rights, groupRightsSql(m_session.GroupName));
        // Without an ObjectName column nothing is granted. The dataset is still closed afterwards.
        if (Field* objectName = rights.findField(QStringLiteral("ObjectName"))) {
            for (rights.first(); !rights.eof(); rights.next())
                granted.insert(objectName->asString());
        }
        rights.close();
    }
    // Only governed names get a decision. Every other entry keeps the enabled state it was built
    // with.
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (!isGovernedCommand(it.key()))
            continue;
        const bool enabled = rightEnables(it.key(), m_session.UserCode, granted);
        m_enabledByRights.insert(it.key(), enabled);
        it.value()->setEnabled(enabled);
    }
}

void TfrmMain::mirrorRightsOnToolBar() {
    // Only buttons whose twin is governed by rights mirror it; the others stay enabled.
    for (const MainToolButton& tool : mainToolButtons()) {
        const QString twin = QString::fromLatin1(tool.twin);
        // The button exists here, since buildToolBar put every entry of mainToolButtons into
        // m_buttons.
        if (isGovernedCommand(twin))
            m_buttons.value(QString::fromLatin1(tool.name))->setEnabled(commandEnabled(twin));
    }
}

void TfrmMain::storeWorkArea() {
    // From the design size, before the window is maximised.
    m_session.WorkTop = geometry().top() + 15;
    m_session.WorkLeft = geometry().left();
    m_session.WorkHeight = kDesignClientHeight - 50;
    m_session.WorkWidth = kDesignClientWidth - 20;
}

void TfrmMain::buildPopGrid() {
    // Copies of the "档案管理" entries, made after the rights: the enabled state is not copied, so the
    // context menu offers its commands to every user.
    PopGrid->clear();
    for (QAction* source : m_itemMenu->actions()) {
        if (source->isSeparator()) {
            PopGrid->addSeparator();
            continue;
        }
        QAction* copy = PopGrid->addAction(source->icon(), source->text());
        // The suffix "1" keeps the copy's object name apart from that of the menu action it
        // copies.
        copy->setObjectName(source->objectName() + QLatin1Char('1'));
        copy->setVisible(source->isVisible());
        // The copy runs the entry through run, so unavailable entries still show their message.
        const MainMenuEntry* entry = findMainMenuEntry(source->objectName());
        connect(copy, &QAction::triggered, this, [this, entry] { run(*entry); });
    }
}

void TfrmMain::setStatusTexts() {
    // The panel indexes match the four panels created in buildStatusBar, left to right.
    StatusPanels[0]->setText(QStringLiteral("帐套：") + m_session.AccountName);
    StatusPanels[1]->setText(QStringLiteral("操作员：") + m_session.UserName);
    StatusPanels[2]->setText(QStringLiteral("时间：") + formatShortDate(QDate::currentDate()));
    StatusPanels[3]->setText(QStringLiteral("Norvik"));
    StatusPanels[3]->setToolTip(QStringLiteral("Norvik 文件档案管理系统"));
}

void TfrmMain::setTitles() {
    const QString title = m_session.ProductTitle + m_session.ProductVersion;
    QApplication::setApplicationDisplayName(title);
    setWindowTitle(title);
}

// ---- Showing -----------------------------------------------------------------------------------------

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // m_shown limits FormShow to the first show, so later shows, such as a restore, do not reload
    // the tree and register.
    if (m_shown)
        return;
    m_shown = true;
    runGuarded([this] { FormShow(); });
}

void TfrmMain::FormShow() {
    TDataInfo info;
    info.KeyField = QStringLiteral("ItemType");
    info.UpKeyField = QStringLiteral("ParentCode");
    info.DisplayFields = QStringLiteral("TypeName");
    info.setSortField(QStringLiteral("TypeName"));
    stDBTree1->setTreeDataInfo(info);
    stDBTree1->setTreeOptions(TTreeOptions(TTreeOption::toRootNode));
    // Siblings by name in GBK order, as the category window, the chooser and the editor's drop-down.
    stDBTree1->setTreeSortType(TTreeSortType::tsSortByField);
    stDBTree1->TreeDataInfo().setSortField(QStringLiteral("TypeName"));
    cdsTree.setRemoteServer(&m_data.cn.remote());
    cdsTree.setProviderName(QStringLiteral("pItemType"));
    // The category dataset is fetched from the pItemType provider in packets of 50 records.
    cdsTree.setPacketRecords(50);
    sTree.setDataSet(&cdsTree);
    stDBTree1->setDataSource(&sTree);
    cdsTree.close();
    cdsTree.open();

    // The first load orders by type, then number, and records kRegisterFirstLoad as the selection,
    // so a later title click reorders all items.
    loadRegisterOrdered(kRegisterFirstLoad, kRegisterFirstOrder);
    if (QTreeWidgetItem* first = stDBTree1->topLevelItem(0))
        first->setExpanded(true);
    // After the window is on screen, so that the list opens over it.
    QTimer::singleShot(0, this, [this] { runGuarded([this] { ShowOverdueOnce(); }); });
}

void TfrmMain::ShowOverdueOnce() {
    // Closing the program may have disconnected already when the timer fires.
    if (m_overdueShown || m_closing || !m_data.cn.connected() || !showOverdueAtLogin())
        return;
    // Set before the count, so the check runs at most once per session even if the count throws.
    m_overdueShown = true;
    if (overdueLoanCount(m_data, QDate::currentDate()) == 0)
        return;
    // The list is modal; exec returns only when the user closes it.
    TFrmLoanList form(m_data, TFrmLoanList::Kind::Overdue, QString(), QString(), this);
    form.OpenList();
    form.exec();
}

// ---- Commands ----------------------------------------------------------------------------------------

void TfrmMain::runGuarded(const std::function<void()>& work) {
    // Only std::exception is caught and shown; anything else propagates to the caller.
    try {
        work();
    } catch (const std::exception& error) {
        showStandardError(this, QString::fromUtf8(error.what()));
    }
}

void TfrmMain::run(const MainMenuEntry& entry) {
    // Entries without a window show a message instead of running; available ones run guarded, so
    // an error shows as a message.
    if (!entry.available()) {
        showInformation(this, unavailableMessage(entry.caption));
        return;
    }
    runGuarded([this, &entry] { entry.open(*this); });
}

void TfrmMain::LoadRegister(const QString& sql) {
    // The wait cursor lasts until the reopen returns, because the object restores the cursor when
    // it goes out of scope.
    WaitCursor wait;
    ClientDataSet& items = m_data.ZC_Item;
    reopenWith(items, sql);
}

void TfrmMain::RefreshRegister() {
    ClientDataSet& items = m_data.ZC_Item;
    if (!items.active())
        return;
    // The current number is saved before the reload and looked up again afterwards. An empty
    // register saves nothing, so no lookup follows.
    const QString current =
        items.isEmpty() ? QString() : items.fieldByName(QStringLiteral("ItemNO")).asString();
    // commandText already contains the chosen order clause, so a refresh keeps the current sort.
    LoadRegister(items.commandText());
    if (!current.isEmpty())
        items.locate(QStringLiteral("ItemNO"), {current});
}

void TfrmMain::stDBTree1Click() {
    QTreeWidgetItem* node = stDBTree1->currentItem();
    if (!node)
        return;
    // A click on the only root node shows every item, with the title order applied.
    const bool alone = !node->parent() && stDBTree1->topLevelItemCount() == 1;
    if (alone) {
        loadRegisterOrdered(kRegisterBase, kRegisterOrder);
        return;
    }
    // Nodes without a key select nothing.
    if (stDBTree1->GetNodeKey(node).isEmpty())
        return;
    if (cbSubCategories->isChecked()) {
        // With sub-categories checked, the load is always ordered by number, whatever order a
        // title click chose.
        LoadRegister(categoriesSql(categoryNames(node)));
        return;
    }
    // The category is matched by its name (the caption); a quote in it stays a character.
    loadRegisterOrdered(kRegisterBase + QStringLiteral(" Where ItemType= ") + QuotedStr(node->text(0)),
                        kRegisterOrder);
}

void TfrmMain::loadRegisterOrdered(const QString& selection, const QString& statementOrder) {
    m_registerSelection = selection;
    m_statementOrder = statementOrder;
    // Example: a category selection with order {ItemName, descending} loads "… Where ItemType= '…'
    // order by ItemName desc,ItemNO desc".
    LoadRegister(selection + registerOrderClause(m_registerOrder, statementOrder));
}

void TfrmMain::registerTitleClick(int column) {
    const RegisterOrder order = nextRegisterOrder(m_registerOrder, DBGridEhMain->column(column).fieldName);
    // A click leaves things as they are when the title is not a register column, or when nothing
    // was loaded through loadRegisterOrdered yet.
    if (order == m_registerOrder || m_registerSelection.isEmpty())
        return;
    // The item the user stands on, found again in the new order (by number and name: numbers may repeat).
    ClientDataSet& items = m_data.ZC_Item;
    const QStringList keyFields{QStringLiteral("ItemNO"), QStringLiteral("ItemName")};
    QVariantList key;
    if (items.active() && !items.isEmpty())
        for (const QString& name : keyFields)
            key.append(items.fieldByName(name).value());

    // The order is stored before the reload, so the clause built here and any later
    // loadRegisterOrdered use it.
    m_registerOrder = order;
    LoadRegister(m_registerSelection + registerOrderClause(order, m_statementOrder));
    DBGridEhMain->clearSortMarks();
    // Only the clicked column shows a sort mark; all others are cleared first.
    DBGridEhMain->setSortMark(column, order.descending ? SortMark::Descending : SortMark::Ascending);
    if (!key.isEmpty())
        locateFetching(this, items, keyFields, key);
}

QStringList TfrmMain::categoryNames(QTreeWidgetItem* node) const {
    QStringList names;
    // A null node, or a node without a key, gives an empty list; QuickSearch then treats that as
    // no scope.
    if (!node || stDBTree1->GetNodeKey(node).isEmpty())
        return names;
    names.append(node->text(0));
    if (!cbSubCategories->isChecked())
        return names;
    // A breadth-first walk over the whole subtree. A caption that appears under two parents is
    // listed once.
    QList<QTreeWidgetItem*> pending{node};
    while (!pending.isEmpty()) {
        QTreeWidgetItem* at = pending.takeFirst();
        for (int i = 0; i < at->childCount(); ++i) {
            QTreeWidgetItem* child = at->child(i);
            if (!names.contains(child->text(0)))
                names.append(child->text(0));
            pending.append(child);
        }
    }
    return names;
}

void TfrmMain::QuickSearch(const QString& text) {
    // A text with no words ends the search rather than loading anything.
    if (quickSearchCondition(text).isEmpty()) {
        EndQuickSearch();
        return;
    }
    QStringList scope;
    if (cbSearchInCategory->isChecked())
        scope = categoryNames(stDBTree1->currentItem());
    LoadRegister(quickSearchSql(text, scope));
    // The count is known once every row has arrived; a long result comes in packets as the grid scrolls.
    const ClientDataSet& items = m_data.ZC_Item;
    // Example: 120 rows with more still to come shows "查找“x”：120 条以上".
    StatusBar1->showMessage(items.allFetched()
                                ? QStringLiteral("查找“%1”：%2 条").arg(text).arg(items.recordCount())
                                : QStringLiteral("查找“%1”：%2 条以上").arg(text).arg(items.recordCount()));
}

void TfrmMain::EndQuickSearch() {
    edtQuickSearch->clear();
    StatusBar1->clearMessage();
    // Goes back to the selected category's rows, or to all items ordered as the statement leaves
    // them.
    if (stDBTree1->currentItem() && !stDBTree1->GetNodeKey(stDBTree1->currentItem()).isEmpty())
        stDBTree1Click();
    else
        LoadRegister(kRegisterFirstLoad);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtQuickSearch && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        runGuarded([this] { EndQuickSearch(); });
        // Returning true consumes Escape, so the line edit does not handle it as well.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::mnuItem_NewClick() {
    TfrmFileEdit form(m_data, this);
    // "I" opens the editor for a new item; an empty mode edits the current row.
    form.EditMode = QStringLiteral("I");
    form.exec();
}

void TfrmMain::mnuItem_EditClick() {
    ClientDataSet& items = m_data.ZC_Item;
    // There is no editor without a current row: an inactive or empty register does nothing.
    if (!items.active() || items.recordCount() <= 0)
        return;
    TfrmFileEdit form(m_data, this);
    form.EditMode = QString();
    form.exec();
}

void TfrmMain::mnuItem_DelClick() {
    ClientDataSet& items = m_data.ZC_Item;
    if (!items.active() || items.recordCount() <= 0)
        return;
    if (!askYesNo(this, QStringLiteral("确认要删除所选择数据吗？"), QStringLiteral("提示"),
                  MessageIcon::Warning))
        return;
    // The delete first happens only in the local dataset. With no pending change there is nothing
    // to send to the server.
    items.deleteRecord();
    if (items.changeCount() == 0)
        return;
    int failed = 0;
    try {
        failed = items.applyUpdates(-1);
    } catch (...) {
        items.cancelUpdates(); // a failed request (timeout, lost connection) is undone like a refusal
        throw;
    }
    // A refusal by the server is undone locally so that the grid matches the server again.
    if (failed > 0)
        items.cancelUpdates(); // the server refused: the row comes back
}

void TfrmMain::mnuItem_ExcelClick() {
    ExportGrid(this, *DBGridEhMain, ExportMessageStyle::MainWindow);
}

void TfrmMain::mnuItem_FindClick() {
    if (m_data.ZC_Item.active())
        runFind(this, m_data.ZC_Item, DBGridEhMain);
}

void TfrmMain::mnuItem_FilterClick() {
    if (m_data.ZC_Item.active())
        runFilter(this, m_data.ZC_Item, DBGridEhMain);
}

void TfrmMain::menuFile_PrintClick() {
    PrintGrid(windowTitle(), *DBGridEhMain);
}

void TfrmMain::menuWindow_ItemTypeClick() {
    // The menu check follows the panel's new visibility.
    const bool show = PanelLeft->isHidden();
    PanelLeft->setVisible(show);
    m_entries.value(QStringLiteral("menuWindow_ItemType"))->setChecked(show);
}

void TfrmMain::SpeedButtonRefreshTreeClick() {
    WaitCursor wait;
    // Reopening the tree's dataset rebuilds the tree (collapsed): show the categories again.
    cdsTree.close();
    cdsTree.open();
    if (QTreeWidgetItem* first = stDBTree1->topLevelItem(0))
        first->setExpanded(true);
}

void TfrmMain::fcShapeBtnCloseTreeClick() {
    PanelLeft->setVisible(false);
    m_entries.value(QStringLiteral("menuWindow_ItemType"))->setChecked(false);
}

// ---- Closing -----------------------------------------------------------------------------------------

void TfrmMain::closeEvent(QCloseEvent* event) {
    // Once a close has been confirmed, any further close is accepted without asking again.
    if (m_closing) {
        event->accept();
        return;
    }
    if (!askYesNo(this, QStringLiteral("确实要退出系统吗？"), QStringLiteral("退出系统"),
                  MessageIcon::Question, false)) {
        event->ignore();
        return;
    }
    // Set before the connections close, so a queued ShowOverdueOnce returns without using them.
    m_closing = true;
    m_data.cn.close();
    m_data.CnBb.close();
    // Closing the last window ends the program.
    event->accept();
}

} // namespace nv
