#pragma once

// A real server for the session tests: a temporary data folder with account sets, the listener on a
// thread of its own (with its event loop) on a free loopback port, and a settings folder of the client
// (NV_CLIENT_HOME) that points at it.

#include "engine/Engine.h"
#include "server/ServerContext.h"
#include "server/net/Listener.h"

#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

namespace nv::test {

class SessionServer {
public:
    /// Builds the data folder with the account sets "T1" (测试帐套) and "T2" (第二帐套) and starts
    /// listening with `settings` (address and port are replaced by loopback and a free port).
    explicit SessionServer(ListenerSettings settings = {});
    ~SessionServer();
    SessionServer(const SessionServer&) = delete;
    SessionServer& operator=(const SessionServer&) = delete;

    bool isValid() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    quint16 port() const { return m_port; }
    QString dataDir() const;
    ServerContext& context() { return *m_context; }

    /// A direct engine connection to an account set's database, for seeding and checking.
    std::unique_ptr<Connection> openAccount(const QString& code) const;
    /// Adds a user with a password to an account set.
    void addUser(const QString& account, int id, const QString& code, const QString& name,
                 const QString& group, const QString& password) const;
    /// Sets the password of an existing user.
    void setPassword(const QString& account, const QString& code, const QString& password) const;
    /// Whether the user's stored password is `password`.
    bool passwordIs(const QString& account, const QString& code, const QString& password) const;
    /// Code → name of every registered account set, read from the system database.
    QMap<QString, QString> accounts() const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServerContext> m_context;
    QThread m_thread;
    QObject* m_anchor = nullptr;
    Listener* m_listener = nullptr;
    quint16 m_port = 0;
    QString m_error;
};

/// A settings folder of the client for one test: NV_CLIENT_HOME points at it while it lives.
class ClientHome {
public:
    ClientHome();
    ~ClientHome();
    ClientHome(const ClientHome&) = delete;
    ClientHome& operator=(const ClientHome&) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    /// Writes SysConfig.ini with these lines.
    void writeSysConfig(const QStringList& lines) const;
    /// SysConfig.ini naming the server on loopback.
    void pointAt(const SessionServer& server) const;
    /// Creates the System folder, so that the login dialog does not take this for the first run.
    void markNotFirstRun() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

} // namespace nv::test
