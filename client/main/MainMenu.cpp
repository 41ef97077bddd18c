/*
 * Holds the main window's menus as static tables: the headings, every entry with its menu, object
 * name, caption, visibility, opening function and icon, and the tool buttons that point at entries
 * by name. Each table is built once, on the first call of its accessor, and later calls return the
 * same vector. Separators are entries with only a menu set; a sub-menu is an entry flagged subMenu
 * whose children carry its name in subMenuOf. The opening functions run modal windows on the main
 * window's data and session, and several refresh the register or tree afterwards.
 * findMainMenuEntry and mainMenuIcon read the entry table; unavailableMessage words the notice for
 * a caption.
 */
#include "MainMenu.h"

#include "client/admin/basedata/ProjectUnit.h"
#include "client/admin/employees/YgUnit.h"
#include "client/admin/rights/Popedom.h"
#include "client/data/Dm.h"
#include "client/exchange/import/TranExcel.h"
#include "client/exchange/stats/RptModalTuZC.h"
#include "client/main/lending/File_JieChuUnit.h"
#include "client/main/lending/GuiHuanUnit.h"
#include "client/main/lending/LoanListUnit.h"
#include "client/main/trees/ItemTypeUnit.h"
#include "client/session/GlobalUnit.h"
#include "client/session/SessionInfo.h"
#include "client/session/windows/Password.h"
#include "client/session/windows/Start.h"
#include "client/session/windows/ZTManager.h"
#include "client/ui/HomePage.h"
#include "client/ui/ShowModalForm.h"
#include "frmMainUnit.h"
#include "widgets/DBGridEh.h"

#include <QApplication>
#include <QLabel>
#include <memory>

namespace nv {

namespace {

// These captions are also the keys that tie an entry to its heading: the headings table and each
// entry's menu use the same strings.
const QString kFile = QStringLiteral("文件");
const QString kItems = QStringLiteral("档案管理");
const QString kStatistics = QStringLiteral("统计");
const QString kView = QStringLiteral("视图");
const QString kHelp = QStringLiteral("帮助");

// Names and captions are UTF-8 literals; without an icon or a visibility flag, an entry has a null
// icon and is visible.
MainMenuEntry entry(const QString& menu, const char* name, const char* caption, MainAction open,
                    MainIcon icon = {}, bool visible = true) {
    MainMenuEntry e;
    e.menu = menu;
    e.name = QString::fromUtf8(name);
    e.caption = QString::fromUtf8(caption);
    e.visible = visible;
    e.open = open;
    e.icon = icon;
    return e;
}

// A sub-menu heading opens nothing itself; its children find it through inSubMenu.
MainMenuEntry subMenu(const QString& menu, const char* name, const char* caption, bool visible) {
    MainMenuEntry e = entry(menu, name, caption, nullptr, {}, visible);
    e.subMenu = true;
    return e;
}

// subMenuOf holds the heading entry's object name, for example "mnuDataIn".
MainMenuEntry inSubMenu(const char* heading, MainMenuEntry e) {
    e.subMenuOf = QString::fromUtf8(heading);
    return e;
}

// Only the menu is set; every other member keeps the default of MainMenuEntry.
MainMenuEntry separator(const QString& menu) {
    MainMenuEntry e;
    e.menu = menu;
    return e;
}

// ---- What the entries open ------------------------------------------------------------------------

void openPasswordChange(TfrmMain& main) {
    ShowModalForm<TfrmSysPassword>(main.data(), nullptr);
}

void openAccountSets(TfrmMain& main) {
    ShowModalForm<TfrmZTManager>(main.data(), main.session(), nullptr);
}

/// Lend: the lending window for the register's current item, with the register's words for it.
void openLending(TfrmMain& main) {
    {
        // The form lives in its own scope so it is destroyed before the register is refreshed.
        TFrmFile_JieChu form(main.data(), &main);
        form.Label7->setText(QStringLiteral("档案编号"));
        form.Label8->setText(QStringLiteral("档案名称"));
        form.DBGridEh1->setColumnTitle(1, QStringLiteral("档案编号"));
        form.DBGridEh1->setColumnTitle(2, QStringLiteral("档案名称"));
        // OpenMode is set before exec so the lending window starts in its insert mode.
        form.OpenMode = QStringLiteral("Insert");
        form.exec();
    }
    // The refresh runs after the window is gone, so the register shows the new loan state.
    main.RefreshRegister();
}

/// Return: every open loan, with the register's words and without grade, lending and borrowing
/// departments.
void openReturn(TfrmMain& main) {
    {
        TFrmGuiHuan form(main.data(), &main);
        form.DBGridEh1->setColumnTitle(0, QStringLiteral("档案编号"));
        form.DBGridEh1->setColumnTitle(1, QStringLiteral("档案名称"));
        // Columns 2 to 4 are the grade and the two departments the return window would otherwise
        // show.
        for (int column : {2, 3, 4})
            form.DBGridEh1->setColumnVisible(column, false);
        form.exec();
    }
    main.RefreshRegister();
}

/// The options window for the value lists of table zc_Project, on the data module's cdsSingletem.
void openValueLists(TfrmMain& main) {
    ShowModalForm<TFrmProject>(main.data(), QStringLiteral("zc_Project"),
                               QStringLiteral("select id,name from zc_Project where pid=9990 "),
                               main.data().cdsSingletem, &main);
}

/// The due and overdue loans.
void openOverdue(TfrmMain& main) {
    TFrmLoanList form(main.data(), TFrmLoanList::Kind::Overdue, QString(), QString(), &main);
    form.OpenList();
    form.exec();
}

/// Every loan and return of the register's current item.
void openLoanHistory(TfrmMain& main) {
    ClientDataSet& items = main.data().ZC_Item;
    // With a closed or empty register there is no current item, so no window opens.
    if (!items.active() || items.isEmpty())
        return;
    TFrmLoanList form(main.data(), TFrmLoanList::Kind::History,
                      items.fieldByName(QStringLiteral("ItemNO")).asString(),
                      items.fieldByName(QStringLiteral("ItemName")).asString(), &main);
    form.OpenList();
    form.exec();
}

void openStaff(TfrmMain& main) {
    TGlobal* global = TGlobal::instance();
    // Without a global object there are no rights to pass, so nothing opens.
    if (!global)
        return;
    openEmployees(main.data(), main.session(), global->Right(), &main);
    // Drop-downs of employees elsewhere read the register again.
    if (main.data().Yg.active()) {
        main.data().Yg.close();
        main.data().Yg.open();
    }
}

void openCategories(TfrmMain& main) {
    {
        // The unique_ptr lets the form be built under the wait cursor and the cursor be restored
        // before the modal loop starts.
        std::unique_ptr<TItemTypeFrm> form;
        {
            WaitCursor wait;
            form = std::make_unique<TItemTypeFrm>(main.data(), main.session(), &main);
        }
        form->setWindowTitle(QStringLiteral("档案类别资料"));
        form->exec();
    }
    // The main window's tree shows what was changed there.
    main.SpeedButtonRefreshTreeClick();
}

void openRights(TfrmMain& main) {
    ShowModalForm<TfrmPopedom>(main.data(), &main);
}

/// The Excel import of the register.
void openExcelImport(TfrmMain& main) {
    // The register is refreshed after the import so the imported rows show.
    TFrmTranExcel::Execute(main.data(), QStringLiteral("zc"), QStringLiteral("zc_Item"), false, &main);
    main.RefreshRegister();
}

/// The statistics chart: rows of the register counted by using department, as bars.
void openStatistics(TfrmMain& main) {
    const SessionInfo& session = main.session();
    std::unique_ptr<TFrmRptModal_Tu_ZC> form;
    {
        // The wait cursor shows while the window is built; the window keeps it through its first query.
        WaitCursor wait;
        // The window is given the session's work area as its rectangle.
        form = std::make_unique<TFrmRptModal_Tu_ZC>(
            main.data().cn.remote(),
            QRect(session.WorkLeft, session.WorkTop, session.WorkWidth, session.WorkHeight), &main);
        // The chart's kind and axis words are set before the window is shown.
        form->SetValues(QStringLiteral("barseries"), QStringLiteral("使用部门"), QStringLiteral("人数"));
    }
    form->exec();
}

void openHomePageOf(TfrmMain& main) {
    openHomePage(main.session().HomePage, &main);
}

} // namespace

const std::vector<MainMenuHeading>& mainMenuHeadings() {
    // A function-local static: built once on first use, and the reference stays valid for the rest
    // of the program.
    static const std::vector<MainMenuHeading> headings{
        {QStringLiteral("menuFile"), kFile, true},     {QStringLiteral("menuItem"), kItems, true},
        {QStringLiteral("menuTj"), kStatistics, true}, {QStringLiteral("menuWindow"), kView, true},
        {QStringLiteral("menuHelp"), kHelp, true},
    };
    return headings;
}

// Entries with a null opener (mnuUser, mnuSystemSet) open nothing; the lambdas forward to the main
// window's own click handlers.
const std::vector<MainMenuEntry>& mainMenuEntries() {
    using S = QStyle;
    // A new window is one row here: its entry, caption, rights name and the function that opens it.
    static const std::vector<MainMenuEntry> entries{
        subMenu(kFile, "mnuDataIn", "Excel数据导入", true),
        inSubMenu("mnuDataIn", entry(kFile, "menuFile_Export_Item", "导入资产信息", openExcelImport)),
        separator(kFile),
        // Hidden in the design; shown now that its window is built, still governed by its right.
        entry(kFile, "mnuBase", "基础资料", openValueLists,
              {"x-office-address-book", S::SP_FileDialogListView}),
        entry(kFile, "mnuBm", "档案类别资料", openCategories),
        entry(kFile, "mnuYg", "人员资料", openStaff),
        entry(kFile, "mnuUser", "用户管理", nullptr),
        entry(kFile, "Password_mnu", "更换密码", openPasswordChange),
        separator(kFile),
        entry(kFile, "mnuSystemSet", "系统设置", nullptr),
        entry(kFile, "mnuAcount", "帐套管理", openAccountSets),
        entry(kFile, "mnuPopedom", "权限设置", openRights),
        separator(kFile),
        entry(kFile, "menuFile_Print", "打印", [](TfrmMain& m) { m.menuFile_PrintClick(); },
              {"document-print", S::SP_FileDialogContentsView}),
        separator(kFile),
        entry(kFile, "menuExit", "退出", [](TfrmMain& m) { m.close(); },
              {"application-exit", S::SP_DialogCloseButton}),
        entry(kItems, "mnuItem_New", "增加", [](TfrmMain& m) { m.mnuItem_NewClick(); },
              {"document-new", S::SP_FileIcon}),
        entry(kItems, "mnuItem_Edit", "修改", [](TfrmMain& m) { m.mnuItem_EditClick(); },
              {"document-properties", S::SP_FileDialogDetailedView}),
        entry(kItems, "mnuItem_Del", "删除", [](TfrmMain& m) { m.mnuItem_DelClick(); },
              {"edit-delete", S::SP_TrashIcon}),
        separator(kItems),
        entry(kItems, "mnuItem_Jc", "借出", openLending, {"go-next", S::SP_ArrowForward}),
        entry(kItems, "mnuItem_Gh", "归还", openReturn, {"go-previous", S::SP_ArrowBack}),
        // Reading loans needs no right of its own: these are not governed ("menu…", not "mnu…").
        entry(kItems, "menuItem_Overdue", "到期未还档案", openOverdue),
        entry(kItems, "menuItem_History", "借阅记录", openLoanHistory),
        separator(kItems),
        entry(kItems, "mnuItem_Find", "查找", [](TfrmMain& m) { m.mnuItem_FindClick(); },
              {"edit-find", S::SP_FileDialogContentsView}),
        entry(kItems, "mnuItem_Filter", "过滤", [](TfrmMain& m) { m.mnuItem_FilterClick(); },
              {"view-filter", S::SP_FileDialogListView}),
        separator(kItems),
        entry(kItems, "mnuItem_Excel", "数据导出", [](TfrmMain& m) { m.mnuItem_ExcelClick(); },
              {"document-save-as", S::SP_DialogSaveButton}),
        entry(kStatistics, "mnuTjfx", "资产统计分析", openStatistics),
        entry(kView, "menuWindow_ItemType", "显示全部档案类别树",
              [](TfrmMain& m) { m.menuWindow_ItemTypeClick(); }),
        entry(kHelp, "menuHelp_www", "访问主页", openHomePageOf, {"help-browser", S::SP_DialogHelpButton}),
        separator(kHelp),
        entry(kHelp, "menuHelp_About", "关于", [](TfrmMain& m) { ShowAboutBox(&m); },
              {"help-about", S::SP_MessageBoxInformation}),
    };
    return entries;
}

const std::vector<MainToolButton>& mainToolButtons() {
    // The third value of each button is the object name of the entry it stands for.
    static const std::vector<MainToolButton> buttons{
        {"btnBase", "基础资料", "mnuBase"},
        {"btnNew", "增加", "mnuItem_New"},
        {"btnEdit", "修改", "mnuItem_Edit"},
        {"btnDel", "删除", "mnuItem_Del"},
        {"btnJieChu", "借出", "mnuItem_Jc", true},
        {"btnGh", "归还", "mnuItem_Gh"},
        {"btnExcel", "数据导出", "mnuItem_Excel", true},
        {"btnPrint", "打印", "menuFile_Print"},
        {"btnExit", "退出", "menuExit", true},
    };
    return buttons;
}

// A linear search over the entry table; the pointer it returns points into the static vector and
// so stays valid, and an unknown name gives null.
const MainMenuEntry* findMainMenuEntry(const QString& name) {
    for (const MainMenuEntry& e : mainMenuEntries()) {
        if (e.name == name)
            return &e;
    }
    return nullptr;
}

// The same theme-then-standard-pixmap scheme as the command icons; an entry without an icon gets a
// null QIcon.
QIcon mainMenuIcon(const MainMenuEntry& entry) {
    if (entry.icon.isNull())
        return {};
    return QIcon::fromTheme(QString::fromLatin1(entry.icon.theme),
                            QApplication::style()->standardIcon(entry.icon.fallback));
}

QString unavailableMessage(const QString& caption) {
    // The caption replaces %1, giving a sentence that this caption is not available in this
    // version.
    return QStringLiteral("“%1”在本版本中尚不可用。").arg(caption);
}

} // namespace nv
