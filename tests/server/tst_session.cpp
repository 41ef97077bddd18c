// The main object's session: choosing the account set (ConnectAct), the account-set list, login and
// password change, what a connection may do before login, account sets created and deleted by the
// server, and the report object reaching the main object of its client.

#include "ServerFixture.h"
#include "engine/ConnectionString.h"
#include "schema/AccountStore.h"
#include "schema/DataFolder.h"
#include "schema/UserSecrets.h"
#include "server/DmsBb.h"
#include "server/PasswordHash.h"
#include "server/ServerMessages.h"
#include "server/net/RequestDispatcher.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>
#include <new>
#include <stdexcept>

using namespace nv;
using namespace nv::test;

class TestSession : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ServerFixture> m_fixture;
    // Each account set gets exactly one zc_item row in initTestCase. A connection's reads
    // therefore show which set it is attached to: FIRST, SECOND, or an empty string for the
    // template.
    QString m_first;  ///< account set with one register row "FIRST"
    QString m_second; ///< account set with one register row "SECOND"

    // Every TDatas in these tests is built on this one context, so they share its settings and its
    // statement log. That is why changePassword can read passwords back out of context().log.
    ServerContext& context() { return m_fixture->context(); }
    // A new AccountStore is built on each call, so list() reflects the system database as it
    // stands at that moment, including sets created or deleted earlier in the same test.
    AccountStore store() { return AccountStore(context().settings.dataDir, context().settings.engine); }

    // Reads the first ItemNO of zc_item through the generic "pTmp" provider. An empty string means
    // no row, which is how the template database shows up. The read needs a login:
    // failedLoginEndsEarlierLogin expects it to fail with loginRequired once the login has ended.
    QString registerMarker(TDatas& datas) {
        const wire::OpenAnswer answer =
            datas.open(openRequest("pTmp", QStringLiteral("select ItemNO from zc_item")));
        return answer.rows.isEmpty() ? QString() : answer.rows[0][0].toString();
    }

    /// Gives a user of an account set a password, as ChangePassword stores it.
    void setPassword(const QString& code, const QString& user, const QString& password) {
        // Writes straight into the account database through the fixture, not through a session, so
        // no ConnectAct or login is needed. The secret has the same form as the one ChangePassword
        // leaves behind.
        auto db = m_fixture->openAccount(code);
        storeUserSecret(*db, user, PasswordHash::make(password, 1000));
    }

    // Sorted by name and without "." and "..", so two snapshots taken before and after an
    // operation compare equal exactly when no folder was added or removed.
    QStringList folderNames() const {
        return QDir(m_fixture->dataDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Takes the codes in the order store().list() returns them. accountOperationsRefused and
    // accountListBeforeLogin compare a before and after snapshot to prove nothing was added or
    // removed.
    QStringList accountCodes() {
        QStringList codes;
        for (const AccountSet& account : store().list())
            codes.append(account.accountNo);
        return codes;
    }

    // Opens "dspAccounts" without SQL text. The answer is the account list held by the system
    // database, which accountListBeforeLogin expects to have four columns.
    wire::OpenAnswer accountList(TDatas& datas) { return datas.open(openRequest("dspAccounts")); }

private slots:
    // Runs once before all tests, so the state built here is shared by them all. The AppUser rows
    // with IDs 2 and 3 go into m_first only. In SQL, 'O''Brien' stores the code O'Brien. Only U1
    // is given a password here, and SYS logs in with an empty password in the login tests.
    // GetUsers on m_first therefore lists three users: SYS, U1 and O'Brien.
    void initTestCase() {
        m_fixture = std::make_unique<ServerFixture>();
        QVERIFY(m_fixture->isValid());
        m_first = m_fixture->newAccount();
        m_second = m_fixture->newAccount();
        m_fixture->openAccount(m_first)->execute(
            QStringLiteral("insert into zc_Item (ItemNO) values ('FIRST')"));
        m_fixture->openAccount(m_second)->execute(
            QStringLiteral("insert into zc_Item (ItemNO) values ('SECOND')"));
        auto db = m_fixture->openAccount(m_first);
        db->execute(QStringLiteral(
            "insert into AppUser (ID, uCode, uName, gName) values (2, 'U1', '张三', '系统管理组')"));
        db->execute(QStringLiteral("insert into AppUser (ID, uCode, uName, gName) values (3, 'O''Brien', "
                                   "'奥布莱恩', '系统管理组')"));
        setPassword(m_first, QStringLiteral("U1"), QStringLiteral("Secret1"));
    }

    // Each row chooses whether data is read between the two ConnectAct calls and whether the
    // second call names the same code. secondResult is what that second call returns. dataFrom is
    // the marker read at the end. For example, in the third row the connection has already read
    // FIRST, so switching to m_second returns -1 and the data still comes from FIRST.
    void connectAct_data() {
        QTest::addColumn<bool>("readBetween");
        QTest::addColumn<bool>("sameCode");
        QTest::addColumn<int>("secondResult");
        QTest::addColumn<QString>("dataFrom");
        QTest::newRow("same code twice") << true << true << 0 << "FIRST";
        QTest::newRow("other code before any data") << false << false << 0 << "SECOND";
        QTest::newRow("other code after data was read") << true << false << -1 << "FIRST";
    }

    // The first ConnectAct always succeeds. Only the readBetween rows log in and read before the
    // second call. For the other rows isLoggedIn must still be false afterwards.
    void connectAct() {
        QFETCH(bool, readBetween);
        QFETCH(bool, sameCode);
        TDatas datas(context());
        // Goes through the generic call path with four string arguments. Only the second one, the
        // account code, is filled in.
        QCOMPARE(call(datas, "ConnectAct", {"", m_first, "", ""}).toInt(), 0);
        if (readBetween) {
            datas.Login(QStringLiteral("SYS"), QString());
            QCOMPARE(registerMarker(datas), QStringLiteral("FIRST"));
        }
        // QTEST compares the result with the row's secondResult column.
        QTEST(call(datas, "ConnectAct", {"", sameCode ? m_first : m_second, "", ""}).toInt(), "secondResult");
        // Nothing changed for the connection: a login stays.
        QCOMPARE(datas.isLoggedIn(), readBetween);
        // A login made only after a successful switch must read the newly chosen set. In the
        // "other code before any data" row, that gives SECOND.
        if (!datas.isLoggedIn())
            datas.Login(QStringLiteral("SYS"), QString());
        QTEST(registerMarker(datas), "dataFrom");
    }

    // Each code either carries a piece of a path (parent folder, absolute root, backslash) or
    // holds a blank. All must be refused before any file path is formed.
    void connectActRefusesPaths_data() {
        QTest::addColumn<QString>("code");
        QTest::newRow("parent folder") << "../x";
        QTest::newRow("absolute path") << "/etc";
        QTest::newRow("backslash") << "T1\\..";
        QTest::newRow("blank") << "T 1";
    }

    void connectActRefusesPaths() {
        QFETCH(QString, code);
        TDatas datas(context());
        QCOMPARE(datas.ConnectAct(QString(), code, QString(), QString()), -1);
        // An empty cnString shows the refusal happened before any connection string was built from
        // the code.
        QCOMPARE(datas.cnString(), QString()); // no path was built
    }

    // An empty code chooses the NvData.mdb lying directly in the data folder. cleanPath on both
    // sides keeps the comparison from depending on separators or redundant path parts.
    void emptyCodeIsTheTemplate() {
        TDatas datas(context());
        QCOMPARE(datas.ConnectAct(QString(), QString(), QString(), QString()), 0);
        QCOMPARE(QDir::cleanPath(ConnectionString::parse(datas.cnString()).localPath()),
                 QDir::cleanPath(QDir(m_fixture->dataDir()).filePath("NvData.mdb")));
        datas.Login(QStringLiteral("SYS"), QString());
        // The template holds no zc_item row, so the marker is empty rather than FIRST or SECOND.
        QCOMPARE(registerMarker(datas), QString());
        // The template is open read-only: a department written there would reach every new account set.
        const QString before =
            datas.open(openRequest("pTmp", "select count(*) from BM")).rows[0][0].toString();
        // errorOf returns the message of the error the lambda throws. The test only requires the
        // word "readonly" somewhere in it.
        const QString message = errorOf(
            [&] { datas.execute(executeRequest("pTmpf", "insert into BM (ID, MC) values (999, 'x')")); });
        QVERIFY2(message.contains(QLatin1String("readonly")), qPrintable(message));
        // An unchanged count confirms the insert was not applied, not merely reported as an error.
        QCOMPARE(datas.open(openRequest("pTmp", "select count(*) from BM")).rows[0][0].toString(), before);
    }

    void missingFolderFailsAtFirstDataRequest() {
        TDatas datas(context());
        // An unknown code is still accepted with 0. The missing folder only shows up when data is
        // first requested.
        QCOMPARE(datas.ConnectAct(QString(), QStringLiteral("NOFOLDER"), QString(), QString()), 0);
        // The client learns that the account set is missing, not where the server keeps its files.
        const QString usersError = errorOf([&] { datas.GetUsers(); });
        QCOMPARE(usersError, msg::accountSetNotFound());
        QVERIFY2(!usersError.contains(m_fixture->dataDir()), qPrintable(usersError));
        // Login reached through the generic call path fails with the same message as GetUsers.
        QCOMPARE(errorOf([&] { call(datas, "Login", {"SYS", ""}); }), msg::accountSetNotFound());
        // The instance survives: another account set can still be chosen.
        QCOMPARE(datas.ConnectAct(QString(), m_first, QString(), QString()), 0);
        QVERIFY(!datas.GetUsers().isEmpty());
    }

    // Uses a separate ServerContext on a temporary folder, so the shared fixture's account list is
    // not touched. It walks through three states: no system database (-1), an initialised folder
    // with an empty account table (-1), and one created set (0).
    void getAccounts() {
        QTemporaryDir dir;
        ServerSettings settings = context().settings;
        settings.dataDir = dir.filePath(QStringLiteral("data"));
        ServerContext fresh(settings);
        TDatas datas(fresh);
        QCOMPARE(datas.GetAccounts(), -1); // no system database at all
        initDataFolder(settings.dataDir, settings.engine);
        QCOMPARE(datas.GetAccounts(), -1); // an empty account-set table
        QCOMPARE(call(datas, "CreateAccount", {"A1", "总部", ""}).toInt(), 0);
        // The call name is written in lower case here and still reaches GetAccounts, returning 0.
        QCOMPARE(call(datas, "getaccounts").toInt(), 0);
    }

    void serverDate() {
        TDatas datas(context());
        // Only the formats yyyy-MM-dd and yyyy-MM-dd HH:mm:ss are checked, never the value.
        const QString date = call(datas, "GetServerDate").toString();
        const QString dateTime = call(datas, "GetServerDateTime").toString();
        QVERIFY(QDate::fromString(date, QStringLiteral("yyyy-MM-dd")).isValid());
        QVERIFY(QDateTime::fromString(dateTime, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
    }

    // Runs without any login, as the login box needs. Each entry is a [code, name] list. SYS comes
    // first, and its name is taken from the answer itself, so only its code is checked. U1 follows
    // with its name from initTestCase.
    void usersForTheLoginBox() {
        TDatas datas(context());
        datas.ConnectAct(QString(), m_first, QString(), QString());
        const QVariantList users = call(datas, "GetUsers").toList();
        QCOMPARE(users.size(), 3);
        QCOMPARE(users[0].toList(), (QVariantList{"SYS", users[0].toList().value(1)}));
        QCOMPARE(users[1].toList(), (QVariantList{"U1", "张三"}));
    }

    // An empty error column means the login must succeed, and storedCode is the uCode the answer
    // returns. The user code matches without regard to letter case ("sys" gives SYS, "o'brien"
    // gives O'Brien), but the password does not ("SECRET1" is refused). The quote-laden text is
    // treated as a plain code that names nobody.
    void login_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("storedCode");
        QTest::newRow("SYS, empty password") << "SYS"
                                             << ""
                                             << ""
                                             << "SYS";
        QTest::newRow("sys in lower case") << "sys"
                                           << ""
                                           << ""
                                           << "SYS";
        QTest::newRow("password") << "U1"
                                  << "Secret1"
                                  << ""
                                  << "U1";
        QTest::newRow("password in other letter case") << "U1"
                                                       << "SECRET1" << msg::wrongPassword() << "";
        QTest::newRow("empty instead of password") << "U1"
                                                   << "" << msg::wrongPassword() << "";
        QTest::newRow("password for empty one") << "SYS"
                                                << "x" << msg::wrongPassword() << "";
        QTest::newRow("unknown code") << "NOBODY"
                                      << "" << msg::unknownUserCode() << "";
        QTest::newRow("quote in the code") << "U1' or '1'='1"
                                           << "" << msg::unknownUserCode() << "";
        QTest::newRow("quote belongs to the code") << "o'brien"
                                                   << ""
                                                   << ""
                                                   << "O'Brien";
    }

    // result is only assigned when Login returns normally, so it is read only on the success path.
    // The answer must carry the stored uCode, the group name, and the same token GetSessionToken
    // reports, but no password hash or password field.
    void login() {
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QString, error);
        TDatas datas(context());
        datas.ConnectAct(QString(), m_first, QString(), QString());
        QVariant result;
        QCOMPARE(errorOf([&] { result = call(datas, "Login", {code, password}); }), error);
        QCOMPARE(datas.isLoggedIn(), error.isEmpty());
        if (!error.isEmpty())
            return;
        const QVariantMap user = result.toMap();
        QTEST(user.value("uCode").toString(), "storedCode");
        QCOMPARE(user.value("gName").toString(), QStringLiteral("系统管理组"));
        QCOMPARE(user.value("SessionToken").toString(), datas.GetSessionToken());
        QVERIFY(!user.contains("uPwdHash") && !user.contains("uPassword"));
    }

    // Starts from a working SYS login. One failed login as another user must end it, so that even
    // reading data afterwards needs a new login.
    void failedLoginEndsEarlierLogin() {
        auto datas = m_fixture->loginAsSys(m_first);
        QVERIFY(!errorOf([&] { datas->Login(QStringLiteral("U1"), QStringLiteral("wrong")); }).isEmpty());
        QVERIFY(!datas->isLoggedIn());
        QCOMPARE(errorOf([&] { registerMarker(*datas); }), msg::loginRequired());
    }

    // Uses a new account set whose SYS password starts empty, so m_first and other tests are
    // unaffected. The order matters. "wrong" is refused. An empty old password then sets 新密码1. The
    // empty old password no longer works. Finally 新密码1 is exchanged for n2.
    void changePassword() {
        const QString code = m_fixture->newAccount();
        auto datas = m_fixture->loginAsSys(code);
        QCOMPARE(errorOf([&] { call(*datas, "ChangePassword", {"wrong", "n1"}); }), msg::wrongOldPassword());
        call(*datas, "ChangePassword", {"", "新密码1"});
        // A second change needs the new password as the old one.
        QCOMPARE(errorOf([&] { call(*datas, "ChangePassword", {"", "n2"}); }), msg::wrongOldPassword());
        call(*datas, "ChangePassword", {"新密码1", "n2"});

        // A second connection confirms the stored value changed: 新密码1 is refused, n2 is accepted.
        TDatas other(context());
        other.ConnectAct(QString(), code, QString(), QString());
        QCOMPARE(errorOf([&] { other.Login(QStringLiteral("SYS"), QStringLiteral("新密码1")); }),
                 msg::wrongPassword());
        other.Login(QStringLiteral("SYS"), QStringLiteral("n2"));
        // Nothing about passwords reaches the statement log.
        const QString log = context().log.text();
        QVERIFY(!log.contains(QLatin1String("新密码1")) &&
                !log.contains(QLatin1String("uPwdHash"), Qt::CaseInsensitive));
        const QString stored = userSecret(*m_fixture->openAccount(code), QStringLiteral("SYS"));
        // The stored secret has the pbkdf2-sha256$ form that PasswordHash::make produces.
        QVERIFY(stored.startsWith(QLatin1String("pbkdf2-sha256$")));
    }

    // The request kind is stored as an int and cast back in beforeLogin. Only the two date calls,
    // GetAccounts, GetUsers, and opening or closing the account list are allowed before login.
    // Every other request, GetSessionToken included, must fail with loginRequired.
    void beforeLogin_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("open register") << int(RequestKind::Open) << "pZC_Item" << false;
        QTest::newRow("open users") << int(RequestKind::Open) << "pAppUser" << false;
        QTest::newRow("open generic") << int(RequestKind::Open) << "pTmp" << false;
        QTest::newRow("execute") << int(RequestKind::Execute) << "pTmpf" << false;
        QTest::newRow("fetch") << int(RequestKind::Fetch) << "pZC_Item" << false;
        QTest::newRow("blob") << int(RequestKind::Blob) << "pYg_Pict" << false;
        QTest::newRow("apply") << int(RequestKind::Apply) << "pZC_Item" << false;
        QTest::newRow("apply together") << int(RequestKind::ApplyAll) << "pZC_Gh" << false;
        QTest::newRow("close") << int(RequestKind::Close) << "pTmp" << false;
        QTest::newRow("SetFilter") << int(RequestKind::Call) << "SetFilter" << false;
        QTest::newRow("ChangePassword") << int(RequestKind::Call) << "ChangePassword" << false;
        QTest::newRow("GetSessionToken") << int(RequestKind::Call) << "GetSessionToken" << false;
        QTest::newRow("GetServerDate") << int(RequestKind::Call) << "GetServerDate" << true;
        QTest::newRow("GetServerDateTime") << int(RequestKind::Call) << "GetServerDateTime" << true;
        QTest::newRow("GetAccounts") << int(RequestKind::Call) << "GetAccounts" << true;
        QTest::newRow("GetUsers") << int(RequestKind::Call) << "GetUsers" << true;
        QTest::newRow("account list") << int(RequestKind::Open) << "dspAccounts" << true;
        QTest::newRow("close account list") << int(RequestKind::Close) << "dspAccounts" << true;
    }

    // A set is chosen but nobody logs in. Each row sends one request of its kind under the row's
    // name. For allowed rows, any error other than loginRequired still passes, since only the
    // login check is under test.
    void beforeLogin() {
        QFETCH(int, kind);
        QFETCH(QString, name);
        TDatas datas(context());
        datas.ConnectAct(QString(), m_first, QString(), QString());
        const QString message = errorOf([&] {
            switch (RequestKind(kind)) {
            case RequestKind::Call:
                datas.call({name, {}});
                break;
            case RequestKind::Open:
                datas.open(openRequest(name, QStringLiteral("select * from zc_item")));
                break;
            case RequestKind::Execute:
                datas.execute(executeRequest(name, QStringLiteral("delete from zc_item")));
                break;
            case RequestKind::Fetch:
                datas.fetch({name, 1});
                break;
            case RequestKind::Blob:
                // A blob request names the provider, the field "pict" and the key ID = 1.
                datas.blob({name, QStringLiteral("pict"), {{QStringLiteral("ID"), 1}}});
                break;
            case RequestKind::Apply:
                datas.apply(applyRequest(name, {}, {}));
                break;
            case RequestKind::ApplyAll:
                datas.applyAll({{wire::ChangeSet{name, {}, {}}}});
                break;
            case RequestKind::Close:
                datas.close({name});
                break;
            default:
                break;
            }
        });
        QFETCH(bool, allowed);
        if (allowed)
            QVERIFY2(message != msg::loginRequired(), qPrintable(message));
        else
            QCOMPARE(message, msg::loginRequired());
        // The zc_item count of m_first stays 1, so the Execute row's delete, or any other write,
        // never reached the database.
        QCOMPARE(m_fixture->openAccount(m_first)
                     ->queryValue(QStringLiteral("select count(*) from zc_item"))
                     .toInt(),
                 1);
    }

    // This connection never calls ConnectAct or Login. The list has four columns. Column 1 holds
    // the account code and column 2 the name.
    void accountListBeforeLogin() {
        const QString code = m_fixture->newAccount();
        TDatas datas(context());
        const wire::OpenAnswer list = accountList(datas);
        QCOMPARE(list.columns.size(), 4);
        // row stays -1 when the new code is missing from the list, which the QVERIFY below
        // rejects.
        int row = -1;
        for (int i = 0; i < list.rows.size(); ++i)
            if (list.rows[i][1].toString() == code)
                row = i;
        QVERIFY(row >= 0);
        // Renaming is a change of AccountName only, and allowed before login.
        const wire::ApplyAnswer renamed =
            datas.apply(applyRequest("dspAccounts", list.columns,
                                     {modifyRow(list.columns, list.rows[row], {{"AccountName", "分部"}})}));
        QVERIFY(renamed.failed.isEmpty());
        // Reads the same row index again, expecting the rename not to move the row.
        QCOMPARE(accountList(datas).rows[row][2].toString(), QStringLiteral("分部"));

        const QStringList before = accountCodes();
        // Each element is applied on its own: an insert, a delete, and a change of AccountNo. All
        // three must be refused with accountListRenameOnly.
        const QVector<wire::ChangeRow> refused[] = {
            {insertRow(list.columns, {{"AccountNo", "X1"}, {"AccountName", "x"}})},
            {deleteRow(list.rows[row])},
            {modifyRow(list.columns, list.rows[row], {{"AccountNo", "ZZ9"}})},
        };
        for (const QVector<wire::ChangeRow>& rows : refused)
            QCOMPARE(errorOf([&] { datas.apply(applyRequest("dspAccounts", list.columns, rows)); }),
                     msg::accountListRenameOnly());
        // A name made only of a blank counts as empty and is refused.
        QCOMPARE(errorOf([&] {
                     datas.apply(
                         applyRequest("dspAccounts", list.columns,
                                      {modifyRow(list.columns, list.rows[row], {{"AccountName", " "}})}));
                 }),
                 msg::accountNameEmpty());
        // None of the refused changes added or removed an account code.
        QCOMPARE(accountCodes(), before);
        // The system database serves its list only.
        QVERIFY(!errorOf([&] {
                     datas.open(openRequest("dspAccounts", QStringLiteral("select * from MSysNvInfo")));
                 }).isEmpty());
    }

    // Needs no login. CreateAccount takes a code, a name and a third text, and makes the folder
    // NEW1 holding NvData.mdb. "new1" is refused as a duplicate, so codes are compared without
    // regard to letter case.
    void createAndDeleteAccount() {
        TDatas datas(context());
        call(datas, "CreateAccount", {"NEW1", "新帐套", "新单位"});
        QVERIFY(accountCodes().contains("NEW1"));
        QVERIFY(QFileInfo::exists(QDir(m_fixture->dataDir()).filePath("NEW1/NvData.mdb")));
        QVERIFY(!errorOf([&] { call(datas, "CreateAccount", {"new1", "重复", ""}); }).isEmpty());

        // DeleteAccount needs the SYS password of the set being deleted. Once it is "adm", an
        // empty password is refused and both the list entry and the file remain.
        setPassword(QStringLiteral("NEW1"), QStringLiteral("SYS"), QStringLiteral("adm"));
        QCOMPARE(errorOf([&] { call(datas, "DeleteAccount", {"NEW1", ""}); }), msg::wrongSysPassword());
        QVERIFY(accountCodes().contains("NEW1"));
        QVERIFY(QFileInfo::exists(QDir(m_fixture->dataDir()).filePath("NEW1/NvData.mdb")));

        // With the right password, both the list entry and the whole NEW1 folder are gone.
        call(datas, "DeleteAccount", {"NEW1", "adm"});
        QVERIFY(!accountCodes().contains("NEW1"));
        QVERIFY(!QFileInfo::exists(QDir(m_fixture->dataDir()).filePath("NEW1")));
    }

    // Each row must fail without changing any folder or account code. This includes the empty code
    // that would name the data folder itself, and an unknown code.
    void accountOperationsRefused_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QVariantList>("args");
        QTest::newRow("create with a path as code") << "CreateAccount" << QVariantList{"../x", "x", ""};
        QTest::newRow("create with empty code") << "CreateAccount" << QVariantList{"", "x", ""};
        QTest::newRow("create with empty name") << "CreateAccount" << QVariantList{"OK1", "", ""};
        QTest::newRow("delete a path") << "DeleteAccount" << QVariantList{"../x", ""};
        QTest::newRow("delete the data folder") << "DeleteAccount" << QVariantList{"", ""};
        QTest::newRow("delete an unknown code") << "DeleteAccount" << QVariantList{"NONE1", ""};
    }

    // Folder names and account codes are recorded before the call and compared after it. The
    // template NvData.mdb must also still exist, which guards the "delete the data folder" row.
    void accountOperationsRefused() {
        QFETCH(QString, operation);
        QFETCH(QVariantList, args);
        const QStringList folders = folderNames();
        const QStringList codes = accountCodes();
        TDatas datas(context());
        QVERIFY(!errorOf([&] { call(datas, operation, args); }).isEmpty());
        QCOMPARE(folderNames(), folders);
        QCOMPARE(accountCodes(), codes);
        QVERIFY(QFileInfo::exists(QDir(m_fixture->dataDir()).filePath("NvData.mdb")));
    }

    // The new set's SYS password is empty, so the empty password passed here is the right one. The
    // refusal comes only from the set being in use.
    void deletingTheAccountInUseIsRefused() {
        const QString code = m_fixture->newAccount();
        auto datas = m_fixture->loginAsSys(code);
        QCOMPARE(errorOf([&] { datas->DeleteAccount(code, QString()); }), msg::accountInUse());
        // Nor from another connection while this one has it chosen.
        TDatas other(context());
        QCOMPARE(errorOf([&] { other.DeleteAccount(code, QString()); }), msg::accountInUse());
        QVERIFY(accountCodes().contains(code));
        // Destroying the session that chose the set releases it. The same DeleteAccount from the
        // other connection then succeeds.
        datas.reset();
        other.DeleteAccount(code, QString());
        QVERIFY(!accountCodes().contains(code));
    }

    // A report object is tied to a main session through the main session's token. It has no
    // account set or login of its own, so its reads follow whatever the main session has chosen
    // and whether it is logged in.
    void reportObject() {
        auto main = std::make_unique<TDatas>(context());
        main->ConnectAct(QString(), m_second, QString(), QString());
        const QString token = main->GetSessionToken();
        const wire::OpenRequest request = openRequest("pBbPub", QStringLiteral("select ItemNO from zc_item"));

        // This token belongs to no main session, so every request is refused with noMainSession.
        TDatasBb stranger(context(), QStringLiteral("0123456789abcdef"));
        QCOMPARE(errorOf([&] { stranger.open(request); }), msg::noMainSession());

        TDatasBb report(context(), token);
        // The main session has chosen m_second but is not logged in yet, so the report object is
        // refused as well.
        QCOMPARE(errorOf([&] { report.open(request); }), msg::loginRequired());
        main->Login(QStringLiteral("SYS"), QString());
        QCOMPARE(report.open(request).rows.value(0).value(0).toString(), QStringLiteral("SECOND"));
        // pKhXsHz is not offered by the report object, and the error names the provider.
        QCOMPARE(errorOf([&] { report.open(openRequest("pKhXsHz", QStringLiteral("select 1"))); }),
                 msg::providerUnavailable("pKhXsHz"));
        // After this SetFilter call, the same pBbPub request returns no rows.
        call(report, "SetFilter", {QVariantList{"adoPub", "ItemNO = 'NONE'"}});
        QVERIFY(report.open(request).rows.isEmpty());
        // Its statements pass the rule and the log too.
        QCOMPARE(errorOf([&] { report.execute(executeRequest("pBbPub", QStringLiteral("UPDATE zc_item"))); }),
                 msg::statementCancelled());

        // Once the main session is destroyed, the report object finds no main session again, even
        // though its token is unchanged.
        main.reset();
        QCOMPARE(errorOf([&] { report.open(request); }), msg::noMainSession());
    }

    // Names and GUIDs are matched without regard to letter case. The GUID must belong to the named
    // object, and the protocol version must match exactly. One more than kProtocolVersion is
    // refused.
    void objectsByName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("guid");
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("created");
        QTest::newRow("main object") << wire::kMainObjectName << wire::kMainObjectGuid
                                     << wire::kProtocolVersion << true;
        QTest::newRow("report object, names in other case")
            << QString::fromLatin1(wire::kReportObjectName).toLower()
            << QString::fromLatin1(wire::kReportObjectGuid).toLower() << wire::kProtocolVersion << true;
        QTest::newRow("guid of the other object")
            << wire::kMainObjectName << wire::kReportObjectGuid << wire::kProtocolVersion << false;
        QTest::newRow("unknown object")
            << "Zorbat.other" << wire::kMainObjectGuid << wire::kProtocolVersion << false;
        QTest::newRow("other version")
            << wire::kMainObjectName << wire::kMainObjectGuid << wire::kProtocolVersion + 1 << false;
    }

    void objectsByName() {
        QFETCH(QString, name);
        QFETCH(QString, guid);
        QFETCH(int, version);
        wire::HelloRequest hello{name, guid, version, QString()};
        std::unique_ptr<ServerObject> object;
        // errorOf catches the refusal, so object stays null when creation fails.
        const QString message = errorOf([&] { object = createServerObject(context(), hello); });
        QTEST(object != nullptr, "created");
        // An object is created exactly when no error message was produced.
        QCOMPARE(message.isEmpty(), object != nullptr);
    }

    // The texts a user reads in a message box are Chinese throughout; only the name SYS stays.
    void messagesWithoutEnglish_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("login required") << msg::loginRequired();
        QTest::newRow("no account set") << msg::noAccountSetChosen();
        QTest::newRow("account in use") << msg::accountInUse();
        QTest::newRow("wrong SYS password") << msg::wrongSysPassword();
        QTest::newRow("no SYS user") << msg::noSysUser();
        QTest::newRow("name empty") << msg::accountNameEmpty();
        QTest::newRow("list renames only") << msg::accountListRenameOnly();
        QTest::newRow("provider unavailable") << msg::providerUnavailable(QStringLiteral("中文名"));
        QTest::newRow("not applied") << msg::notApplied();
        QTest::newRow("report without main") << msg::noMainSession();
        // Internal errors become a user message without the exception's own text. Otherwise the
        // English "disk on fire" would fail the Latin-letter check.
        QTest::newRow("internal error")
            << errorAnswerFor(std::make_exception_ptr(std::runtime_error("disk on fire"))).message();
        QTest::newRow("out of memory") << errorAnswerFor(std::make_exception_ptr(std::bad_alloc())).message();
    }

    // Removes every "SYS", then fails on any Latin letter left over. An ASCII opening parenthesis
    // anywhere in the text also fails.
    void messagesWithoutEnglish() {
        QFETCH(QString, text);
        QString letters = text;
        letters.remove(QStringLiteral("SYS"));
        static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        QVERIFY2(!letters.contains(latin), qPrintable(text));
        QVERIFY(!text.contains(QLatin1Char('(')));
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
