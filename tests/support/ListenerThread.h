#pragma once

// A real listener on a loopback port for tests and benchmarks: it runs on a thread of its own with its
// own event loop (the listener accepts through the event loop while the caller's clients block).

#include "server/ServerContext.h"
#include "server/net/Listener.h"
#include "wire/RemoteConnection.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <functional>
#include <memory>

namespace nv::test {

class ListenerThread {
public:
    /// Starts listening on 127.0.0.1 and a free port over `context`, which must outlive this object;
    /// `settings` gives the limits (its address and port are replaced). Check isListening().
    explicit ListenerThread(ServerContext& context, ListenerSettings settings = {});
    ~ListenerThread(); ///< stops the listener (clients see their connections close) and ends its thread
    ListenerThread(const ListenerThread&) = delete;
    ListenerThread& operator=(const ListenerThread&) = delete;

    bool isListening() const { return m_port != 0; }
    /// Why the listener did not start; empty when it listens.
    const QString& startError() const { return m_error; }
    quint16 port() const { return m_port; }
    int activeSessions() const { return m_listener ? m_listener->activeSessions() : 0; }
    /// The listener, for connecting to its signals (it lives on the server's thread).
    Listener* listener() const { return m_listener; }
    /// Stops the listener (on its thread) and waits until every session has ended.
    void stop();

    /// Waits until the listener serves no connection any more (the sessions of disconnected clients
    /// have closed their databases), at most `timeoutMs`. A database that one session is closing cannot
    /// be opened by another at that moment: the engine reads a newly opened file before it sets its
    /// busy timeout, so that open fails at once with "database is locked". Tests that connect again
    /// wait here first.
    bool waitForNoSessions(int timeoutMs = 5000) const;

    /// A connection to the main object.
    std::unique_ptr<wire::RemoteConnection> connect() const;
    /// A connection to the main object, pointed at an account set and logged in as SYS (empty
    /// password). Throws EngineError when the account set is refused.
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
    /// Woken on the server's thread whenever the session count changes.
    mutable QMutex m_mutex;
    mutable QWaitCondition m_sessionsChanged;
};

} // namespace nv::test
