#pragma once

// The server side of tests that need real data: a temporary data folder of their own (the system
// database, the template and account sets made from it), and a TestServer that serves it through a
// listener on its own thread on a free loopback port.

#include "ListenerThread.h"
#include "engine/Engine.h"
#include "server/ServerContext.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace nv::test {

/// An account set to make in a test data folder.
struct TestAccount {
    QString code;
    QString name;
    QString company;
};

/// Server settings for tests: logins are not slowed down after a failure, password hashes are cheap,
/// and a statement waits at most 5 s for another connection's lock.
ServerSettings quickServerSettings();

/// How a test data folder is built and served. Every member has a default, so that a test names only
/// what it changes: `TestServer server({.seed = fill});`.
struct TestServerSetup {
    /// The account sets made in the data folder, in this order; none for tests that make their own.
    QList<TestAccount> accounts{
        {QStringLiteral("T1"), QStringLiteral("测试帐套"), QStringLiteral("测试单位")}};
    /// Fills the database of every account set above before anything is served.
    std::function<void(Connection& db)> seed{};
    /// The server's settings; the data folder is replaced by the temporary one.
    ServerSettings settings = quickServerSettings();
    /// The listener's limits (TestServer only); address and port are replaced by loopback and a free port.
    ListenerSettings listener{};
};

/// The account sets "T1" (测试帐套, 测试单位) and "T2" (第二帐套, no company).
QList<TestAccount> twoAccountSets();

/// A data folder in a temporary directory of its own, with the context a server built on it shares.
class TestDataFolder {
public:
    /// Builds the folder and the account sets of `setup` and seeds them. isValid() tells whether all of
    /// it worked; error() says why not.
    explicit TestDataFolder(const TestServerSetup& setup = {});
    TestDataFolder(const TestDataFolder&) = delete;
    TestDataFolder& operator=(const TestDataFolder&) = delete;

    bool isValid() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    ServerContext& context() { return *m_context; }
    const ServerContext& context() const { return *m_context; }
    QString dataDir() const { return m_dir.filePath(QStringLiteral("data")); }

    /// Makes a further account set under a code not used before ("T<n>") and returns the code.
    QString newAccount();
    /// A direct engine connection to an account set's database, for seeding and checking results;
    /// without a code, to the first account set of the setup.
    std::unique_ptr<Connection> openAccount(const QString& code = QString()) const;
    /// Code → name of every registered account set, read from the system database.
    QMap<QString, QString> accounts() const;

    /// Adds a user with a password to an account set.
    void addUser(const QString& account, int id, const QString& code, const QString& name,
                 const QString& group, const QString& password) const;
    /// Sets the password of an existing user; throws std::runtime_error when there is no such user.
    void setPassword(const QString& account, const QString& code, const QString& password) const;
    /// Whether the user's stored password is `password`.
    bool passwordIs(const QString& account, const QString& code, const QString& password) const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServerContext> m_context;
    QString m_firstAccount;
    QString m_error;
    int m_next = 0;
};

/// A test data folder served by a real listener on a thread of its own on a free loopback port.
class TestServer : public TestDataFolder {
public:
    /// Builds and seeds the data folder, then starts listening with `setup.listener`.
    explicit TestServer(const TestServerSetup& setup = {});
    ~TestServer(); ///< stops the listener (clients see their connections close)

    bool isValid() const { return TestDataFolder::isValid() && m_net && m_net->isListening(); }
    QString error() const;
    quint16 port() const { return m_net ? m_net->port() : 0; }

    /// The listener and the connections to it (see ListenerThread).
    ListenerThread& net() { return *m_net; }
    const ListenerThread& net() const { return *m_net; }
    int activeSessions() const { return m_net->activeSessions(); }
    bool waitForNoSessions(int timeoutMs = 5000) const { return m_net->waitForNoSessions(timeoutMs); }
    std::unique_ptr<wire::RemoteConnection> connect() const { return m_net->connect(); }
    std::unique_ptr<wire::RemoteConnection> loginAsSys(const QString& account) const {
        return m_net->loginAsSys(account);
    }

private:
    std::unique_ptr<ListenerThread> m_net;
};

} // namespace nv::test
