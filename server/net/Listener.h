#pragma once

#include "server/ServerContext.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

namespace nv {

/// Limits of the listener and its sessions.
struct ListenerSettings {
    QHostAddress address = QHostAddress::Any; ///< all addresses unless --bind names one
    quint16 port = 211;                       ///< 0 picks a free port (tests)
    int maxConnections = 200;                 ///< further connections get an error answer and are closed
    qint64 maxFrameSize = qint64(64) * 1024 * 1024;
    int idleTimeoutMs = 30 * 60 * 1000; ///< a connection without a whole request this long is closed
    /// Until login a connection sends only small requests (hello, ConnectAct, Login, the account-set
    /// operations): a larger frame is refused before its bytes are kept.
    qint64 preLoginFrameSize = 16 * 1024;
    /// The first request (hello) must be complete this soon after the connection opened.
    int helloTimeoutMs = 10 * 1000;
};

class ListenerPrivate;

/// Accepts client connections and runs one session thread per connection; each session creates the
/// remote object its first request names and answers its requests one by one until the client says
/// bye, goes silent past the idle timeout, or the listener stops. Lives on the thread that runs the
/// Qt event loop (the program's main thread, or a test's).
class Listener : public QObject {
    Q_OBJECT

public:
    Listener(ServerContext& context, ListenerSettings settings, QObject* parent = nullptr);
    ~Listener() override; ///< stops and joins every session

    /// Starts listening. Throws std::runtime_error with a readable message when the address or port
    /// cannot be bound (for a port below 1024 the message says that it needs privileges and names
    /// --port).
    void start();
    /// Stops accepting, ends every session (their clients see the connection close) and waits for
    /// their threads.
    void stop();

    quint16 serverPort() const;
    /// Connections currently served.
    int activeSessions() const;

signals:
    void sessionCountChanged(int count);

private:
    std::unique_ptr<ListenerPrivate> d;
};

} // namespace nv
