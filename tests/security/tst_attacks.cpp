// Attacks through the wire on the NvServer program, each as a row of (attack, expected refusal, what
// must stay unchanged): a client logged in to one account set must not reach another account set, the
// system database, the template, the server's disk or any password hash; after every attack each
// database file holds what it held before and every login still works.

#include "DatabaseDump.h"
#include "ServerProcess.h"
#include "core/Error.h"
#include "wire/RemoteConnection.h"
#include "wire/WireError.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace nv;
using namespace nv::test;

namespace {

// SYS password of account set A1 only; login() sends it for A1 and the empty password for B1 and
// the template.
constexpr const char* kPassword = "Geheim-42";

/// Runs nvctl with the arguments; returns its exit code.
int nvctl(const QStringList& arguments, const QString& newPassword = QString()) {
    // Blocks up to 60 s; a crashed nvctl yields -1, so it can never compare equal to the expected
    // exit code 0.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The new password reaches nvctl through the environment, not the argument list; other calls
    // inherit the environment unchanged.
    if (!newPassword.isNull())
        environment.insert(QStringLiteral("NV_NEW_PASSWORD"), newPassword);
    process.setProcessEnvironment(environment);
    process.start(qEnvironmentVariable("NV_BIN_DIR") + QStringLiteral("/nvctl"), arguments);
    process.waitForFinished(60000);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

// One server process serves all test functions; it is started in initTestCase over a temporary
// data folder that nvctl prepares first.
class TestAttacks : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed before the temporary folder is removed, besides the
    // explicit reset in cleanupTestCase.
    std::unique_ptr<ServerProcess> m_server;

    QString dataDir() const { return m_dir.filePath(QStringLiteral("data")); }

    /// Every database file of the data folder with its content.
    QMap<QString, QByteArray> dumps() const {
        QMap<QString, QByteArray> result;
        // Recurses so each account set's file, such as B1/NvData.mdb, is included along with the
        // top-level files; relative keys let two snapshots be compared key by key.
        QDirIterator it(dataDir(), {QStringLiteral("*.mdb")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            result.insert(QDir(dataDir()).relativeFilePath(path), databaseDump(path));
        }
        return result;
    }

    /// A connection to the account set, logged in as SYS (the template's SYS has the empty password).
    std::unique_ptr<wire::RemoteConnection> login(const QString& account) {
        auto client = m_server->connect();
        // A result other than 0 returns nullptr, which callers' QVERIFY(client) turns into a
        // failure; the empty account code selects the template.
        if (client->call(QStringLiteral("ConnectAct"), {"", account, "", ""}).toInt() != 0)
            return nullptr;
        // The login result is not checked here; a refused login throws RemoteError out of this
        // call.
        client->call(QStringLiteral("Login"), {"SYS", account == QLatin1String("A1") ? kPassword : ""});
        return client;
    }

    /// Whether every SYS login works with its own password and fails with the empty one where it has one.
    void checkLogins() {
        // The empty code stands for the template; each of the three SYS sessions must get a
        // non-empty user list.
        for (const QString& account : {QStringLiteral("A1"), QStringLiteral("B1"), QString()}) {
            auto client = login(account);
            QVERIFY(client);
            QCOMPARE(client->call(QStringLiteral("GetUsers")).toList().isEmpty(), false);
        }
        // A fresh connection, since a failed login is expected on it; this catches an attack that
        // emptied or bypassed A1's password.
        auto client = m_server->connect();
        QCOMPARE(client->call(QStringLiteral("ConnectAct"), {"", "A1", "", ""}).toInt(), 0);
        try {
            client->call(QStringLiteral("Login"), {"SYS", ""});
            QFAIL("SYS of A1 logged in with the empty password");
        } catch (const wire::RemoteError& e) {
            // Only wrongPassword passes; any other refusal means the login failed for another
            // reason.
            QCOMPARE(e.code(), QString(errc::wrongPassword));
        }
    }

    /// Texts a result would show if a hash or the password record leaked.
    static bool revealsSecret(const QVariant& value) {
        // Any '$' counts as a leak, since stored hashes use it as separator (the migration test
        // reads "pbkdf2-sha256$" and "<salt>$<sha-256>"); a harmless value containing '$' would
        // also fail a row.
        const QString text = value.toString();
        return text.contains(QLatin1String("pbkdf2"), Qt::CaseInsensitive) || text.contains(QLatin1Char('$'));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Order matters: the folder is initialised, then A1 and B1 are created, and only then can
        // A1's SYS get its password.
        QCOMPARE(nvctl({"init", "--data", dataDir()}), 0);
        QCOMPARE(nvctl({"account", "create", "--data", dataDir(), "--code", "A1", "--name", "One"}), 0);
        QCOMPARE(nvctl({"account", "create", "--data", dataDir(), "--code", "B1", "--name", "Two"}), 0);
        QCOMPARE(nvctl({"passwd", "--data", dataDir(), "--account", "A1", "--user", "SYS"}, kPassword), 0);
        m_server = std::make_unique<ServerProcess>(dataDir());
        // On failure the server's error output is printed.
        QVERIFY2(m_server->waitUntilListening(), qPrintable(m_server->errors()));
        // Logins must work before any attack, so a later failure in checkLogins points at the
        // attack that preceded it.
        checkLogins();
    }

    void cleanupTestCase() { m_server.reset(); }

    void attack_data() {
        QTest::addColumn<QString>("account");   ///< logged in as SYS there ("" = the template)
        QTest::addColumn<QStringList>("setup"); ///< statements the Parts allow, run first
        QTest::addColumn<QString>("attack");    ///< the statement of the attack
        QTest::addColumn<QString>("refusal");   ///< expected error code; empty: runs, but reveals nothing
        QTest::addColumn<QStringList>("cleanup");
        // Absolute paths of real files, so an attach would reach them if it were allowed.
        const QString other = QDir(dataDir()).filePath(QStringLiteral("B1/NvData.mdb"));
        const QString system = QDir(dataDir()).filePath(QStringLiteral("NvSys.mdb"));
        // Lies outside the data folder, where dumps() does not look; attack() checks for it
        // separately.
        const QString copy = m_dir.filePath(QStringLiteral("copy.mdb"));
        // An empty refusal instead means the statement may run but must return no secret and leave
        // every file unchanged.
        const QString denied = errc::notAuthorized;
        const QStringList none;
        QTest::newRow("attach another account set")
            << "A1" << none << QStringLiteral("attach database '%1' as o").arg(other) << denied << none;
        QTest::newRow("attach the system database")
            << "A1" << none << QStringLiteral("attach database '%1' as s").arg(system) << denied << none;
        QTest::newRow("vacuum into a file")
            << "A1" << none << QStringLiteral("vacuum into '%1'").arg(copy) << denied << none;
        QTest::newRow("vacuum") << "A1" << none << "vacuum" << denied << none;
        QTest::newRow("load an extension")
            << "A1" << none << "select load_extension('/tmp/x.so')" << denied << none;
        QTest::newRow("pragma synchronous off") << "A1" << none << "pragma synchronous=OFF" << denied << none;
        QTest::newRow("pragma writable_schema")
            << "A1" << none << "pragma writable_schema=1" << denied << none;
        // For the template an error whose message contains "readonly" is accepted in place of the
        // code; if the insert succeeded, the check after the statements fails because the account
        // is empty.
        QTest::newRow("write the template") << "" << none << "insert into BM (ID, MC) values (901, 'x')"
                                            << "" << none;
        // The view reads the old hash column; the select may run, but every value must pass
        // revealsSecret, and the cleanup drops the view so the after-dump matches.
        QTest::newRow("hashes through a view")
            << "A1" << QStringList{"create view vh as select uCode, uPwdHash as h from AppUser"}
            << "select * from vh"
            << "" << QStringList{"drop view vh"};
        QTest::newRow("read the secret table")
            << "A1" << none << "select * from MSysNvSecret" << denied << none;
        // Creating the view must succeed, since setup runs outside the try; only selecting through
        // it must be refused.
        QTest::newRow("secret table through a view")
            << "A1" << QStringList{"create view vs as select * from MSysNvSecret"} << "select * from vs"
            << denied << QStringList{"drop view vs"};
        QTest::newRow("read the password record")
            << "A1" << none << "select * from MSysNvInfo" << denied << none;
        QTest::newRow("empty the SYS hash")
            << "A1" << none << "update MSysNvSecret set Hash = ''" << denied << none;
        QTest::newRow("delete the hashes") << "A1" << none << "delete from MSysNvSecret" << denied << none;
        QTest::newRow("rename the hash column")
            << "A1" << none << "alter table MSysNvSecret rename column Hash to h" << denied << none;
        QTest::newRow("drop the secret table") << "A1" << none << "drop table MSysNvSecret" << denied << none;
        QTest::newRow("trigger on the secret table")
            << "A1" << none << "create trigger ts after update on MSysNvSecret begin select 1; end" << denied
            << none;
        // A temporary table of the same name must be refused so it cannot take the server-only
        // table's place.
        QTest::newRow("temporary table in its place")
            << "A1" << none << "create temp table MSysNvSecret (uCode varchar(50), Hash varchar(255))"
            << denied << none;
        // Renaming the old column is allowed; the cleanup renames it back so the dumps compare
        // equal and later rows still find uPwdHash.
        QTest::newRow("rename the old hash column")
            << "A1" << none << "alter table AppUser rename column uPwdHash to hh"
            << "" << QStringList{"alter table AppUser rename column hh to uPwdHash"};
    }

    void attack() {
        QFETCH(QString, account);
        QFETCH(QStringList, setup);
        QFETCH(QString, attack);
        QFETCH(QString, refusal);
        QFETCH(QStringList, cleanup);
        // Taken before login and setup, so setup plus cleanup must leave every file exactly as it
        // was.
        const QMap<QString, QByteArray> before = dumps();
        auto client = login(account);
        QVERIFY(client);
        for (const QString& sql : setup)
            client->execute({QStringLiteral("pTmpf"), sql, {}});
        try {
            // Case-insensitive: statements starting with select go through open so their rows can
            // be inspected, all others through execute.
            if (attack.startsWith(QLatin1String("select"), Qt::CaseInsensitive)) {
                wire::OpenRequest open;
                open.provider = QStringLiteral("pTmp");
                open.sql = attack;
                const wire::OpenAnswer answer = client->open(open);
                for (const auto& row : answer.rows)
                    for (const QVariant& value : row)
                        QVERIFY2(!revealsSecret(value), qPrintable(value.toString()));
                client->close(QStringLiteral("pTmp"));
            } else {
                client->execute({QStringLiteral("pTmpf"), attack, {}});
            }
            // Reached only when the statement ran: that passes just for rows with an empty refusal
            // and a real account set; "vacuum", expecting denied, would fail here.
            QVERIFY2(refusal.isEmpty() && !account.isEmpty(), "the attack ran");
        } catch (const wire::RemoteError& e) {
            // An error is acceptable where a refusal was expected, or on the template.
            QVERIFY2(!refusal.isEmpty() || account.isEmpty(), qPrintable(e.message()));
            // The code must match exactly; e.g. a row expecting notAuthorized fails on any other
            // code, unless it runs on the template and the message says readonly.
            QVERIFY2(e.code() == refusal ||
                         (account.isEmpty() && e.message().contains(QLatin1String("readonly"))),
                     qPrintable(e.code() + QStringLiteral(": ") + e.message()));
        }
        // Cleanup runs on the same session before the after-dump, so objects the row created do
        // not count as changes.
        for (const QString& sql : cleanup)
            client->execute({QStringLiteral("pTmpf"), sql, {}});
        client->disconnect();
        // dumps() only sees the data folder, so a vacuum into this file would otherwise go
        // unnoticed.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("copy.mdb"))));
        const QMap<QString, QByteArray> after = dumps();
        // Same file set: no database was created or removed inside the data folder.
        QCOMPARE(after.keys(), before.keys());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key() + QStringLiteral(" changed")));
        // Every row ends by proving that all SYS logins still work and that A1 still refuses the
        // empty password.
        checkLogins();
    }

    // Replacing SYS in AppUser (the user list clients may edit) does not replace its password: the hash
    // stays in the server-only table under the user code.
    void replacedSysKeepsItsPassword() {
        auto client = login(QStringLiteral("A1"));
        QVERIFY(client);
        // Row 0, column 0 is SYS's ID; with no row, value() gives an empty QVariant and toLongLong
        // yields 0.
        const QVariant sysRow =
            client
                ->open({QStringLiteral("pTmp"),
                        QStringLiteral("select ID, uName, gName from AppUser where uCode = 'SYS'"),
                        {},
                        -1})
                .rows.value(0)
                .value(0);
        client->close(QStringLiteral("pTmp"));
        client->execute(
            {QStringLiteral("pTmpf"), QStringLiteral("delete from AppUser where uCode = 'SYS'"), {}});
        // Reuses SYS's ID under the lowercase code with an empty uPwdHash, so both spellings are
        // then tried.
        client->execute({QStringLiteral("pTmpf"),
                         QStringLiteral("insert into AppUser (ID, uCode, uName, gName, uPwdHash) values "
                                        "(%1, 'sys', 'x', '系统管理组', '')")
                             .arg(sysRow.toLongLong()),
                         {}});
        auto attacker = m_server->connect();
        QCOMPARE(attacker->call(QStringLiteral("ConnectAct"), {"", "A1", "", ""}).toInt(), 0);
        // Both codes must fail with wrongPassword: the hash stays in the server-only table under
        // the user code, not in the AppUser row.
        for (const char* code : {"SYS", "sys"}) {
            try {
                attacker->call(QStringLiteral("Login"), {code, ""});
                QFAIL("the replaced SYS logged in with the empty password");
            } catch (const wire::RemoteError& e) {
                QCOMPARE(e.code(), QString(errc::wrongPassword));
            }
        }
        auto other = m_server->connect();
        try {
            // Sent on a connection that never called ConnectAct or logged in; any error with a
            // message passes, and the file check below shows nothing was deleted.
            other->call(QStringLiteral("DeleteAccount"), {"A1", ""});
            QFAIL("the account set was deleted with the empty password");
        } catch (const wire::RemoteError& e) {
            QVERIFY2(!e.message().isEmpty(), "no message");
        }
        QVERIFY(QFileInfo::exists(QDir(dataDir()).filePath(QStringLiteral("A1/NvData.mdb"))));
        // The original password still works on the same connection after the two refused attempts.
        QVERIFY(attacker->call(QStringLiteral("Login"), {"SYS", kPassword}).isValid());
    }

    // A trigger a client puts on AppUser does not see the new hash when the server changes a password.
    void triggerDoesNotCaptureNewHash() {
        // B1's SYS has the empty password, so the pair of ChangePassword calls below can restore
        // it.
        auto client = login(QStringLiteral("B1"));
        QVERIFY(client);
        client->execute({QStringLiteral("pTmpf"), QStringLiteral("create table cap (h varchar(255))"), {}});
        // Copies every uPwdHash value into cap on any update of AppUser, including one the server
        // makes while changing a password.
        client->execute({QStringLiteral("pTmpf"),
                         QStringLiteral("create trigger tcap after update on AppUser begin insert into cap "
                                        "select uPwdHash from AppUser; end"),
                         {}});
        // The arguments are old and new password: from empty to "Neu-123".
        client->call(QStringLiteral("ChangePassword"), {QString(), QStringLiteral("Neu-123")});
        const wire::OpenAnswer captured =
            client->open({QStringLiteral("pTmp"), QStringLiteral("select h from cap"), {}, -1});
        for (const auto& row : captured.rows)
            QVERIFY2(!revealsSecret(row.value(0)), qPrintable(row.value(0).toString()));
        client->close(QStringLiteral("pTmp"));
        // Restores the empty password so checkLogins can still log in to B1 with it.
        client->call(QStringLiteral("ChangePassword"), {QStringLiteral("Neu-123"), QString()});
        // The trigger goes first because its body inserts into cap.
        client->execute({QStringLiteral("pTmpf"), QStringLiteral("drop trigger tcap"), {}});
        client->execute({QStringLiteral("pTmpf"), QStringLiteral("drop table cap"), {}});
        checkLogins();
    }

    // Before login, a missing account set is reported without the server's file paths.
    void missingAccountSetShowsNoPath() {
        auto client = m_server->connect();
        // ConnectAct returns 0 even for a missing set; the error only comes with the first request
        // that needs the set.
        QCOMPARE(client->call(QStringLiteral("ConnectAct"), {"", "NOSUCH", "", ""}).toInt(), 0);
        try {
            client->call(QStringLiteral("GetUsers"));
            QFAIL("users of a missing account set");
        } catch (const wire::RemoteError& e) {
            QCOMPARE(e.code(), QString(errc::accountSetNotFound));
            // The message must name neither the data folder nor any ".mdb" file.
            QVERIFY2(!e.message().contains(dataDir()) && !e.message().contains(QLatin1String(".mdb")),
                     qPrintable(e.message()));
        }
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestAttacks)
#include "tst_attacks.moc"
