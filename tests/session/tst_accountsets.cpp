// The account-set chooser and manager with their create, rename and delete dialogs, against a real
// server: what the server holds afterwards, what the user was told, and which windows stayed open.

#include "ClientHome.h"
#include "DialogDriver.h"
#include "client/data/Dm.h"
#include "client/session/SessionInfo.h"
#include "client/session/windows/ConnectServer.h"
#include "client/session/windows/EditZTUnit.h"
#include "client/session/windows/NewZTUnit.h"
#include "client/session/windows/ZTLogin.h"
#include "client/session/windows/ZTManager.h"
#include "client/session/windows/ZTSysPassword.h"
#include "schema/AccountStore.h"
#include "widgets/DBEdit.h"
#include "widgets/DBGridEh.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace nv;
using namespace nv::test;

namespace {

/// Replaces an edit's text as a person would: select everything, then type (Chinese through the input
/// method).
void typeInto(QLineEdit* edit, const QString& text) {
    // Focus comes first so the key and input-method events reach this edit; selecting all and
    // pressing Delete clears the old text, so an empty text leaves the edit empty.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    commitText(edit, text);
}

/// The rows the grid shows: code and name.
QStringList gridRows(TZTListForm& form) {
    QStringList rows;
    // Joins columns 0 and 1 of each row; for example, code T1 with name 测试帐套 gives "T1/测试帐套".
    for (int row = 0; row < form.DBGrid1->rowCount(); ++row)
        rows.append(form.DBGrid1->cellText(row, 0) + QLatin1Char('/') + form.DBGrid1->cellText(row, 1));
    return rows;
}

void selectRow(TZTListForm& form, int row) {
    QTableView* view = form.DBGrid1->view();
    // Clicks the centre of the row's second cell in the viewport, so the selection goes through
    // the view's real mouse handling.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(row, 1)).center());
}

QString currentCode(TZTListForm& form) {
    // Reads the dataset's current record rather than the view, so it shows where the chooser's
    // cursor is.
    return form.cdsAccounts.fieldByName(QStringLiteral("AccountNo")).asString();
}

} // namespace

// For each test, init gives a fresh server, client settings folder, data module and session, and
// cleanup tears them down again.
class TestAccountSets : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void chooserLooksAndChooses();
    void chooserDoubleClickChooses();
    void chooserEnterMovesThenChooses();
    void enterOnCancelCancels();
    void chooserWithoutAccountSets();
    void chooserNotConnected();
    void createAccountSet();
    void createRefusals_data();
    void createRefusals();
    void createCancelled();
    void renameAccountSet();
    void renameRefusesEmptyName();
    void deleteAccountSet();
    void deleteNotConfirmed();
    void deleteWithWrongSysPassword();
    void deleteInUseSaysItOnce();
    void managerRefusesAccountSetInUse();
    void managerLooksAndCloses();

private:
    // Builds and shows a chooser over the shared data module and session; the caller owns it, so
    // it closes when the test returns.
    std::unique_ptr<TfrmZTLogin> openChooser();

    // Held by pointer so that init and cleanup can recreate each one per test, and
    // chooserNotConnected can drop the server early.
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<ClientHome> m_home;
    std::unique_ptr<TData> m_data;
    SessionInfo m_session;
};

void TestAccountSets::init() {
    // The server must exist before the client home, since pointAt writes the server's port into
    // SysConfig.ini.
    m_server = std::make_unique<TestServer>(TestServerSetup{.accounts = twoAccountSets()});
    QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    m_home = std::make_unique<ClientHome>();
    m_home->pointAt(*m_server);
    m_data = std::make_unique<TData>();
    m_session = SessionInfo();
}

void TestAccountSets::cleanup() {
    // Teardown runs opposite to setup: the data module goes before the server it may be connected
    // to, and the client home restores NV_CLIENT_HOME before the server stops.
    m_data.reset();
    m_home.reset();
    m_server.reset();
}

std::unique_ptr<TfrmZTLogin> TestAccountSets::openChooser() {
    auto chooser = std::make_unique<TfrmZTLogin>(*m_data, m_session);
    chooser->show();
    return chooser;
}

void TestAccountSets::chooserLooksAndChooses() {
    auto chooser = openChooser();
    QVERIFY(chooser->connected());
    QCOMPARE(chooser->windowTitle(), QStringLiteral("Norvik文件档案管理系统 V1.0"));
    QCOMPARE(chooser->DBGrid1->columnTitle(0), QStringLiteral("帐套编码"));
    QCOMPARE(chooser->DBGrid1->columnTitle(1), QStringLiteral("帐套名称"));
    // Exact pixel widths of both columns are checked too.
    QCOMPARE(chooser->DBGrid1->columnWidth(0), 159);
    QCOMPARE(chooser->DBGrid1->columnWidth(1), 166);
    QCOMPARE(gridRows(*chooser), (QStringList{"T1/测试帐套", "T2/第二帐套"}));
    QVERIFY(!chooser->btnManage->isVisible());
    QCOMPARE(chooser->MenuNew->text(), QStringLiteral("新建帐套..."));
    QCOMPARE(chooser->MenuDelete->text(), QStringLiteral("删除帐套...."));
    QCOMPARE(chooser->MenuModify->text(), QStringLiteral("修改帐套名称...."));
    QCOMPARE(chooser->btnOk->text(), QStringLiteral("确定(&O)"));
    QCOMPARE(chooser->btnCancel->text(), QStringLiteral("取消(&C)"));
    QCOMPARE(currentCode(*chooser), QStringLiteral("T1")); // the first row on show

    // Choosing row 1 and pressing OK must copy both the code and the name of that row into the
    // session.
    selectRow(*chooser, 1);
    click(*chooser, "btnOk");
    QCOMPARE(chooser->result(), int(QDialog::Accepted));
    QCOMPARE(m_session.AccountNo, QStringLiteral("T2"));
    QCOMPARE(m_session.AccountName, QStringLiteral("第二帐套"));
}

void TestAccountSets::chooserDoubleClickChooses() {
    auto chooser = openChooser();
    QTableView* view = chooser->DBGrid1->view();
    // A double click on the first row's code cell accepts the chooser at once, with no OK click.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {},
                       view->visualRect(view->model()->index(0, 0)).center());
    QCOMPARE(chooser->result(), int(QDialog::Accepted));
    QCOMPARE(m_session.AccountNo, QStringLiteral("T1"));
}

void TestAccountSets::chooserEnterMovesThenChooses() {
    auto chooser = openChooser();
    chooser->activateWindow();
    // The window must really be active, or the key presses below would not follow the focus and
    // default-button handling.
    QVERIFY(QTest::qWaitForWindowActive(chooser.get()));
    selectRow(*chooser, 1);
    QTableView* view = chooser->DBGrid1->view();
    // Clicking the grid leaves focus in its view, while OK stays the default button.
    QCOMPARE(QApplication::focusWidget(), view);
    QVERIFY(chooser->btnOk->isDefault());
    QVERIFY(!chooser->btnCancel->isDefault());
    QTest::keyClick(view, Qt::Key_Return);
    QVERIFY(chooser->isVisible()); // Enter in the grid neither chooses nor cancels
    QCOMPARE(chooser->result(), 0);
    // Instead, Enter moves focus to OK, so a second Enter there accepts.
    QCOMPARE(QApplication::focusWidget(), chooser->btnOk);
    QCOMPARE(currentCode(*chooser), QStringLiteral("T2")); // and leaves the row where it was
    QTest::keyClick(chooser->btnOk, Qt::Key_Return);
    QCOMPARE(chooser->result(), int(QDialog::Accepted));
    QCOMPARE(m_session.AccountNo, QStringLiteral("T2"));
}

void TestAccountSets::enterOnCancelCancels() {
    // A small dialog's Cancel with the focus takes Enter itself; it does not pass it to OK.
    TfrmZTSysPassword ask(QStringLiteral("测试帐套"));
    ask.show();
    ask.activateWindow();
    // Waits for activation so that Return goes to the focused Cancel button.
    QVERIFY(QTest::qWaitForWindowActive(&ask));
    ask.btnCancel->setFocus();
    QTest::keyClick(ask.btnCancel, Qt::Key_Return);
    QCOMPARE(ask.result(), int(QDialog::Rejected));
    QVERIFY(!ask.isVisible());
}

void TestAccountSets::chooserWithoutAccountSets() {
    // Both account sets are removed straight from the store before the chooser opens, so it loads
    // an empty list.
    AccountStore store(m_server->dataDir(), m_server->context().settings.engine);
    store.remove(QStringLiteral("T1"));
    store.remove(QStringLiteral("T2"));
    // A stale code set beforehand shows that OK with no rows clears the session's code and name
    // rather than keeping the old ones.
    m_session.AccountNo = QStringLiteral("old");
    auto chooser = openChooser();
    QCOMPARE(gridRows(*chooser), QStringList{});
    click(*chooser, "btnOk");
    QCOMPARE(chooser->result(), int(QDialog::Accepted));
    QCOMPARE(m_session.AccountNo, QString());
    QCOMPARE(m_session.AccountName, QString());
}

void TestAccountSets::chooserNotConnected() {
    m_server.reset(); // nothing listens any more
    // The recorder is created before the chooser, because the checks right after construction
    // expect the message to have been shown already, without the chooser being shown.
    MessageRecorder messages;
    TfrmZTLogin chooser(*m_data, m_session);
    QVERIFY(!chooser.connected());
    QVERIFY(!chooser.btnOk->isEnabled());
    QCOMPARE(messages.texts(), QStringList{QStringLiteral(
                                   "找不到服务器，请检查本软件包安装目录下面的SysConfig.ini配置文件！")});
}

void TestAccountSets::createAccountSet() {
    auto chooser = openChooser();
    // The driver must exist before trigger: the test checks done() right after trigger returns, so
    // the dialog is handled by the driver's polling while the trigger is still running.
    DialogDriver driver;
    driver.expect(QStringLiteral("NewZTFrm"), [](QDialog& dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("新建帐套"));
        // The code is typed key by key, while the Chinese names go through typeInto's input-method
        // commit.
        QTest::keyClicks(child<DBEdit>(dialog, "dbNo"), QStringLiteral("Zt3"));
        typeInto(child<DBEdit>(dialog, "dbName"), QStringLiteral("新帐套"));
        typeInto(child<DBEdit>(dialog, "dbCompany"), QStringLiteral("某某公司"));
        QTest::keyClick(child<DBEdit>(dialog, "dbCompany"), Qt::Key_Return); // the default button "创建"
    });
    // Created before trigger, so any message box shown during creation would be recorded; none is
    // expected.
    MessageRecorder messages;
    chooser->MenuNew->trigger();
    QVERIFY(driver.done());
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(m_server->accounts().value(QStringLiteral("Zt3")), QStringLiteral("新帐套"));
    // The new set gets its own folder, named after its code, holding a database file.
    QVERIFY(QFileInfo(QDir(m_server->dataDir()).filePath(QStringLiteral("Zt3/NvData.mdb"))).isFile());
    QCOMPARE(gridRows(*chooser), (QStringList{"T1/测试帐套", "T2/第二帐套", "Zt3/新帐套"}));
    // The chooser moves to the new row and holds no unsent changes afterwards.
    QCOMPARE(currentCode(*chooser), QStringLiteral("Zt3"));
    QCOMPARE(chooser->cdsAccounts.changeCount(), 0);

    // The company name and the company code reached the server's row.
    auto db = openDatabase(QDir(m_server->dataDir()).filePath(QStringLiteral("NvSys.mdb")),
                           m_server->context().settings.engine);
    // Both columns are read from the system database directly, not through the client.
    auto row = db->prepareNative(
        QStringLiteral("select CompanyName, CompanyCode from Act_NVSys where AccountNo = 'Zt3'"));
    QVERIFY(row->step());
    QCOMPARE(row->value(0).toString(), QStringLiteral("某某公司"));
    QCOMPARE(row->value(1).toString(), QStringLiteral("BC50A50F-C431-43F1-8E11-23AAE640437E"));
}

void TestAccountSets::createRefusals_data() {
    // Each row gives a code, a name and the one message expected; every case must leave the
    // server, the folders and the grid unchanged.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty code") << ""
                                << "名称"
                                << "帐套代码不能为空";
    QTest::newRow("empty name") << "Z9"
                                << ""
                                << "帐套名称不能为空";
    QTest::newRow("code with a blank") << "a b"
                                       << "名称"
                                       << "帐套代码只能由英文字母或数字组成，最长50个字符！";
    QTest::newRow("code leaving the folder") << "../x"
                                             << "名称"
                                             << "帐套代码只能由英文字母或数字组成，最长50个字符！";
    // Lower-case t2 clashes with the existing T2, and the message quotes the stored code T2.
    QTest::newRow("existing code, other case") << "t2"
                                               << "名称"
                                               << "帐套代码“T2”已存在，请换一个帐套代码！";
}

void TestAccountSets::createRefusals() {
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    auto chooser = openChooser();
    // The folder list is taken before the attempt, to show afterwards that no folder was created.
    const QStringList folders = QDir(m_server->dataDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    MessageRecorder messages;
    bool stayedOpen = false;
    DialogDriver driver;
    // Captures by reference: the action reads code and name and sets stayedOpen, all before
    // trigger returns.
    driver.expect(QStringLiteral("NewZTFrm"), [&](QDialog& dialog) {
        QTest::keyClicks(child<DBEdit>(dialog, "dbNo"), code);
        typeInto(child<DBEdit>(dialog, "dbName"), name);
        click(dialog, "RzBitBtn1");
        // Clicking RzBitBtn1 with bad input must leave the dialog visible; RzBitBtn2 then closes
        // it so that trigger can return.
        stayedOpen = dialog.isVisible();
        click(dialog, "RzBitBtn2");
    });
    chooser->MenuNew->trigger();
    QVERIFY(driver.done());
    QVERIFY(stayedOpen);
    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(m_server->accounts().size(), 2);
    QCOMPARE(QDir(m_server->dataDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), folders);
    QCOMPARE(gridRows(*chooser), (QStringList{"T1/测试帐套", "T2/第二帐套"}));
}

void TestAccountSets::createCancelled() {
    auto chooser = openChooser();
    DialogDriver driver;
    driver.expect(QStringLiteral("NewZTFrm"), [](QDialog& dialog) {
        QTest::keyClicks(child<DBEdit>(dialog, "dbNo"), QStringLiteral("Z5"));
        // Escape closes the dialog after a code was typed; nothing may reach the server, the
        // folders or the chooser's dataset.
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    chooser->MenuNew->trigger();
    QVERIFY(driver.done());
    QCOMPARE(m_server->accounts().size(), 2);
    QVERIFY(!QFileInfo::exists(QDir(m_server->dataDir()).filePath(QStringLiteral("Z5"))));
    QCOMPARE(chooser->cdsAccounts.changeCount(), 0);
    QCOMPARE(gridRows(*chooser), (QStringList{"T1/测试帐套", "T2/第二帐套"}));
}

void TestAccountSets::renameAccountSet() {
    auto chooser = openChooser();
    // Row 1 (T2) is selected so the rename dialog opens on its name, which the action checks
    // first.
    selectRow(*chooser, 1);
    DialogDriver driver;
    driver.expect(QStringLiteral("EditZTFrm"), [](QDialog& dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("修改帐套"));
        QCOMPARE(child<DBEdit>(dialog, "dbName")->text(), QStringLiteral("第二帐套"));
        typeInto(child<DBEdit>(dialog, "dbName"), QStringLiteral("改名帐套"));
        click(dialog, "RzBitBtn1");
    });
    chooser->MenuModify->trigger();
    QVERIFY(driver.done());
    QCOMPARE(m_server->accounts().value(QStringLiteral("T2")), QStringLiteral("改名帐套"));
    QCOMPARE(gridRows(*chooser), (QStringList{"T1/测试帐套", "T2/改名帐套"}));
    // The dataset holds no pending changes afterwards, and the cursor stays on T2.
    QCOMPARE(chooser->cdsAccounts.changeCount(), 0);
    QCOMPARE(currentCode(*chooser), QStringLiteral("T2"));
}

void TestAccountSets::renameRefusesEmptyName() {
    auto chooser = openChooser();
    MessageRecorder messages;
    bool stayedOpen = false;
    DialogDriver driver;
    driver.expect(QStringLiteral("EditZTFrm"), [&](QDialog& dialog) {
        // The name is cleared with an empty typeInto, and clicking RzBitBtn1 must then be refused
        // with a message.
        typeInto(child<DBEdit>(dialog, "dbName"), QString());
        click(dialog, "RzBitBtn1");
        stayedOpen = dialog.isVisible();
        click(dialog, "RzBitBtn2");
    });
    chooser->MenuModify->trigger();
    QVERIFY(stayedOpen);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("帐套名称不能为空")});
    // T1, the current row, keeps its name.
    QCOMPARE(m_server->accounts().value(QStringLiteral("T1")), QStringLiteral("测试帐套"));
    QCOMPARE(gridRows(*chooser), (QStringList{"T1/测试帐套", "T2/第二帐套"}));
}

void TestAccountSets::deleteAccountSet() {
    auto chooser = openChooser();
    selectRow(*chooser, 1);
    MessageRecorder messages; // answers the confirmation with OK
    DialogDriver driver;
    // OK is clicked with the password edit left as it is.
    driver.expect(QStringLiteral("frmZTSysPassword"), [](QDialog& dialog) { click(dialog, "btnOk"); });
    chooser->MenuDelete->trigger();
    QVERIFY(driver.done());
    // Exactly one message, the confirmation, with its title and OK/Cancel buttons; the recorder's
    // default answer lets the delete go on.
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("真的要删除<第二帐套>帐套吗？")});
    QCOMPARE(messages.shown.constFirst().title, QStringLiteral("提醒"));
    QCOMPARE(messages.shown.constFirst().buttons, MessageButtons::OkCancel);
    QCOMPARE(m_server->accounts().keys(), QStringList{QStringLiteral("T1")});
    // The whole T2 folder is removed, not only its database.
    QVERIFY(!QFileInfo::exists(QDir(m_server->dataDir()).filePath(QStringLiteral("T2"))));
    QCOMPARE(gridRows(*chooser), QStringList{QStringLiteral("T1/测试帐套")});
}

void TestAccountSets::deleteNotConfirmed() {
    auto chooser = openChooser();
    MessageRecorder messages;
    // Cancel on the confirmation must stop the delete before any password dialog appears.
    messages.answer = [](const MessageRequest&) { return MessageResult::Cancel; };
    DialogDriver driver; // no password is asked for
    chooser->MenuDelete->trigger();
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("真的要删除<测试帐套>帐套吗？")});
    // Nothing is expected, so any modal window would have been recorded here and rejected; an
    // empty list means none appeared.
    QCOMPARE(driver.seen(), QStringList{});
    QCOMPARE(m_server->accounts().size(), 2);
}

void TestAccountSets::deleteWithWrongSysPassword() {
    // The SYS user of T2 gets a password directly in its database; typing it with a different
    // first letter must be refused.
    m_server->setPassword(QStringLiteral("T2"), QStringLiteral("SYS"), QStringLiteral("geheim"));
    auto chooser = openChooser();
    selectRow(*chooser, 1);
    MessageRecorder messages;
    DialogDriver driver;
    driver.expect(QStringLiteral("frmZTSysPassword"), [](QDialog& dialog) {
        QTest::keyClicks(child<QLineEdit>(dialog, "edtPassword"), QStringLiteral("Geheim"));
        click(dialog, "btnOk");
    });
    chooser->MenuDelete->trigger();
    QVERIFY(driver.done());
    // The confirmation comes first, then the error, which is checked only by its start.
    QCOMPARE(messages.texts().size(), 2);
    QVERIFY2(messages.texts().at(1).startsWith(QStringLiteral("删除帐套出错！\n帐套的SYS用户密码错误")),
             qPrintable(messages.texts().at(1)));
    QCOMPARE(m_server->accounts().size(), 2);
    // T2's database file survives the refused delete.
    QVERIFY(QFileInfo::exists(QDir(m_server->dataDir()).filePath(QStringLiteral("T2/NvData.mdb"))));
    QCOMPARE(gridRows(*chooser), (QStringList{"T1/测试帐套", "T2/第二帐套"}));
}

void TestAccountSets::deleteInUseSaysItOnce() {
    // Another client has T2 chosen.
    TData other;
    // A second data module connects and chooses T2, so the server sees T2 in use; ConnectAct
    // returning 0 is taken as success.
    QVERIFY(ConnectServer(&other.cn));
    QCOMPARE(
        other.cn.call(QStringLiteral("ConnectAct"), {QString(), QStringLiteral("T2"), QString(), QString()})
            .toInt(),
        0);
    auto chooser = openChooser();
    selectRow(*chooser, 1);
    MessageRecorder messages;
    DialogDriver driver;
    driver.expect(QStringLiteral("frmZTSysPassword"), [](QDialog& dialog) { click(dialog, "btnOk"); });
    chooser->MenuDelete->trigger();
    QVERIFY(driver.done());
    QCOMPARE(messages.texts().size(), 2);
    // The in-use error appears once, as the second of exactly two messages after the confirmation.
    QCOMPARE(messages.texts().at(1), QStringLiteral("删除帐套出错，帐套正在使用！"));
    QCOMPARE(m_server->accounts().size(), 2);
}

void TestAccountSets::managerRefusesAccountSetInUse() {
    // As the main window has it: connected, account set T1 chosen and logged in.
    QVERIFY(ConnectServer(&m_data->cn));
    m_session.AccountNo = QStringLiteral("T1");
    QCOMPARE(
        m_data->cn.call(QStringLiteral("ConnectAct"), {QString(), m_session.AccountNo, QString(), QString()})
            .toInt(),
        0);
    m_data->cn.call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});

    TfrmZTManager manager(*m_data, m_session);
    manager.show();
    MessageRecorder messages;
    DialogDriver driver;
    manager.MenuDelete->trigger(); // T1, the first row
    // The in-use refusal comes before any confirmation, titled 错误, and no password dialog opens.
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("删除帐套出错，帐套正在使用！")});
    QCOMPARE(messages.shown.constFirst().title, QStringLiteral("错误"));
    QCOMPARE(driver.seen(), QStringList{});
    QCOMPARE(m_server->accounts().size(), 2);

    // Another account set can go.
    messages.shown.clear();
    driver.expect(QStringLiteral("frmZTSysPassword"), [](QDialog& dialog) { click(dialog, "btnOk"); });
    // Selecting after expect is fine, since the password dialog only opens when MenuDelete fires.
    selectRow(manager, 1);
    manager.MenuDelete->trigger();
    QVERIFY(driver.done());
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("真的要删除<第二帐套>帐套吗？")});
    QCOMPARE(m_server->accounts().keys(), QStringList{QStringLiteral("T1")});
}

void TestAccountSets::managerLooksAndCloses() {
    // The manager opens while connected, but with no account set chosen.
    QVERIFY(ConnectServer(&m_data->cn));
    TfrmZTManager manager(*m_data, m_session);
    manager.show();
    QCOMPARE(manager.windowTitle(), QStringLiteral("帐套管理"));
    QCOMPARE(manager.btnOk->text(), QStringLiteral("关闭(&O)"));
    QVERIFY(manager.btnManage->isVisible());
    QCOMPARE(manager.btnManage->text(), QStringLiteral("帐套管理"));
    QCOMPARE(manager.btnManage->menu(), manager.PopupMenu1);
    QCOMPARE(gridRows(manager), (QStringList{"T1/测试帐套", "T2/第二帐套"}));
    // A double click chooses nothing here.
    QTableView* view = manager.DBGrid1->view();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {},
                       view->visualRect(view->model()->index(1, 0)).center());
    // The double click leaves the window open, and at the end the session's code is still empty.
    QVERIFY(manager.isVisible());
    click(manager, "btnOk");
    // btnOk closes the manager without choosing an account set.
    QVERIFY(!manager.isVisible());
    QCOMPARE(m_session.AccountNo, QString());
}

// QTEST_MAIN creates the application object the widgets need, then runs each private slot as a
// test, with init and cleanup around each one.
QTEST_MAIN(TestAccountSets)
#include "tst_accountsets.moc"
