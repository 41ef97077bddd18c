// The main window against a real server: function rights on menus, tool bar and context menu, the
// register statements of the tree clicks, edit and delete on the register, the exit question.

#include "ClientLogin.h"
#include "TestServer.h"
#include "client/data/Dm.h"
#include "client/main/frmMainUnit.h"
#include "client/session/SessionInfo.h"
#include "client/ui/FetchToEnd.h"
#include "widgets/DBGridEh.h"
#include "widgets/MessageBox.h"
#include "widgets/stDBTree.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace nv;
using namespace nv::test;

namespace {

const QStringList kGoverned = {
    QStringLiteral("mnuDataIn"),    QStringLiteral("mnuBase"),        QStringLiteral("mnuBm"),
    QStringLiteral("mnuYg"),        QStringLiteral("mnuUser"),        QStringLiteral("mnuSystemSet"),
    QStringLiteral("mnuAcount"),    QStringLiteral("mnuPopedom"),     QStringLiteral("mnuItem_New"),
    QStringLiteral("mnuItem_Edit"), QStringLiteral("mnuItem_Del"),    QStringLiteral("mnuItem_Jc"),
    QStringLiteral("mnuItem_Gh"),   QStringLiteral("mnuItem_Excel"),  QStringLiteral("mnuTjfx"),
    QStringLiteral("mnuItem_Find"), QStringLiteral("mnuItem_Filter"),
};

/// Tool buttons that mirror a governed menu entry.
const QList<QPair<QString, QString>> kMirrored = {
    {QStringLiteral("btnBase"), QStringLiteral("mnuBase")},
    {QStringLiteral("btnNew"), QStringLiteral("mnuItem_New")},
    {QStringLiteral("btnEdit"), QStringLiteral("mnuItem_Edit")},
    {QStringLiteral("btnDel"), QStringLiteral("mnuItem_Del")},
    {QStringLiteral("btnJieChu"), QStringLiteral("mnuItem_Jc")},
    {QStringLiteral("btnGh"), QStringLiteral("mnuItem_Gh")},
    {QStringLiteral("btnExcel"), QStringLiteral("mnuItem_Excel")},
};

void seed(Connection& c) {
    c.execute(QStringLiteral("delete from Pub_ItemType"));
    // Categories 1 and 2 have no ParentCode, so they become the two children of the tree root.
    // Category 11 has ParentCode 1, so it sits below the first one. The doubled quote stores a
    // single quote in the name, which the tree-click statement must quote again.
    c.execute(QStringLiteral("insert into Pub_ItemType (ItemType, TypeName, ParentCode) values "
                             "(1, '文书档案', null), (2, 'O''Brien档案', null), (11, '合同', 1)"));
    c.execute(QStringLiteral("delete from zc_Item"));
    // A003 comes before A001 here, so the ItemNO ordering of a tree click shows. The two rows both
    // numbered DUP, with no date, feed the refused delete in deleteAcceptedAndRefused.
    c.execute(QStringLiteral(
        "insert into zc_Item (ItemNO, ItemName, ItemType, DjDate) values "
        "('A003', '年度总结', '文书档案', '2026-01-05'), ('A001', '会议纪要', '文书档案', '2026-01-02'), "
        "('B001', '来函', 'O''Brien档案', '2026-02-01'), ('C001', '采购合同', '合同', '2026-03-01'), "
        "('DUP', '重复一', '合同', null), ('DUP', '重复二', '合同', null)"));
    c.execute(QStringLiteral("insert into AppUserGroup (gName) values ('无权组'), ('录入组')"));
    c.execute(QStringLiteral("insert into AppUser (ID, uCode, uName, gName, uPwdHash) values "
                             "(101, 'U1', '张三', '无权组', ''), (102, 'U2', '李四', '录入组', '')"));
    // Only mnuItem_New matches a governed name letter for letter. The other two differ in case,
    // which rights_data uses to show that the comparison is case-sensitive.
    c.execute(
        QStringLiteral("insert into Sys_GroupFuncRight (UserGroupNo, ObjectName) values "
                       "('录入组', 'mnuItem_New'), ('录入组', 'MNUITEM_EDIT'), ('录入组', 'mnuitem_del')"));
}

/// Answers every message box with `answer` and records it.
struct Boxes {
    // Every request passed to the hook, in call order; tests check its size and fields, and clear
    // it between steps.
    QList<MessageRequest> shown;
    // Returned for every box; tests switch it between calls to take each branch of a question.
    MessageResult answer = MessageResult::Yes;
    // The lambda captures this, so the hook appends to and reads the fields of the object that
    // built it.
    ScopedMessageHook hook{[this](const MessageRequest& request) {
        shown.append(request);
        return answer;
    }};
};

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rights_data();
    void rights();
    void titleAndStatusBar();
    void firstLoadAndTreeClicks();
    void titleClickSortsOnServer();
    void ctrlEndFetchesToTheLastRow();
    void editAndDeleteOnEmptyRegister();
    void deleteAcceptedAndRefused();
    void unavailableCommandSaysSo();
    void treePanelToggle();
    void exitQuestion();
    void rightsQueryFailsAtCreation();
    void refreshRebuildsTree();

private:
    // Calls Login for any user code other than SYS, compared ignoring case, so "sys" skips the
    // login. Then it fills the shared session and builds the window on it. The window writes
    // work-area values back into m_session, which titleAndStatusBar reads after construction.
    std::unique_ptr<TfrmMain> openMain(const QString& userCode, const QString& group);

    // One server serves the whole class and is made once in initTestCase. Each test gets a new
    // data module and a reset session in init, and cleanup drops the module.
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TData> m_data;
    SessionInfo m_session;
};

void TestMainWindow::initTestCase() {
    QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC"));
    m_server = std::make_unique<TestServer>(TestServerSetup{.seed = seed});
    // A server that failed to start stops the whole run and prints its error.
    QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
}

void TestMainWindow::init() {
    // Fails unless the server reports no open sessions, so the previous test's connections are
    // gone before a new one is made.
    QVERIFY(m_server->waitForNoSessions());
    m_data = std::make_unique<TData>();
    // Every test starts connected as SYS; openMain adds the Login call for other users.
    connectAsSys(m_data->cn, m_server->port(), QStringLiteral("T1"));
    // A fresh session, so values written by the previous test's window are not carried over.
    m_session = SessionInfo();
    m_session.AccountName = QStringLiteral("测试帐套");
}

void TestMainWindow::cleanup() {
    m_data.reset();
}

std::unique_ptr<TfrmMain> TestMainWindow::openMain(const QString& userCode, const QString& group) {
    if (userCode.toUpper() != QLatin1String("SYS"))
        m_data->cn.call(QStringLiteral("Login"), {userCode, QString()});
    m_session.UserCode = userCode;
    // The user name is the same for every user; titleAndStatusBar compares the operator panel
    // against it.
    m_session.UserName = QStringLiteral("张三");
    m_session.GroupName = group;
    return std::make_unique<TfrmMain>(*m_data, m_session);
}

void TestMainWindow::rights_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("enabled");

    // Each row gives the user, the group, and exactly the governed names that must come out
    // enabled; every other governed name must come out disabled.
    QTest::newRow("SYS holds every right") << "SYS"
                                           << "" << kGoverned;
    QTest::newRow("sys in lower case counts as SYS") << "sys"
                                                     << "" << kGoverned;
    QTest::newRow("group without rights") << "U1"
                                          << "无权组" << QStringList();
    // MNUITEM_EDIT and mnuitem_del differ only in letter case: they enable nothing.
    QTest::newRow("rights compared case-sensitively") << "U2"
                                                      << "录入组" << QStringList{"mnuItem_New"};
}

void TestMainWindow::rights() {
    QFETCH(QString, user);
    QFETCH(QString, group);
    QFETCH(QStringList, enabled);

    const auto main = openMain(user, group);
    // Each governed entry must exist, and the command check must agree with the row. The action
    // itself is compared only while it is visible.
    for (const QString& name : kGoverned) {
        QAction* entry = main->menuEntry(name);
        QVERIFY2(entry, qPrintable(name));
        QVERIFY2(main->commandEnabled(name) == enabled.contains(name), qPrintable(name));
        if (entry->isVisible())
            QVERIFY2(entry->isEnabled() == enabled.contains(name), qPrintable(name));
    }
    // Each mirrored button follows its twin's right. For 录入组, only btnNew is enabled of the seven.
    for (const auto& [button, twin] : kMirrored)
        QCOMPARE_EQ(main->toolButton(button)->isEnabled(), enabled.contains(twin));
    // Commands outside the rights are always there.
    for (const char* name : {"Password_mnu", "menuFile_Print", "menuExit", "menuWindow_ItemType",
                             "menuHelp_www", "menuHelp_About"})
        QVERIFY2(main->menuEntry(QString::fromLatin1(name))->isEnabled(), name);
    QVERIFY(main->btnPrint->isEnabled());
    QVERIFY(main->btnExit->isEnabled());
    // Hidden entries stay hidden whatever the rights.
    QVERIFY(main->menuEntry(QStringLiteral("mnuDataIn"))->isVisible()); // the Excel import exists now
    QVERIFY(main->menuEntry(QStringLiteral("mnuBase"))->isVisible());   // its window exists now
    QVERIFY(main->menuEntry(QStringLiteral("mnuYg"))->isVisible());     // the staff register exists now
    QVERIFY(main->menuEntry(QStringLiteral("mnuUser"))->isVisible());

    // The context menu copies the "档案管理" entries after the rights, without their enabled state.
    QStringList offered;
    // Separators are skipped, but every other context entry must be enabled and visible, even for
    // a group with no rights.
    for (QAction* action : main->PopGrid->actions()) {
        if (action->isSeparator())
            continue;
        QVERIFY(action->isEnabled());
        QVERIFY(action->isVisible());
        // Kept as objectName=text, so order, names and captions are checked in one comparison.
        offered << action->objectName() + QLatin1Char('=') + action->text();
    }
    QCOMPARE(offered,
             QStringList({"mnuItem_New1=增加", "mnuItem_Edit1=修改", "mnuItem_Del1=删除", "mnuItem_Jc1=借出",
                          "mnuItem_Gh1=归还", "menuItem_Overdue1=到期未还档案", "menuItem_History1=借阅记录",
                          "mnuItem_Find1=查找", "mnuItem_Filter1=过滤", "mnuItem_Excel1=数据导出"}));
    // Ten entries plus three separators make 13. Index 3 falls after the three entries New, Edit
    // and Del. Index 8 falls after seven entries and one separator, so it lies between History and
    // Find. The third separator's position is not checked.
    QCOMPARE(main->PopGrid->actions().size(), 13); // three separators at their places
    QVERIFY(main->PopGrid->actions().at(3)->isSeparator());
    QVERIFY(main->PopGrid->actions().at(8)->isSeparator());
}

void TestMainWindow::titleAndStatusBar() {
    const auto main = openMain(QStringLiteral("SYS"), QString());
    QCOMPARE(main->windowTitle(), QStringLiteral("Norvik文件档案管理系统 V1.0"));
    QCOMPARE(main->StatusPanels.at(0)->text(), QStringLiteral("帐套：测试帐套"));
    QCOMPARE(main->StatusPanels.at(1)->text(), QStringLiteral("操作员：张三"));
    // The date panel uses the yyyy-MM-dd form of today's date.
    QCOMPARE(main->StatusPanels.at(2)->text(),
             QStringLiteral("时间：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // Work-area values from the design size: client 1015 × 491.
    QCOMPARE(m_session.WorkHeight, 441);
    QCOMPARE(m_session.WorkWidth, 995);
    QCOMPARE(m_session.WorkTop, main->geometry().top() + 15);
}

void TestMainWindow::firstLoadAndTreeClicks() {
    const auto main = openMain(QStringLiteral("SYS"), QString());
    main->show();
    // ZC_Item is the register dataset the window fills. The first load sorts by category and then
    // number, and brings all six seeded rows.
    ClientDataSet& items = m_data->ZC_Item;
    QCOMPARE(items.commandText(), QStringLiteral("select * from zc_Item order by ItemType,ItemNO"));
    QCOMPARE(items.recordCount(), 6);

    // The tree: one root "全部", expanded, holding the categories without parent.
    TstDBTree* tree = main->stDBTree1;
    // Only the root is top level. Its two children are the categories without a parent; 合同 sits
    // one level further down.
    QCOMPARE(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    QCOMPARE(root, tree->RootNode());
    QCOMPARE(root->text(0), QStringLiteral("全部"));
    QVERIFY(root->isExpanded());
    QCOMPARE(root->childCount(), 2);

    tree->setCurrentItem(root);
    // stDBTree1Click is called directly and builds the statement from the current item. The root
    // adds no Where clause and orders by ItemNO only, so A001 comes first although A003 was
    // inserted before it. The spaces are compared exactly.
    main->stDBTree1Click();
    QCOMPARE(items.commandText(), QStringLiteral("select * from zc_Item   order by ItemNO"));
    QCOMPARE(items.recordCount(), 6);
    items.first();
    QCOMPARE(items.fieldByName(QStringLiteral("ItemNO")).asString(), QStringLiteral("A001"));

    QTreeWidgetItem* quoted = nullptr;
    QTreeWidgetItem* documents = nullptr;
    // The two root children are told apart by their text, since their order is not asserted here.
    for (int i = 0; i < root->childCount(); ++i) {
        if (root->child(i)->text(0).startsWith(QLatin1String("O'")))
            quoted = root->child(i);
        else
            documents = root->child(i);
    }
    QVERIFY(quoted && documents);
    tree->setCurrentItem(quoted);
    main->stDBTree1Click();
    // The quote in the category name is doubled inside the SQL literal; unquoted, the statement
    // would break off at O.
    QCOMPARE(items.commandText(),
             QStringLiteral("select * from zc_Item   Where ItemType= 'O''Brien档案' order by ItemNO"));
    QCOMPARE(items.recordCount(), 1);

    tree->setCurrentItem(documents);
    main->stDBTree1Click();
    // 文书档案 holds A003 and A001, and the ItemNO order puts A001 first.
    QCOMPARE(items.recordCount(), 2);
    items.first();
    QCOMPARE(items.fieldByName(QStringLiteral("ItemNO")).asString(), QStringLiteral("A001"));

    // A sub-category matches its own name only.
    QCOMPARE(documents->childCount(), 1);
    tree->setCurrentItem(documents->child(0));
    main->stDBTree1Click();
    // 合同 matches C001 and both DUP rows, 3 in all, and none of its parent's rows.
    QCOMPARE(items.recordCount(), 3);
}

namespace {

// Clicks 5 pixels right of the section's left edge, at half the header height, so the click lands
// inside that column's title.
void clickTitle(DBGridEh& grid, int column) {
    QHeaderView* header = grid.view()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
}

// Number of the row the dataset cursor is on.
QString currentNumber(ClientDataSet& items) {
    return items.fieldByName(QStringLiteral("ItemNO")).asString();
}

} // namespace

void TestMainWindow::titleClickSortsOnServer() {
    // Two rows a packet: the current item is found again beyond the first packet.
    m_data->ZC_Item.setPacketRecords(2);
    const auto main = openMain(QStringLiteral("SYS"), QString());
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    ClientDataSet& items = m_data->ZC_Item;
    DBGridEh& grid = *main->DBGridEhMain;
    QVERIFY(items.locate(QStringLiteral("ItemNO"), {QStringLiteral("A003")}));

    clickTitle(grid, 2); // 档案名称
    // The first click sorts the column's field ascending, with ItemNO as tiebreaker, by rerunning
    // the query on the server. The previous current row is located again by its number. The grid's
    // current row equals recNo − 1, because recNo counts from 1.
    QCOMPARE(items.commandText(), QStringLiteral("select * from zc_Item order by ItemName,ItemNO"));
    QCOMPARE(grid.sortMark(2), SortMark::Ascending);
    QCOMPARE(currentNumber(items), QStringLiteral("A003"));
    QCOMPARE(grid.view()->currentIndex().row(), items.recNo() - 1);
    QStringList names;
    // Walks every row; the order the server returns must match what std::sort gives with QString
    // comparison for these names.
    for (items.first(); !items.eof(); items.next())
        names.append(items.fieldByName(QStringLiteral("ItemName")).asString());
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(names, sorted);

    QVERIFY(items.locate(QStringLiteral("ItemNO"), {QStringLiteral("A001")}));
    // A second click on the same title reverses the order, and desc is applied to ItemNO as well
    // as to the field.
    clickTitle(grid, 2);
    QCOMPARE(items.commandText(), QStringLiteral("select * from zc_Item order by ItemName desc,ItemNO desc"));
    QCOMPARE(grid.sortMark(2), SortMark::Descending);
    QCOMPARE(currentNumber(items), QStringLiteral("A001"));

    clickTitle(grid, 3); // 档案日期: ascending again, the name loses its mark
    QCOMPARE(items.commandText(), QStringLiteral("select * from zc_Item order by DjDate,ItemNO"));
    QCOMPARE(grid.sortMark(2), SortMark::None);
    QCOMPARE(grid.sortMark(3), SortMark::Ascending);

    // The tree keeps its selection and takes the chosen order.
    main->stDBTree1->setCurrentItem(main->stDBTree1->RootNode());
    main->stDBTree1Click();
    // A tree click keeps the order chosen in the grid instead of ItemNO. The count is 2 because
    // only one packet has been fetched, not because the root filters rows.
    QCOMPARE(items.commandText(), QStringLiteral("select * from zc_Item   order by DjDate,ItemNO"));
    QCOMPARE(items.recordCount(), 2); // fetched as the grid needs: one packet
}

void TestMainWindow::ctrlEndFetchesToTheLastRow() {
    // Two rows a packet leave four rows unfetched. A zero delay lets the fetch progress window
    // appear at once.
    m_data->ZC_Item.setPacketRecords(2);
    setFetchProgressDelay(0);
    const auto main = openMain(QStringLiteral("SYS"), QString());
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    ClientDataSet& items = m_data->ZC_Item;
    QVERIFY(!items.allFetched());
    QTableView* view = main->DBGridEhMain->view();
    bool progressSeen = false;
    QTimer watch;
    // A zero-interval timer fires whenever the event loop runs during the fetch, catching the
    // progress window while it is shown. The window may already be closed when keyClick returns.
    QObject::connect(&watch, &QTimer::timeout, [&progressSeen] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("FetchProgress") && widget->isVisible())
                progressSeen = true;
    });
    watch.start(0);
    view->setFocus();
    // Ctrl+End fetches every remaining packet and moves to the last row: 6 rows, view row 5, recNo
    // 6.
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    // The delay goes back to 1000 before the checks, so a failing check does not leave it at zero
    // for later tests.
    setFetchProgressDelay(1000);
    QVERIFY(items.allFetched());
    QCOMPARE(items.recordCount(), 6);
    QCOMPARE(view->model()->rowCount(), 6);
    QCOMPARE(view->currentIndex().row(), 5);
    QCOMPARE(items.recNo(), 6);
    QVERIFY(progressSeen); // with no delay the progress window shows at once
}

void TestMainWindow::editAndDeleteOnEmptyRegister() {
    const auto main = openMain(QStringLiteral("SYS"), QString());
    // No row is numbered 'none', so the register is empty when both commands run.
    main->LoadRegister(QStringLiteral("select * from zc_Item where ItemNO = 'none'"));
    Boxes boxes;
    int dialogs = 0;
    QTimer watcher;
    // Counts and closes any modal window that appears while the commands run.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++dialogs;
            modal->close();
        }
    });
    watcher.start(20);
    // Both commands show their windows modally: a window they opened would have been counted and
    // closed by the watcher before the call returned.
    main->mnuItem_EditClick();
    main->mnuItem_DelClick();
    QCOMPARE(dialogs, 0);
    QVERIFY(boxes.shown.isEmpty());
    QCOMPARE(m_data->ZC_Item.changeCount(), 0);
}

void TestMainWindow::deleteAcceptedAndRefused() {
    const auto main = openMain(QStringLiteral("SYS"), QString());
    main->show();
    ClientDataSet& items = m_data->ZC_Item;
    Boxes boxes;

    // No: nothing happens.
    QVERIFY(items.locate(QStringLiteral("ItemNO"), {QStringLiteral("A003")}));
    // With No, one warning question is shown, and all six rows stay.
    boxes.answer = MessageResult::No;
    main->mnuItem_DelClick();
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].text, QStringLiteral("确认要删除所选择数据吗？"));
    QCOMPARE(boxes.shown[0].title, QStringLiteral("提示"));
    QCOMPARE(boxes.shown[0].icon, MessageIcon::Warning);
    QCOMPARE(boxes.shown[0].buttons, MessageButtons::YesNo);
    QCOMPARE(items.recordCount(), 6);

    // Yes: the row goes, on the server too.
    boxes.answer = MessageResult::Yes;
    // With Yes, the row leaves the dataset and the server no longer holds A003.
    main->mnuItem_DelClick();
    QCOMPARE(items.recordCount(), 5);
    QCOMPARE(m_server->openAccount()
                 ->queryValue(QStringLiteral("select count(*) from zc_Item where ItemNO='A003'"))
                 .toInt(),
             0);

    // Two rows share the number that locates them: the server refuses, and the row comes back.
    QVERIFY(items.locate(QStringLiteral("ItemNO"), {QStringLiteral("DUP")}));
    boxes.shown.clear();
    main->mnuItem_DelClick();
    QCOMPARE(items.recordCount(), 5);
    QCOMPARE(items.changeCount(), 0);
    QVERIFY(items.locate(QStringLiteral("ItemName"), {QStringLiteral("重复一")}));
    QCOMPARE(m_server->openAccount()
                 ->queryValue(QStringLiteral("select count(*) from zc_Item where ItemNO='DUP'"))
                 .toInt(),
             2);
}

void TestMainWindow::unavailableCommandSaysSo() {
    const auto main = openMain(QStringLiteral("SYS"), QString());
    Boxes boxes;
    // mnuUser is enabled for SYS, but its command is not available. Triggering it shows a single
    // box naming 用户管理 and 不可用.
    main->menuEntry(QStringLiteral("mnuUser"))->trigger();
    QCOMPARE(boxes.shown.size(), 1);
    QVERIFY(boxes.shown[0].text.contains(QStringLiteral("用户管理")));
    QVERIFY(boxes.shown[0].text.contains(QStringLiteral("不可用")));
}

void TestMainWindow::treePanelToggle() {
    const auto main = openMain(QStringLiteral("SYS"), QString());
    main->show();
    QAction* toggle = main->menuEntry(QStringLiteral("menuWindow_ItemType"));
    QVERIFY(toggle->isChecked());
    QVERIFY(main->PanelLeft->isVisible());
    // The entry's checked state and the left panel's visibility follow each other both ways. The
    // panel's close button hides it and clears the check as well.
    toggle->trigger();
    QVERIFY(!main->PanelLeft->isVisible());
    QVERIFY(!toggle->isChecked());
    toggle->trigger();
    QVERIFY(main->PanelLeft->isVisible());
    QVERIFY(toggle->isChecked());
    main->fcShapeBtnCloseTree->click();
    QVERIFY(!main->PanelLeft->isVisible());
    QVERIFY(!toggle->isChecked());
}

void TestMainWindow::exitQuestion() {
    const auto main = openMain(QStringLiteral("SYS"), QString());
    main->show();
    Boxes boxes;
    boxes.answer = MessageResult::No;
    // With No, close() returns false, and the window stays shown with its connection open after
    // one question box.
    QVERIFY(!main->close());
    QVERIFY(main->isVisible());
    QVERIFY(m_data->cn.connected());
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].text, QStringLiteral("确实要退出系统吗？"));
    QCOMPARE(boxes.shown[0].title, QStringLiteral("退出系统"));
    QCOMPARE(boxes.shown[0].icon, MessageIcon::Question);
    QCOMPARE(boxes.shown[0].buttons, MessageButtons::YesNo);
    // The register still answers: the connection is really open.
    main->LoadRegister(QStringLiteral("select * from zc_Item"));

    boxes.answer = MessageResult::Yes;
    // With Yes, the exit button closes the window and both connections, cn and CnBb.
    main->btnExit->click();
    QVERIFY(!main->isVisible());
    QVERIFY(!m_data->cn.connected());
    QVERIFY(!m_data->CnBb.connected());
}

void TestMainWindow::rightsQueryFailsAtCreation() {
    // With the connection closed, the rights query in the constructor fails.
    m_data->cn.close(); // every query of the creation now fails
    Boxes boxes;
    m_session.UserCode = QStringLiteral("U1");
    m_session.GroupName = QStringLiteral("无权组");
    TfrmMain main(*m_data, m_session);
    // The error in the standard error box; the remaining creation steps are skipped.
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].icon, MessageIcon::Error);
    QVERIFY(!boxes.shown[0].text.isEmpty());
    // After the failure, creation stops: no context entries, no title and an empty status panel.
    // Rights are never applied, so commands stay enabled as designed.
    QVERIFY(main.PopGrid->actions().isEmpty());
    QVERIFY(main.windowTitle() != QStringLiteral("Norvik文件档案管理系统 V1.0"));
    QVERIFY(main.StatusPanels.at(0)->text().isEmpty());
    // Commands keep their design state.
    QVERIFY(main.menuEntry(QStringLiteral("mnuItem_New"))->isEnabled());
    QVERIFY(main.btnNew->isEnabled());
}

void TestMainWindow::refreshRebuildsTree() {
    const auto main = openMain(QStringLiteral("SYS"), QString());
    main->show();
    QTreeWidgetItem* root = main->stDBTree1->RootNode();
    QCOMPARE(root->childCount(), 2);
    // Another user adds a category; the refresh button shows it.
    m_server->openAccount()->execute(QStringLiteral(
        "insert into Pub_ItemType (ItemType, TypeName, ParentCode) values (3, '声像档案', null)"));
    // The category is added through a separate server connection, so only the refresh button can
    // bring it into the tree. The root is read again afterwards rather than reusing the earlier
    // pointer.
    main->SpeedButtonRefreshTree->click();
    root = main->stDBTree1->RootNode();
    QVERIFY(root);
    QVERIFY(root->isExpanded());
    QCOMPARE(root->childCount(), 3);
    // Removes the added category again, so later tests on the same server see the seeded data.
    m_server->openAccount()->execute(QStringLiteral("delete from Pub_ItemType where ItemType = 3"));
}

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
