#pragma once

// A real listener on a loopback port for socket-level tests: it runs on a thread of its own with its
// own event loop (the listener accepts through the event loop while the test's clients block), over
// the data folder of a ServerFixture.

#include "ServerFixture.h"
#include "server/net/Listener.h"
#include "wire/RemoteConnection.h"

#include <QThread>
#include <memory>

namespace nv::test {

class NetServer {
public:
    /// Starts listening on 127.0.0.1 and a free port; `settings` gives the limits (its address and port
    /// are replaced). Check isListening().
    explicit NetServer(ServerFixture& fixture, ListenerSettings settings = {});
    ~NetServer(); ///< stops the listener and ends its thread
    NetServer(const NetServer&) = delete;
    NetServer& operator=(const NetServer&) = delete;

    bool isListening() const { return m_port != 0; }
    QString startError() const { return m_error; }
    quint16 port() const { return m_port; }
    int activeSessions() const { return m_listener ? m_listener->activeSessions() : 0; }
    /// The listener, for connecting to its signals (it lives on the server's thread).
    Listener* listener() const { return m_listener; }
    /// Stops the listener (on its thread) and waits until every session has ended.
    void stop();

    /// A connection to the main object.
    std::unique_ptr<wire::RemoteConnection> connect() const;
    /// A connection to the main object, pointed at an account set and logged in as SYS.
    std::unique_ptr<wire::RemoteConnection> loginAsSys(const QString& account) const;
    /// A connection to the report object of the client whose main connection is `main`.
    std::unique_ptr<wire::RemoteConnection> connectReport(const wire::RemoteConnection& main) const;

private:
    void onServerThread(const std::function<void()>& work);

    QThread m_thread;
    QObject* m_anchor = nullptr; ///< lives on m_thread; queued work runs through it
    Listener* m_listener = nullptr;
    quint16 m_port = 0;
    QString m_error;
};

/// An open request with SQL text.
wire::OpenRequest netOpen(const QString& provider, const QString& sql, int packetRows = -1);

/// A digest of every table of every database file in the data folder, to show that nothing changed.
QByteArray databaseFingerprint(ServerFixture& fixture);

} // namespace nv::test
