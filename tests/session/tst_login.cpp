// The login dialog and the password change against a real server: what the user sees, what the session
// holds afterwards, the failure counters, Login.ini and the first run.

#include "ClientHome.h"
#include "DialogDriver.h"
#include "client/data/Dm.h"
#include "client/data/SystemInfo.h"
#include "client/session/IniFile.h"
#include "client/session/SessionInfo.h"
#include "client/session/windows/Login.h"
#include "client/session/windows/Password.h"
#include "client/session/windows/UserCodeBox.h"
#include "client/ui/HomePage.h"
#include "wire/WireError.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace nv;
using namespace nv::test;

namespace {

// The exact texts the dialogs show. They are compared verbatim, including the mix of ASCII and
// full-width punctuation, so any change to a message must be made here as well.
const QString kUnknownCode = QStringLiteral("无效的用户代码,请重新输入!");
const QString kWrongPassword = QStringLiteral("无效的密码, 请重新输入!");
const QString kWrongOld = QStringLiteral("原口令输入错误，不能成功修改！");
const QString kMismatch = QStringLiteral("口令核对错误，不能成功修改！");
const QString kChanged = QStringLiteral("口令已成功修改，请紧记！");

// Selects everything and deletes it through key events, then types the new text, so the widget
// receives user-like edits and their signals, which QLineEdit::setText does not emit for
// textEdited.
void setText(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The code box is an editable combo box; the typed code lives in its line edit.
void setCode(TfrmLogin& login, const QString& code) {
    setText(login.cbCode->lineEdit(), code);
}

} // namespace

// Each test function gets a fresh server, home directory and data module through init and cleanup,
// so password changes and Login.ini contents do not carry over between tests or data rows.
class TestLogin : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void dialogLooks();
    void userList();
    void accountSetNotOpened();
    void firstRunOpensManual();
    void codeBoxStartsWith_data();
    void codeBoxStartsWith();
    void loginSucceeds_data();
    void loginSucceeds();
    void failuresAreCountedApart_data();
    void failuresAreCountedApart();
    void failureCodeDecides_data();
    void failureCodeDecides();
    void codeRememberedOnCancel();
    void passwordChange_data();
    void passwordChange();
    void secondPasswordChange();
    void passwordChangeCodes();

private:
    // Writes the account number into the shared session before constructing the dialog, because
    // the dialog opens the account set at construction (see accountSetNotOpened). The dialog is
    // shown because OK is enabled only once it is shown.
    std::unique_ptr<TfrmLogin> openLogin(const QString& account = QStringLiteral("T1"));
    // Logs in through the dialog so that later calls on m_data's connection run as that user.
    void loginAs(const QString& code, const QString& password);

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<ClientHome> m_home;
    std::unique_ptr<TData> m_data;
    // Passed by reference to each login dialog, which fills in the user's code, name, id, group
    // and computer name.
    SessionInfo m_session;
    QStringList m_opened; ///< addresses handed to the desktop
    // Installed once for the whole case; while it exists, opening a home page only records the
    // address in m_opened.
    std::unique_ptr<ScopedHomePageHook> m_hook;
};

void TestLogin::initTestCase() {
    // Records each address instead of opening it, so firstRunOpensManual can count how often the
    // manual would be opened.
    m_hook =
        std::make_unique<ScopedHomePageHook>([this](const QString& address) { m_opened.append(address); });
}

void TestLogin::init() {
    m_server = std::make_unique<TestServer>(TestServerSetup{.accounts = twoAccountSets()});
    QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    // ZHANG (id 2) has password Secret1 and LI (id 3) has an empty one. Together with SYS (id 1,
    // empty password, as loginSucceeds expects) the account set holds three users.
    m_server->addUser(QStringLiteral("T1"), 2, QStringLiteral("ZHANG"), QStringLiteral("张三"),
                      QStringLiteral("系统管理组"), QStringLiteral("Secret1"));
    m_server->addUser(QStringLiteral("T1"), 3, QStringLiteral("LI"), QStringLiteral("李四"),
                      QStringLiteral("系统管理组"), QString());
    m_home = std::make_unique<ClientHome>();
    // Marks the home as already run, so only firstRunOpensManual, which deletes the System
    // directory, meets the first-run path.
    m_home->markNotFirstRun();
    m_data = std::make_unique<TData>();
    m_data->cn.setHost(QStringLiteral("127.0.0.1"));
    m_data->cn.setPort(m_server->port());
    // The connection is only opened, not logged in; the dialog's Login call on it does that.
    m_data->cn.open();
    // Starts from an empty session; HomePage is the address that firstRunOpensManual expects to
    // see opened.
    m_session = SessionInfo();
    m_session.HomePage = QStringLiteral("file:///manual/index.html");
    m_opened.clear();
}

void TestLogin::cleanup() {
    m_data.reset();
    m_home.reset();
    m_server.reset();
}

std::unique_ptr<TfrmLogin> TestLogin::openLogin(const QString& account) {
    m_session.AccountNo = account;
    auto login = std::make_unique<TfrmLogin>(*m_data, m_session);
    login->show();
    return login;
}

void TestLogin::loginAs(const QString& code, const QString& password) {
    auto login = openLogin();
    setCode(*login, code);
    login->edtPassword->setText(password);
    click(*login, "btnOk");
    // A rejected login fails the test here; QCOMPARE returns only from this helper.
    QCOMPARE(login->result(), int(QDialog::Accepted));
}

void TestLogin::dialogLooks() {
    // Constructed but not shown, so OK is still disabled.
    TfrmLogin login(*m_data, m_session);
    QCOMPARE(login.windowTitle(), QStringLiteral("用户登录"));
    QVERIFY(!login.btnOk->isEnabled()); // until shown
    QCOMPARE(login.edtPassword->echoMode(), QLineEdit::Password);
    QCOMPARE(login.btnOk->text(), QStringLiteral("确定(&O)"));
    QCOMPARE(login.btnCancel->text(), QStringLiteral("取消(&C)"));
    // Without a close button the dialog can be left only through OK or Cancel.
    QVERIFY(!(login.windowFlags() & Qt::WindowCloseButtonHint));
    QStringList labels;
    for (QLabel* label : login.findChildren<QLabel*>())
        if (!label->text().isEmpty())
            labels.append(label->text());
    for (const char* text : {"用户代码:", "登录密码:", "初始密码为空", "直接确定即可"})
        QVERIFY2(labels.contains(QString::fromUtf8(text)), text);
    login.show();
    login.activateWindow();
    // Waits for activation so that the focus checks that follow are meaningful.
    QVERIFY(QTest::qWaitForWindowActive(&login));
    QVERIFY(login.btnOk->isEnabled());
    // The code box already holds SYS, so focus starts in the password field.
    QCOMPARE(QApplication::focusWidget(), login.edtPassword);
    // Enter moves on instead of confirming: password → OK, then Enter presses OK.
    QTest::keyClick(login.edtPassword, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), login.btnOk);
    QVERIFY(login.isVisible());
    QTest::keyClick(login.btnOk, Qt::Key_Return);
    // Enter on the focused OK button confirms: the default code SYS with an empty password is
    // accepted.
    QCOMPARE(login.result(), int(QDialog::Accepted)); // SYS, empty password
}

void TestLogin::userList() {
    auto login = openLogin();
    QVERIFY(login->opened());
    // Index order follows the user ids 1, 2 and 3: SYS, ZHANG, LI.
    QCOMPARE(login->cbCode->userCount(), 3);
    QCOMPARE(login->cbCode->userCode(0), QStringLiteral("SYS"));
    QCOMPARE(login->cbCode->userCode(1), QStringLiteral("ZHANG"));
    QCOMPARE(login->cbCode->userName(1), QStringLiteral("张三"));
    // The drop-down is a table with a grid and two headed columns, code and name.
    auto* list = qobject_cast<QTableView*>(login->cbCode->view());
    QVERIFY(list);
    QVERIFY(list->showGrid());
    QCOMPARE(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("用户代码"));
    QCOMPARE(list->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("用户名称"));
    // Choosing a row puts its code into the box.
    login->cbCode->setCurrentIndex(2);
    QCOMPARE(login->cbCode->currentText(), QStringLiteral("LI"));
}

void TestLogin::accountSetNotOpened() {
    MessageRecorder messages;
    // The account number ../T1 is refused: every control stays disabled and no message box is
    // shown.
    m_session.AccountNo = QStringLiteral("../T1");
    TfrmLogin refused(*m_data, m_session);
    QVERIFY(!refused.opened());
    QVERIFY(!refused.cbCode->isEnabled());
    QVERIFY(!refused.edtPassword->isEnabled());
    QVERIFY(!refused.btnOk->isEnabled());
    QCOMPARE(messages.texts(), QStringList{});
}

void TestLogin::firstRunOpensManual() {
    const QString system = m_home->filePath(QStringLiteral("System"));
    // Deleting the System directory makes the next opening count as a first run.
    QDir(system).removeRecursively();
    {
        auto login = openLogin();
        // The first run opens exactly the session's HomePage, once, and creates the System
        // directory.
        QCOMPARE(m_opened, QStringList{m_session.HomePage});
        QVERIFY(QFileInfo(system).isDir());
        click(*login, "btnCancel");
    }
    auto again = openLogin();
    // The System directory now exists, so the second opening adds no address.
    QCOMPARE(m_opened.size(), 1); // only the first run
    // The manual that the program sets as its home page lies beside it.
    QVERIFY(QFileInfo::exists(QUrl(defaultHomePage()).toLocalFile()));
}

void TestLogin::codeBoxStartsWith_data() {
    QTest::addColumn<QString>("section"); // empty: no Login.ini
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QString>("shown");
    // Login.ini keeps one section per computer name. Only the section named after this computer
    // counts, and an empty remembered code falls back to SYS.
    QTest::newRow("no Login.ini") << ""
                                  << ""
                                  << "SYS";
    QTest::newRow("this computer") << "this"
                                   << "ZHANG"
                                   << "ZHANG";
    QTest::newRow("another computer only") << "other"
                                           << "ZHANG"
                                           << "SYS";
    QTest::newRow("remembered empty") << "this"
                                      << ""
                                      << "SYS";
}

void TestLogin::codeBoxStartsWith() {
    QFETCH(QString, section);
    QFETCH(QString, remembered);
    QFETCH(QString, shown);
    // Arguments are the file, the section (this computer's name or another), the key uCode and the
    // value.
    if (!section.isEmpty())
        writeIniValue(m_home->filePath(QStringLiteral("System/Login.ini")),
                      section == QLatin1String("this") ? GetComputerName() : QStringLiteral("ANOTHER-PC"),
                      QStringLiteral("uCode"), remembered);
    auto login = openLogin();
    QCOMPARE(login->cbCode->currentText(), shown);
    // The dialog records this computer's name in the session.
    QCOMPARE(m_session.ComputerName, GetComputerName());
}

void TestLogin::loginSucceeds_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("userCode");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<int>("userId");
    QTest::newRow("remembered code and its password") << "ZHANG"
                                                      << "Secret1"
                                                      << "ZHANG"
                                                      << "张三" << 2;
    // Typed as sys, yet the session holds SYS, the stored code, as the userCode column shows.
    QTest::newRow("sys in lower case") << "sys"
                                       << ""
                                       << "SYS"
                                       << "系统管理员" << 1;
    QTest::newRow("empty password") << "LI"
                                    << ""
                                    << "LI"
                                    << "李四" << 3;
}

void TestLogin::loginSucceeds() {
    QFETCH(QString, code);
    QFETCH(QString, password);
    QFETCH(QString, userCode);
    QFETCH(QString, userName);
    QFETCH(int, userId);
    // Pre-seeds Login.ini so the box starts with the row's code, as checked just below.
    writeIniValue(m_home->filePath(QStringLiteral("System/Login.ini")), GetComputerName(),
                  QStringLiteral("uCode"), code);
    MessageRecorder messages;
    auto login = openLogin();
    QCOMPARE(login->cbCode->currentText(), code);
    QTest::keyClicks(login->edtPassword, password);
    click(*login, "btnOk");
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(login->result(), int(QDialog::Accepted));
    QCOMPARE(m_session.UserCode, userCode); // as stored, not as typed
    QCOMPARE(m_session.UserName, userName);
    QCOMPARE(m_session.UserId, qint64(userId));
    QCOMPARE(m_session.GroupName, QStringLiteral("系统管理组"));
    // The connection is logged in: the account set's data can be read.
    m_data->Tmp.setCommandText(QStringLiteral("select count(*) from AppUser"));
    m_data->Tmp.open();
    // Three users: SYS, ZHANG and LI.
    QCOMPARE(m_data->Tmp.field(0).asInteger(), 3);
    m_data->Tmp.close();
    // After a successful login the remembered code is still the code as typed, for example sys and
    // not SYS.
    QCOMPARE(readIniValue(m_home->filePath(QStringLiteral("System/Login.ini")), GetComputerName(),
                          QStringLiteral("uCode")),
             code);
}

void TestLogin::failuresAreCountedApart_data() {
    // Each row: four wrong codes and four wrong passwords in the given order, then the fifth failure.
    QTest::addColumn<bool>("codesFirst");
    QTest::addColumn<bool>("fifthIsCode");
    QTest::newRow("codes first, fifth code") << true << true;
    QTest::newRow("passwords first, fifth password") << false << false;
    QTest::newRow("codes first, fifth password") << true << false;
}

void TestLogin::failuresAreCountedApart() {
    QFETCH(bool, codesFirst);
    QFETCH(bool, fifthIsCode);
    MessageRecorder messages;
    auto login = openLogin();
    // NOBODY is not a user, so this attempt raises the code-failure counter.
    auto wrongCode = [&] {
        setCode(*login, QStringLiteral("NOBODY"));
        login->edtPassword->clear();
        click(*login, "btnOk");
    };
    auto wrongPassword = [&] {
        setCode(*login, QStringLiteral("ZHANG"));
        login->edtPassword->setText(QStringLiteral("secret1")); // differs in case only
        click(*login, "btnOk");
    };
    // Round 0 runs the kind chosen by codesFirst and round 1 the other kind, giving four failures
    // of each kind in all.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 4; ++i)
            (round == 0) == codesFirst ? wrongCode() : wrongPassword();
    // After eight failures the dialog is still open: the counters are kept apart and neither has
    // reached five.
    QVERIFY(login->isVisible());
    QCOMPARE(login->codeFailures(), 4);
    QCOMPARE(login->passwordFailures(), 4);
    QCOMPARE(messages.shown.size(), 8);
    for (const MessageRequest& request : std::as_const(messages.shown)) {
        QCOMPARE(request.title, QStringLiteral("系统登录"));
        QCOMPARE(request.icon, MessageIcon::Error);
    }
    // The fifth failure of one kind closes the dialog as rejected, and its message matches that
    // kind whatever came before it.
    fifthIsCode ? wrongCode() : wrongPassword();
    QVERIFY(!login->isVisible());
    QCOMPARE(login->result(), int(QDialog::Rejected));
    QCOMPARE(messages.texts().constLast(), fifthIsCode ? kUnknownCode : kWrongPassword);
}

void TestLogin::failureCodeDecides_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("errorCode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("codeFailures");
    QTest::addColumn<int>("passwordFailures");
    QTest::newRow("unknown user") << "NOBODY"
                                  << "" << QString(errc::unknownUser) << kUnknownCode << 1 << 0;
    // zhangx with ZHANG's password still counts as an unknown user, not as a wrong password.
    QTest::newRow("unknown user, another user's password")
        << "zhangx"
        << "Secret1" << QString(errc::unknownUser) << kUnknownCode << 1 << 0;
    QTest::newRow("wrong password") << "ZHANG"
                                    << "secret1" << QString(errc::wrongPassword) << kWrongPassword << 0 << 1;
    // LI has an empty password, so typing "x" counts as a wrong password.
    QTest::newRow("password given where none is set")
        << "LI"
        << "x" << QString(errc::wrongPassword) << kWrongPassword << 0 << 1;
}

// The server names the kind of failure by its code; the dialog shows its own text for it and counts it,
// exactly as for the texts it used to compare.
void TestLogin::failureCodeDecides() {
    QFETCH(QString, code);
    QFETCH(QString, password);
    QFETCH(QString, errorCode);
    QFETCH(QString, message);
    QFETCH(int, codeFailures);
    QFETCH(int, passwordFailures);
    MessageRecorder messages;
    auto login = openLogin(); // chooses the account set on the connection
    setCode(*login, code);
    login->edtPassword->setText(password);
    click(*login, "btnOk");
    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(messages.shown.constFirst().icon, MessageIcon::Error);
    QCOMPARE(login->codeFailures(), codeFailures);
    QCOMPARE(login->passwordFailures(), passwordFailures);
    QVERIFY(login->isVisible());
    // The same attempt on the same connection, read as the dialog reads it.
    try {
        // Repeats the attempt as a direct Login call. It must throw RemoteError with the row's
        // code, and the connection must not be reported as lost.
        m_data->cn.call(QStringLiteral("Login"), {code, password});
        QFAIL("the login succeeded");
    } catch (const wire::RemoteError& error) {
        QCOMPARE(error.code(), errorCode);
        QVERIFY(!error.connectionLost());
    }
}

void TestLogin::codeRememberedOnCancel() {
    MessageRecorder messages;
    {
        auto login = openLogin();
        // A code with a quote is just a code nobody has.
        setCode(*login, QStringLiteral("O'Brien"));
        click(*login, "btnOk");
        QCOMPARE(messages.texts(), QStringList{kUnknownCode});
        QCOMPARE(login->codeFailures(), 1);
        // Cancel after a failed attempt rejects the dialog.
        click(*login, "btnCancel");
        QCOMPARE(login->result(), int(QDialog::Rejected));
    }
    auto again = openLogin();
    // The unknown code typed before Cancel is offered at the next opening, so the code is
    // remembered even without a successful login.
    QCOMPARE(again->cbCode->currentText(), QStringLiteral("O'Brien"));
}

void TestLogin::passwordChange_data() {
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("icon");
    // The icon is held as an int and compared as an int against MessageIcon values.
    QTest::addColumn<bool>("closed");
    QTest::newRow("changed") << "Secret1"
                             << "Neu2"
                             << "Neu2" << kChanged << int(MessageIcon::Information) << true;
    QTest::newRow("changed to empty") << "Secret1"
                                      << ""
                                      << "" << kChanged << int(MessageIcon::Information) << true;
    // The old password differs from Secret1 only in case and is refused, so the comparison is
    // case-sensitive.
    QTest::newRow("wrong old password") << "secret1"
                                        << "Neu2"
                                        << "Neu2" << kWrongOld << int(MessageIcon::Warning) << false;
    QTest::newRow("repetition differs") << "Secret1"
                                        << "Neu2"
                                        << "neu2" << kMismatch << int(MessageIcon::Warning) << false;
}

void TestLogin::passwordChange() {
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, repeated);
    QFETCH(QString, message);
    QFETCH(int, icon);
    QFETCH(bool, closed);
    // Logs ZHANG in first, because ChangePassword needs a logged-in session (see
    // passwordChangeCodes).
    loginAs(QStringLiteral("ZHANG"), QStringLiteral("Secret1"));
    MessageRecorder messages;
    TfrmSysPassword dialog(*m_data);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("更改密码"));
    // Being the default button, OK is pressed by Return in Edit3.
    QVERIFY(dialog.btnOk->isDefault());
    dialog.show();
    QTest::keyClicks(dialog.Edit1, oldPassword);
    QTest::keyClicks(dialog.Edit2, newPassword);
    QTest::keyClicks(dialog.Edit3, repeated);
    QTest::keyClick(dialog.Edit3, Qt::Key_Return); // the default button
    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(messages.shown.constFirst().title, QStringLiteral("更改密码"));
    QCOMPARE(int(messages.shown.constFirst().icon), icon);
    // The dialog closes exactly when the change succeeds.
    QCOMPARE(!dialog.isVisible(), closed);
    // The server holds the new password, including an empty one, only after a successful change;
    // otherwise Secret1 remains.
    QCOMPARE(m_server->passwordIs(QStringLiteral("T1"), QStringLiteral("ZHANG"), newPassword), closed);
    QCOMPARE(m_server->passwordIs(QStringLiteral("T1"), QStringLiteral("ZHANG"), QStringLiteral("Secret1")),
             !closed);
}

void TestLogin::secondPasswordChange() {
    loginAs(QStringLiteral("ZHANG"), QStringLiteral("Secret1"));
    MessageRecorder messages;
    auto change = [&](const QString& from, const QString& to) {
        // Each change uses a fresh dialog on the same logged-in connection.
        TfrmSysPassword dialog(*m_data);
        dialog.show();
        QTest::keyClicks(dialog.Edit1, from);
        QTest::keyClicks(dialog.Edit2, to);
        QTest::keyClicks(dialog.Edit3, to);
        click(dialog, "btnOk");
    };
    change(QStringLiteral("Secret1"), QStringLiteral("Zwei2"));
    change(QStringLiteral("Secret1"), QStringLiteral("Drei3")); // the old one is no longer it
    change(QStringLiteral("Zwei2"), QStringLiteral("Drei3"));
    // The second change fails because the password is already Zwei2; the third then succeeds.
    QCOMPARE(messages.texts(), (QStringList{kChanged, kWrongOld, kChanged}));
    QVERIFY(m_server->passwordIs(QStringLiteral("T1"), QStringLiteral("ZHANG"), QStringLiteral("Drei3")));
}

// ChangePassword's refusals carry their codes: the dialog warns on errc::wrongOldPassword only.
void TestLogin::passwordChangeCodes() {
    // Opening the dialog chooses the account set without logging in.
    auto login = openLogin();
    // Returns the refusal code, or "(changed)" when the call returns normally.
    auto codeOf = [this](const QString& oldPassword) {
        try {
            m_data->cn.call(QStringLiteral("ChangePassword"), {oldPassword, QStringLiteral("Neu2")});
        } catch (const wire::RemoteError& error) {
            return error.code();
        }
        return QStringLiteral("(changed)");
    };
    // Before any login the server refuses with loginRequired.
    QCOMPARE(codeOf(QStringLiteral("Secret1")), QString(errc::loginRequired));
    setCode(*login, QStringLiteral("ZHANG"));
    login->edtPassword->setText(QStringLiteral("Secret1"));
    click(*login, "btnOk");
    QCOMPARE(login->result(), int(QDialog::Accepted));
    // An old password that differs in case is refused and leaves Secret1 in place.
    QCOMPARE(codeOf(QStringLiteral("secret1")), QString(errc::wrongOldPassword));
    QVERIFY(m_server->passwordIs(QStringLiteral("T1"), QStringLiteral("ZHANG"), QStringLiteral("Secret1")));
    // With the right old password the call returns and the password becomes Neu2.
    QCOMPARE(codeOf(QStringLiteral("Secret1")), QStringLiteral("(changed)"));
    QVERIFY(m_server->passwordIs(QStringLiteral("T1"), QStringLiteral("ZHANG"), QStringLiteral("Neu2")));
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
