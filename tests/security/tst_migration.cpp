// A data folder written by an earlier version keeps every password when the server opens it: user hashes
// move from AppUser.uPwdHash to the server-only table, the database password record becomes a PBKDF2
// hash, and nothing of either stays where client SQL could read it.

#include "ServerProcess.h"
#include "core/Error.h"
#include "engine/Engine.h"
#include "wire/WireError.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

using namespace nv;
using namespace nv::test;

namespace {

/// Copies the checked-in folder, so that the migration never changes the fixture itself.
bool copyFolder(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(path, target))
            return false;
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
    return true;
}

/// A value read without writing: opening for writing would already replace the password record.
QString storedValue(const QString& path, const QString& sql) {
    EngineSettings reading;
    reading.readOnly = true;
    return openDatabase(path, reading)->queryValue(sql).toString();
}

} // namespace

class TestMigration : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString dataDir() const { return m_dir.filePath(QStringLiteral("data")); }

    void login(ServerProcess& server, const QString& account, const QString& user, const QString& password,
               bool succeeds) {
        auto client = server.connect();
        QCOMPARE(client->call(QStringLiteral("ConnectAct"), {"", account, "", ""}).toInt(), 0);
        try {
            const QVariantMap answer = client->call(QStringLiteral("Login"), {user, password}).toMap();
            QVERIFY2(succeeds, qPrintable(user + QStringLiteral(" logged in with a wrong password")));
            QCOMPARE(answer.value(QStringLiteral("uCode")).toString(), user);
        } catch (const wire::RemoteError& e) {
            QVERIFY2(!succeeds, qPrintable(user + QStringLiteral(": ") + e.message()));
            QCOMPARE(e.code(), QString(errc::wrongPassword));
        }
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QVERIFY(copyFolder(qEnvironmentVariable("NV_LEGACY_DATA"), dataDir()));
        QVERIFY(storedValue(QDir(dataDir()).filePath("L1/NvData.mdb"),
                            "select uPwdHash from AppUser where uCode = 'U2'")
                    .startsWith(QLatin1String("pbkdf2-sha256$")));
        // The one-round record of earlier versions: "<salt>$<sha-256>".
        QCOMPARE(storedValue(QDir(dataDir()).filePath("L1/NvData.mdb"),
                             "select Value from MSysNvInfo where Name = 'PasswordHash'")
                     .count(QLatin1Char('$')),
                 1);
    }

    void logins_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("SYS of L1") << "L1"
                                   << "SYS"
                                   << "Alt-Pw-7" << true;
        QTest::newRow("SYS of L1, empty") << "L1"
                                          << "SYS"
                                          << "" << false;
        QTest::newRow("U2 of L1") << "L1"
                                  << "U2"
                                  << "Zweit-3" << true;
        QTest::newRow("U2 of L1, SYS's password") << "L1"
                                                  << "U2"
                                                  << "Alt-Pw-7" << false;
        QTest::newRow("template SYS") << ""
                                      << "SYS"
                                      << "" << true;
    }

    // Every password works after the first start and again after a restart (the migration runs once).
    void logins() {
        QFETCH(QString, account);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, succeeds);
        for (int start = 0; start < 2; ++start) {
            ServerProcess server(dataDir());
            QVERIFY2(server.waitUntilListening(), qPrintable(server.errors()));
            login(server, account, user, password, succeeds);
        }
    }

    void secretsMoved_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("secrets"); ///< rows of the server-only table; -1: a file without users
        QTest::newRow("system") << "NvSys.mdb" << -1;
        QTest::newRow("template") << "NvData.mdb" << 0;
        QTest::newRow("L1") << "L1/NvData.mdb" << 2;
    }

    void secretsMoved() {
        QFETCH(QString, file);
        QFETCH(int, secrets);
        const QString path = QDir(dataDir()).filePath(file);
        auto db = openDatabase(path, EngineSettings{});
        QVERIFY(db->queryValue("select Value from MSysNvInfo where Name = 'PasswordHash'")
                    .toString()
                    .startsWith(QLatin1String("pbkdf2-sha256$")));
        if (secrets < 0)
            return;
        QCOMPARE(db->queryValue("select count(*) from MSysNvSecret").toInt(), secrets);
        QCOMPARE(db->queryValue("select count(*) from AppUser where uPwdHash is not null and uPwdHash <> ''")
                     .toInt(),
                 0);
    }
};

QTEST_GUILESS_MAIN(TestMigration)
#include "tst_migration.moc"
