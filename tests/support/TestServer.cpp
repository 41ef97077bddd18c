/*
 * Builds the temporary data folder that tests run against, and a server on top of it.
 * TestDataFolder's constructor makes the folder, the system database and the requested account
 * sets, seeding each one. It records any failure in m_error instead of throwing, and TestServer
 * starts its ListenerThread only when that succeeded. The remaining helpers open account or system
 * databases directly with the context's engine settings to add users, set or check passwords and
 * list account sets.
 */
#include "TestServer.h"

#include "schema/AccountStore.h"
#include "schema/DataFolder.h"
#include "server/PasswordHash.h"
#include "server/UserLogin.h"

#include <QDir>
#include <stdexcept>

namespace nv::test {

ServerSettings quickServerSettings() {
    ServerSettings settings;
    settings.engine.busyTimeoutMs = 5000;
    settings.failedLoginDelayMs = 0;
    settings.passwordIterations = 1000;
    return settings;
}

QList<TestAccount> twoAccountSets() {
    return {{QStringLiteral("T1"), QStringLiteral("测试帐套"), QStringLiteral("测试单位")},
            {QStringLiteral("T2"), QStringLiteral("第二帐套"), QString()}};
}

TestDataFolder::TestDataFolder(const TestServerSetup& setup) {
    ServerSettings settings = setup.settings;
    settings.dataDir = dataDir();
    // Made before the directory is checked, so context() has an object to return even when the
    // folder failed.
    m_context = std::make_unique<ServerContext>(settings);
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder: ") + m_dir.errorString();
        return;
    }
    try {
        initDataFolder(settings.dataDir, settings.engine);
        AccountStore store(settings.dataDir, settings.engine);
        for (const TestAccount& account : setup.accounts) {
            store.create({QString(), account.code, account.name, account.company});
            // The seed runs on each account set right after that set is created, in setup order,
            // before anything is served.
            if (setup.seed)
                setup.seed(*openAccount(account.code));
        }
    } catch (const std::exception& error) {
        m_error = QString::fromUtf8(error.what());
        return;
    }
    // openAccount() without a code falls back to this value; with no accounts in the setup it
    // stays empty.
    if (!setup.accounts.isEmpty())
        m_firstAccount = setup.accounts.first().code;
}

QString TestDataFolder::newAccount() {
    QString code;
    // Codes T1, T2, ... are tried in turn, skipping any folder that already exists; with only T1
    // from the default setup, the first call yields T2.
    do
        code = QStringLiteral("T%1").arg(++m_next);
    while (QDir(dataDir()).exists(code));
    AccountStore(dataDir(), m_context->settings.engine)
        .create({QString(), code, QStringLiteral("测试帐套 ") + code, QStringLiteral("测试单位")});
    return code;
}

std::unique_ptr<Connection> TestDataFolder::openAccount(const QString& code) const {
    const QString account = code.isEmpty() ? m_firstAccount : code;
    // An account set's database is NvData.mdb inside the folder named by its code.
    return openDatabase(QDir(dataDir()).filePath(account + QStringLiteral("/NvData.mdb")),
                        m_context->settings.engine);
}

QMap<QString, QString> TestDataFolder::accounts() const {
    QMap<QString, QString> result;
    auto db = openDatabase(QDir(dataDir()).filePath(QStringLiteral("NvSys.mdb")), m_context->settings.engine);
    auto rows = db->prepareNative(QStringLiteral("select AccountNo, AccountName from Act_NVSys"));
    while (rows->step())
        result.insert(rows->value(0).toString(), rows->value(1).toString());
    return result;
}

void TestDataFolder::addUser(const QString& account, int id, const QString& code, const QString& name,
                             const QString& group, const QString& password) const {
    auto db = openAccount(account);
    auto insert = db->prepareNative(
        QStringLiteral("insert into AppUser (ID, uCode, uName, gName) values (?, ?, ?, ?)"));
    insert->bind(1, id);
    insert->bind(2, code);
    insert->bind(3, name);
    insert->bind(4, group);
    insert->step();
    // The password goes in only as a hash, made with the context's iteration count, which
    // quickServerSettings keeps cheap.
    storePasswordHash(*db, code, PasswordHash::make(password, m_context->settings.passwordIterations));
}

void TestDataFolder::setPassword(const QString& account, const QString& code, const QString& password) const {
    auto db = openAccount(account);
    // The user is looked up first so that a missing user throws; the hash is then stored under the
    // code as the record holds it.
    const std::optional<UserRecord> user = findUser(*db, code);
    if (!user)
        throw std::runtime_error("no such user");
    storePasswordHash(*db, user->code, PasswordHash::make(password, m_context->settings.passwordIterations));
}

bool TestDataFolder::passwordIs(const QString& account, const QString& code, const QString& password) const {
    auto db = openAccount(account);
    const std::optional<UserRecord> user = findUser(*db, code);
    // False both for an unknown user and for a wrong password.
    return user && PasswordHash::verify(user->passwordHash, password);
}

TestServer::TestServer(const TestServerSetup& setup) : TestDataFolder(setup) {
    // No listener is started over a failed folder, so port() returns 0 and isValid() returns
    // false.
    if (TestDataFolder::isValid())
        m_net = std::make_unique<ListenerThread>(context(), setup.listener);
}

TestServer::~TestServer() = default;

QString TestServer::error() const {
    if (!TestDataFolder::isValid())
        return TestDataFolder::error();
    // The folder's error takes precedence; after that comes the listener's start error, or an
    // empty string.
    return m_net ? m_net->startError() : QString();
}

} // namespace nv::test
