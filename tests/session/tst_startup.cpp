// The start-up: the server-address dialog and SysConfig.ini, ConnectServer and its two messages, the
// splash and About window, and StartApplication from the first window to the login, against a real
// server in the test process.

#include "ClientHome.h"
#include "DialogDriver.h"
#include "client/app/StartApplication.h"
#include "client/data/ClientError.h"
#include "client/data/Dm.h"
#include "client/data/SystemInfo.h"
#include "client/session/SessionInfo.h"
#include "client/session/SysConfig.h"
#include "client/session/windows/ConnectServer.h"
#include "client/session/windows/SeverAdressUnit.h"
#include "client/session/windows/Start.h"
#include "client/ui/HomePage.h"
#include "widgets/DBGridEh.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTcpServer>
#include <QTest>
#include <QUrl>

using namespace nv;
using namespace nv::test;

namespace {

// The two texts ConnectServer is expected to show: kNotFound when no server can be reached at the
// configured host and port, and kRefused when the server answers the connection with a refusal.
const QString kNotFound = QStringLiteral("找不到服务器，请检查本软件包安装目录下面的SysConfig.ini配置文件！");
const QString kRefused = QStringLiteral("连接服务器错误！");

// Returns the whole file as UTF-8, or the marker <missing> when it cannot be opened, so a
// comparison with expected contents fails visibly.
QString readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(file.readAll());
}

/// A loopback port on which nothing listens (taken from a listener that is then closed).
quint16 closedPort() {
    // Listening on port 0 lets the system choose a free port; once the listener is closed that
    // port is returned with nothing behind it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

/// Top-level windows still on the screen.
QStringList visibleWindows() {
    // Only visible top-level widgets are counted, so a window that was hidden but still exists
    // does not count; the entries are object names, which are empty for widgets that never set
    // one.
    QStringList names;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            names.append(widget->objectName());
    return names;
}

// Both helpers press a button by its object name and have the form of a DialogDriver handler, so
// they can be passed directly to expect.
void accept(QDialog& dialog) {
    click(dialog, "btnOk");
}
void cancel(QDialog& dialog) {
    click(dialog, "btnCancel");
}

} // namespace

// The two servers and the hook live for the whole test case: m_server serves the two account sets,
// m_refusing has the same data but refuses every connection, and m_noBrowser installs a hook that
// takes a text and does nothing.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void addressFirstRun();
    void addressReadsHostLine_data();
    void addressReadsHostLine();
    void addressStoresTrimmedHost();
    void addressEnterMovesToOk();
    void addressHostAndPort_data();
    void addressHostAndPort();
    void addressRefusesBadPort();
    void noBrowserNamesTheManual_data();
    void noBrowserNamesTheManual();
    void connectServer_data();
    void connectServer();
    void connectServerWritesComputerName();
    void splashIgnoresClicksAboutBoxCloses();
    void startUpEnds_data();
    void startUpEnds();
    void startUpLogsIn();
    void startUpEndsAfterFifthFailure();

private:
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TestServer> m_refusing;
    std::unique_ptr<ScopedHomePageHook> m_noBrowser;
};

// Both servers are started once and checked with isValid before any test uses their ports; a
// failed start ends the test case with that server's error text.
void TestStartup::initTestCase() {
    m_server = std::make_unique<TestServer>(TestServerSetup{.accounts = twoAccountSets()});
    QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    ListenerSettings full;
    full.maxConnections = 0; // answers every connection with a refusal
    m_refusing =
        std::make_unique<TestServer>(TestServerSetup{.accounts = twoAccountSets(), .listener = full});
    QVERIFY2(m_refusing->isValid(), qPrintable(m_refusing->error()));
    m_noBrowser = std::make_unique<ScopedHomePageHook>([](const QString&) {});
}

// Released in the reverse order of creation: the hook first, then the refusing server, then the
// main one.
void TestStartup::cleanupTestCase() {
    m_noBrowser.reset();
    m_refusing.reset();
    m_server.reset();
}

void TestStartup::addressFirstRun() {
    ClientHome home;
    const QString path = home.filePath(QStringLiteral("SysConfig.ini"));
    QVERIFY(!QFile::exists(path));
    SessionInfo session;
    TFrmSeverAdress dialog(session);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("服务器名称或IP地址"));
    QCOMPARE(dialog.size(), QSize(256, 168));
    QCOMPARE(dialog.btnOk->text(), QStringLiteral("确定(&O)"));
    QCOMPARE(dialog.btnCancel->text(), QStringLiteral("取消(&C)"));
    dialog.show();
    // Written on show, before anything is confirmed.
    QCOMPARE(readFile(path), QStringLiteral("[hostname]\nhostname=127.0.0.1\nPort=211\n"));
    QCOMPARE(dialog.EditSeverAddress->text(), QStringLiteral("127.0.0.1"));
    cancel(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(QFile::exists(path));
    QCOMPARE(session.ServerHost, QString());
}

// The same host-line rules as readServerHost, checked through what the dialog shows: any section,
// any case, the first line winning, blanks trimmed, and an empty edit when there is no line.
void TestStartup::addressReadsHostLine_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("host");
    QTest::newRow("capitals in another section")
        << QStringList{"[Server]", "HOSTNAME=files.example"} << "files.example";
    QTest::newRow("before any section")
        << QStringList{"HostName=early", "[hostname]", "hostname=late"} << "early";
    QTest::newRow("blanks trimmed") << QStringList{"[hostname]", "  hostname =  10.0.0.9  "} << "10.0.0.9";
    QTest::newRow("no host line") << QStringList{"[other]", "x=1"} << "";
}

void TestStartup::addressReadsHostLine() {
    QFETCH(QStringList, lines);
    QFETCH(QString, host);
    ClientHome home;
    home.writeSysConfig(lines);
    SessionInfo session;
    TFrmSeverAdress dialog(session);
    dialog.show();
    QCOMPARE(dialog.EditSeverAddress->text(), host);
}

// Typing a host with blanks and confirming is expected to store it trimmed in the session and to
// rewrite the file; Port 2110 becomes 211 because the typed text had no port, so the default is
// written.
void TestStartup::addressStoresTrimmedHost() {
    ClientHome home;
    home.writeSysConfig({"[hostname]", "hostname=old", "Port=2110"});
    SessionInfo session;
    TFrmSeverAdress dialog(session);
    dialog.show();
    dialog.EditSeverAddress->clear();
    QTest::keyClicks(dialog.EditSeverAddress, QStringLiteral("  new.example  "));
    accept(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(session.ServerHost, QStringLiteral("new.example"));
    QCOMPARE(readFile(home.filePath(QStringLiteral("SysConfig.ini"))),
             QStringLiteral("[hostname]\nhostname=new.example\nPort=211\n"));
}

// Text with a port, once v4 and once bracketed v6. The file is expected to receive the bare host
// and the typed port, and a second dialog on the same folder is expected to rebuild the typed text
// from the file, brackets included.
void TestStartup::addressHostAndPort_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("portLine");
    QTest::newRow("v4") << "127.0.0.1:2191"
                        << "127.0.0.1"
                        << "Port=2191";
    QTest::newRow("v6") << "[::1]:2192"
                        << "::1"
                        << "Port=2192";
}

void TestStartup::addressHostAndPort() {
    QFETCH(QString, typed);
    QFETCH(QString, host);
    QFETCH(QString, portLine);
    ClientHome home;
    home.writeSysConfig({"[hostname]", "hostname=old"});
    SessionInfo session;
    TFrmSeverAdress dialog(session);
    dialog.show();
    dialog.EditSeverAddress->clear();
    QTest::keyClicks(dialog.EditSeverAddress, typed);
    accept(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(session.ServerHost, host);
    const QString path = home.filePath(QStringLiteral("SysConfig.ini"));
    QCOMPARE(readFile(path), QStringLiteral("[hostname]\nhostname=%1\n%2\n").arg(host, portLine));

    // Shown again as typed.
    TFrmSeverAdress again(session);
    again.show();
    QCOMPARE(again.EditSeverAddress->text(), typed);
}

// The edit is expected to show host:port when the file holds a port other than the default, as
// old:2110. A port outside 1 to 65535 must raise exactly one message naming that range, keep the
// dialog open with the text as typed, and leave the file unchanged.
void TestStartup::addressRefusesBadPort() {
    ClientHome home;
    home.writeSysConfig({"[hostname]", "hostname=old", "Port=2110"});
    SessionInfo session;
    TFrmSeverAdress dialog(session);
    dialog.show();
    QCOMPARE(dialog.EditSeverAddress->text(), QStringLiteral("old:2110"));
    dialog.EditSeverAddress->clear();
    QTest::keyClicks(dialog.EditSeverAddress, QStringLiteral("srv:99999"));
    MessageRecorder messages;
    click(dialog, "btnOk");
    QCOMPARE(messages.texts().size(), 1);
    QVERIFY(messages.texts().first().contains(QStringLiteral("1到65535")));
    QVERIFY(dialog.isVisible()); // the text stays for correcting
    QCOMPARE(dialog.EditSeverAddress->text(), QStringLiteral("srv:99999"));
    QCOMPARE(readFile(home.filePath(QStringLiteral("SysConfig.ini"))),
             QStringLiteral("[hostname]\nhostname=old\nPort=2110\n"));
}

// The dialog is expected to open with focus on OK; Return in the edit only moves the focus back to
// OK, and a second Return on OK accepts and hides the dialog. The wait for an active window comes
// first because the focus check is only meaningful once the dialog is the active window.
void TestStartup::addressEnterMovesToOk() {
    ClientHome home;
    SessionInfo session;
    TFrmSeverAdress dialog(session);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(QApplication::focusWidget(), dialog.btnOk); // the focus starts on OK
    dialog.EditSeverAddress->setFocus();
    QTest::keyClick(dialog.EditSeverAddress, Qt::Key_Return);
    QVERIFY(dialog.isVisible()); // Enter in the edit does not confirm
    QCOMPARE(QApplication::focusWidget(), dialog.btnOk);
    QTest::keyClick(dialog.btnOk, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
}

// Each row gives the address passed to noBrowserMessage and how the message's last line must name
// it: a file URL is expected as a local path with native separators, a web address unchanged.
void TestStartup::noBrowserNamesTheManual_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("named");
    QTest::newRow("local manual")
        << QUrl::fromLocalFile(QStringLiteral("/opt/norvik/manual/index.html")).toString()
        << QDir::toNativeSeparators(QStringLiteral("/opt/norvik/manual/index.html"));
    QTest::newRow("web address") << "https://norvik.example/manual"
                                 << "https://norvik.example/manual";
}

void TestStartup::noBrowserNamesTheManual() {
    QFETCH(QString, address);
    QFETCH(QString, named);
    const QString text = noBrowserMessage(address);
    QVERIFY2(text.endsWith(QLatin1Char('\n') + named), qPrintable(text));
    QVERIFY(text.startsWith(QStringLiteral("没有找到可以打开主页的浏览器")));
}

// The unknown-host and empty-host rows use the working server's port, so only the host causes the
// failure and the message must still be kNotFound.
void TestStartup::connectServer_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("which"); // 0: the server, 1: the refusing server, 2: a closed port
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("message");
    QTest::newRow("server") << "127.0.0.1" << 0 << true << "";
    QTest::newRow("server refuses the connection") << "127.0.0.1" << 1 << false << kRefused;
    QTest::newRow("nothing listens") << "127.0.0.1" << 2 << false << kNotFound;
    QTest::newRow("unknown host") << "no-such-host.invalid" << 0 << false << kNotFound;
    QTest::newRow("empty host") << "" << 0 << false << kNotFound;
}

// ConnectServer is expected to take host and port from SysConfig.ini, to leave both set on the
// connection even when connecting fails, and to show at most one message, without an icon. A call
// with a null connection must return false.
void TestStartup::connectServer() {
    QFETCH(QString, host);
    QFETCH(int, which);
    QFETCH(bool, connected);
    QFETCH(QString, message);
    const quint16 port = which == 0 ? m_server->port() : which == 1 ? m_refusing->port() : closedPort();
    ClientHome home;
    home.writeSysConfig({"[hostname]", "hostname=" + host, QStringLiteral("Port=%1").arg(port)});
    MessageRecorder messages;
    TData data;
    QCOMPARE(ConnectServer(&data.cn, nullptr), connected);
    QCOMPARE(data.cn.connected(), connected);
    QCOMPARE(data.cn.host(), host);
    QCOMPARE(data.cn.port(), port);
    QCOMPARE(messages.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    if (!message.isEmpty())
        QCOMPARE(messages.shown.constFirst().icon, MessageIcon::None);
    QVERIFY(!ConnectServer(nullptr, nullptr));
}

// With no SysConfig.ini in the fresh folder, ConnectServer is expected to write the computer's
// name as the host and use it with the default port 211. setTimeout limits how long the attempt
// can hold the test, and the result of ConnectServer is not checked because it depends on the
// machine.
void TestStartup::connectServerWritesComputerName() {
    ClientHome home;
    MessageRecorder messages; // whatever the computer's name leads to, no box may block the test
    TData data;
    data.cn.remote().setTimeout(2000);
    ConnectServer(&data.cn, nullptr);
    const QString path = home.filePath(QStringLiteral("SysConfig.ini"));
    QCOMPARE(readServerHost(path), GetComputerName());
    QCOMPARE(data.cn.host(), GetComputerName());
    QCOMPARE(data.cn.port(), quint16(211));
}

// The splash is expected to be a frameless 400 by 300 window that stays open after left and right
// clicks. ShowAboutBox is expected to show a modal dialog named frmStart that closes on a right
// click; the driver makes that click when the dialog appears.
void TestStartup::splashIgnoresClicksAboutBoxCloses() {
    TfrmStart splash;
    QCOMPARE(splash.size(), QSize(400, 300));
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(!splash.CloseOnClick());
    splash.show();
    QTest::mouseClick(&splash, Qt::LeftButton, {}, QPoint(200, 150));
    QTest::mouseClick(&splash, Qt::RightButton, {}, QPoint(200, 150));
    QVERIFY(splash.isVisible());

    QWidget owner;
    DialogDriver driver;
    driver.expect(QStringLiteral("frmStart"),
                  [](QDialog& about) { QTest::mouseClick(&about, Qt::RightButton, {}, QPoint(10, 10)); });
    ShowAboutBox(&owner); // returns once the click closed it
    QVERIFY(driver.done());
}

// The address dialog is accepted unless stopAt is 0, the chooser unless stopAt is 1, and the login
// is always cancelled. In the server-not-found row the port is closed, so the connection fails
// with kNotFound after the address dialog and the chooser never opens although stopAt is 1.
void TestStartup::startUpEnds_data() {
    // Each row ends the start-up at another point; `windows` are the modal windows that appeared.
    QTest::addColumn<int>("stopAt"); // 0 address, 1 chooser, 2 login
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QStringList>("windows");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("address cancelled") << 0 << true << QStringList{"FrmSeverAdress"} << QStringList{};
    QTest::newRow("server not found")
        << 1 << false << QStringList{"FrmSeverAdress"} << QStringList{kNotFound};
    QTest::newRow("chooser cancelled")
        << 1 << true << QStringList{"FrmSeverAdress", "frmZTLogin"} << QStringList{};
    QTest::newRow("login cancelled") << 2 << true << QStringList{"FrmSeverAdress", "frmZTLogin", "frmLogin"}
                                     << QStringList{};
}

// Every row expects StartApplication to return no data, to leave no visible window behind, and to
// leave UserCode empty; driver.seen lists the dialogs in the order they opened.
void TestStartup::startUpEnds() {
    QFETCH(int, stopAt);
    QFETCH(bool, reachable);
    QFETCH(QStringList, windows);
    QFETCH(QStringList, messages);
    ClientHome home;
    home.markNotFirstRun();
    home.writeSysConfig({"[hostname]", "hostname=127.0.0.1",
                         QStringLiteral("Port=%1").arg(reachable ? m_server->port() : closedPort())});
    MessageRecorder shown;
    DialogDriver driver;
    driver.expect(QStringLiteral("FrmSeverAdress"), stopAt == 0 ? cancel : accept);
    driver.expect(QStringLiteral("frmZTLogin"), stopAt == 1 ? cancel : accept);
    driver.expect(QStringLiteral("frmLogin"), cancel);
    SessionInfo session;
    QVERIFY(!StartApplication(session, 0));
    QCOMPARE(driver.seen(), windows);
    QCOMPARE(shown.texts(), messages);
    QCOMPARE(visibleWindows(), QStringList{}); // the splash is gone too
    QCOMPARE(session.UserCode, QString());
}

// The whole path: the address accepted, the second account set picked on the chooser's grid, the
// login accepted. The session is expected to hold the host, account set T2, user SYS and its
// group, and the returned data module to have a live connection that can query the chosen account
// set.
void TestStartup::startUpLogsIn() {
    ClientHome home;
    home.markNotFirstRun();
    home.pointAt(*m_server);
    MessageRecorder shown;
    DialogDriver driver;
    driver.expect(QStringLiteral("FrmSeverAdress"), accept);
    driver.expect(QStringLiteral("frmZTLogin"), [](QDialog& chooser) {
        // The second account set, chosen by a double click on its row.
        auto* grid = child<DBGridEh>(chooser, "DBGrid1");
        QTableView* view = grid->view();
        // Row 1, column 0 is the cell of the second account set; the click and the double click
        // both land in its centre.
        const QRect cell = view->visualRect(view->model()->index(1, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    });
    driver.expect(QStringLiteral("frmLogin"), accept); // SYS with the empty password
    SessionInfo session;
    const std::unique_ptr<TData> data = StartApplication(session, 0);
    QVERIFY(data);
    QCOMPARE(driver.seen(), (QStringList{"FrmSeverAdress", "frmZTLogin", "frmLogin"}));
    QCOMPARE(shown.texts(), QStringList{});
    QCOMPARE(session.ServerHost, QStringLiteral("127.0.0.1"));
    QCOMPARE(session.AccountNo, QStringLiteral("T2"));
    QCOMPARE(session.AccountName, QStringLiteral("第二帐套"));
    QCOMPARE(session.UserCode, QStringLiteral("SYS"));
    QCOMPARE(session.GroupName, QStringLiteral("系统管理组"));
    QCOMPARE(session.ComputerName, GetComputerName());
    QCOMPARE(visibleWindows(), QStringList{});
    // The data module is connected and logged in: the main window can read the account set.
    QVERIFY(data->cn.connected());
    data->Tmp.setCommandText(QStringLiteral("select count(*) from AppUser"));
    data->Tmp.open();
    // The test server's account set is expected to hold exactly one AppUser row.
    QCOMPARE(data->Tmp.field(0).asInteger(), 1);
}

// With a wrong password OK is pressed five times, and each press is expected to show the same
// invalid-password message. After the fifth the start-up must give up and return no data, with no
// further dialog, so seen still holds exactly three names.
void TestStartup::startUpEndsAfterFifthFailure() {
    ClientHome home;
    home.markNotFirstRun();
    home.pointAt(*m_server);
    MessageRecorder shown;
    DialogDriver driver;
    driver.expect(QStringLiteral("FrmSeverAdress"), accept);
    driver.expect(QStringLiteral("frmZTLogin"), accept);
    driver.expect(QStringLiteral("frmLogin"), [](QDialog& login) {
        child<QLineEdit>(login, "edtPassword")->setText(QStringLiteral("wrong"));
        for (int i = 0; i < 5; ++i)
            click(login, "btnOk");
    });
    SessionInfo session;
    QVERIFY(!StartApplication(session, 0));
    QCOMPARE(shown.texts(), QStringList(5, QStringLiteral("无效的密码, 请重新输入!")));
    QCOMPARE(driver.seen().size(), 3);
    QCOMPARE(visibleWindows(), QStringList{});
}

// QTEST_MAIN sets up a full QApplication, which the dialogs, the splash and the focus checks need.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
