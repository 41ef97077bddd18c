#pragma once

// A real server for client tests: a temporary data folder with one account set, and the listener on a
// thread of its own (with its event loop) on a free loopback port.

#include "engine/Engine.h"
#include "server/ServerContext.h"

#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <memory>

namespace nv {
class Listener;
class TData;
} // namespace nv

namespace nv::test {

class ClientServerFixture {
public:
    /// Builds the data folder and the account set, lets `seed` add rows to its database, then starts
    /// the listener. isValid() tells whether all of it worked; error() says why not.
    explicit ClientServerFixture(const std::function<void(Connection&)>& seed = {});
    ~ClientServerFixture(); ///< stops the listener (clients see their connections close)
    ClientServerFixture(const ClientServerFixture&) = delete;
    ClientServerFixture& operator=(const ClientServerFixture&) = delete;

    bool isValid() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    quint16 port() const { return m_port; }
    QString accountCode() const { return QStringLiteral("T1"); }

    /// A direct engine connection to the account set's database, for checking results.
    std::unique_ptr<Connection> openAccount() const;

    /// Points the data module's main connection at this server, opens it, chooses the account set and
    /// logs in as SYS (empty password).
    void connect(TData& data) const;

    /// Waits until the server serves no connection any more (the sessions of disconnected clients have
    /// closed their databases). A database that one session is closing cannot be opened by another at
    /// that moment: the engine reads a newly opened file before it sets its busy timeout, so that open
    /// fails at once with "database is locked". Tests that connect again wait here first.
    bool waitForNoSessions(int timeoutMs = 5000) const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServerContext> m_context;
    QThread m_thread;
    QObject* m_anchor = nullptr; ///< lives on m_thread; the listener is made and destroyed through it
    Listener* m_listener = nullptr;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace nv::test
