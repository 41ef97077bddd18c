/*
 * Listens for client connections and hands each accepted descriptor either to a new Session thread
 * or, once the connection limit is reached, to a RefusedConnection that answers with a busy error.
 * ListenerPrivate keeps sessions under rising ids. A session's end callback runs on the session's
 * own thread: it lowers the atomic count at once and queues the join and erase onto the listener's
 * thread. stop() closes the server, deletes pending refusals, asks every session to stop and joins
 * them all, so a later reap finds nothing for those ids.
 */
#include "Listener.h"

#include "RefusedConnection.h"
#include "Session.h"
#include "core/Error.h"

#include <QPointer>
#include <QTcpServer>
#include <map>
#include <stdexcept>

namespace nv {

namespace {

/// Hands each accepted connection's descriptor on, so that the socket object can be created on the
/// thread that serves it.
class AcceptServer : public QTcpServer {
public:
    using QTcpServer::QTcpServer;
    std::function<void(qintptr)> accepted;

protected:
    // Overridden so no QTcpSocket is created on this thread; the raw descriptor goes to accepted,
    // and the socket object is made on the thread that serves the connection.
    void incomingConnection(qintptr socketDescriptor) override { accepted(socketDescriptor); }
};

QString endpointText(const QHostAddress& address, quint16 port) {
    const QString host = address == QHostAddress::Any ? QStringLiteral("0.0.0.0") : address.toString();
    return address.protocol() == QAbstractSocket::IPv6Protocol && address != QHostAddress::Any
               ? QStringLiteral("[%1]:%2").arg(host).arg(port)
               : QStringLiteral("%1:%2").arg(host).arg(port);
}

QString connectionsFull() {
    return QStringLiteral("服务器连接数已满");
}

} // namespace

class ListenerPrivate {
public:
    ListenerPrivate(Listener* owner, ServerContext& serverContext, ListenerSettings listenerSettings)
        : q(owner), context(serverContext), settings(std::move(listenerSettings)),
          server(new AcceptServer(owner)) {
        server->accepted = [this](qintptr descriptor) { accept(descriptor); };
    }

    void accept(qintptr descriptor);
    /// Joins and frees a session whose thread has ended (on the listener's thread).
    void reap(quint64 id);
    void announce() { emit q->sessionCountChanged(active.load()); }

    Listener* q;
    ServerContext& context;
    ListenerSettings settings;
    AcceptServer* server;
    std::atomic<int> active{0};
    quint64 nextId = 0;
    std::map<quint64, std::unique_ptr<Session>> sessions;
    QList<QPointer<RefusedConnection>> refused;
};

void ListenerPrivate::accept(qintptr descriptor) {
    // Ended sessions no longer count even before they are reaped, since ended lowers active at
    // once. With maxConnections 200 and 200 active, the next connection is refused.
    if (active.load() >= settings.maxConnections) {
        // QPointer entries turn null once their refusal has deleted itself, so removing them keeps
        // the list from growing with each refused connection.
        refused.removeAll(nullptr);
        refused.append(
            new RefusedConnection(descriptor, connectionsFull(), errc::serverBusy, settings.maxFrameSize, q));
        return;
    }
    const quint64 id = ++nextId;
    // Raised before the session starts, so a session that ends quickly cannot drive the count
    // below its true value.
    active.fetch_add(1);
    // Called on the session's thread when it is done; the count drops at once, the thread is joined
    // later on this thread.
    auto ended = [this, id] {
        active.fetch_sub(1);
        // Queued onto the listener's thread, because reap waits for the session thread and must
        // not run on that same thread.
        QMetaObject::invokeMethod(
            q,
            [this, id] {
                reap(id);
                announce();
            },
            Qt::QueuedConnection);
    };
    auto session = std::make_unique<Session>(context, descriptor, settings, std::move(ended));
    session->start();
    // Storing the session after start() is fine: ended only queues reap, which runs later on this
    // thread, so the entry exists by the time reap looks for it.
    sessions.emplace(id, std::move(session));
    announce();
}

void ListenerPrivate::reap(quint64 id) {
    const auto it = sessions.find(id);
    if (it == sessions.end())
        return; // already joined by stop()
    // Joins the finished thread before its Session object is destroyed.
    it->second->wait();
    sessions.erase(it);
}

Listener::Listener(ServerContext& context, ListenerSettings settings, QObject* parent)
    : QObject(parent), d(std::make_unique<ListenerPrivate>(this, context, std::move(settings))) {}

Listener::~Listener() {
    stop();
}

void Listener::start() {
    if (d->server->isListening())
        return;
    if (d->server->listen(d->settings.address, d->settings.port))
        return;
    const QString where = endpointText(d->settings.address, d->settings.port);
    QString message;
    // Port 80 without privileges gives SocketAccessError, so the message names the capability;
    // port 0 is excluded because it picks a free port.
    if (d->server->serverError() == QAbstractSocket::SocketAccessError && d->settings.port != 0 &&
        d->settings.port < 1024)
        message = QStringLiteral("cannot listen on %1: ports below 1024 need privileges (%2). Grant the "
                                 "program the capability CAP_NET_BIND_SERVICE, or run it with --port "
                                 "above 1024.")
                      .arg(where, d->server->errorString());
    else if (d->server->serverError() == QAbstractSocket::AddressInUseError)
        message = QStringLiteral("cannot listen on %1: the port is already in use (%2). Stop the program "
                                 "that uses it, or choose another port with --port.")
                      .arg(where, d->server->errorString());
    else
        message = QStringLiteral("cannot listen on %1: %2. Check --bind and --port.")
                      .arg(where, d->server->errorString());
    throw std::runtime_error(message.toStdString());
}

void Listener::stop() {
    // Closing first stops new accepts, so no session is added while the others are being stopped.
    d->server->close();
    for (RefusedConnection* refused : std::as_const(d->refused))
        delete refused;
    d->refused.clear();
    if (d->sessions.empty())
        return;
    // Every session closes its own socket on its own thread once it sees the flag.
    for (auto& [id, session] : d->sessions)
        session->requestStop();
    for (auto& [id, session] : d->sessions)
        session->wait();
    // Clearing the map makes any reap still queued for these ids return early.
    d->sessions.clear();
    d->announce();
}

quint16 Listener::serverPort() const {
    return d->server->serverPort();
}

int Listener::activeSessions() const {
    // Read from the atomic, so the value reflects sessions that ended on their own threads but are
    // not yet reaped.
    return d->active.load();
}

} // namespace nv
