#include "ListenerThread.h"

#include "engine/EngineError.h"

#include <QDeadlineTimer>

namespace nv::test {

namespace {

// Used both as the per-call timeout and as the connect timeout of each client made here.
constexpr int kClientTimeoutMs = 20000;

} // namespace

ListenerThread::ListenerThread(ServerContext& context, ListenerSettings settings) {
    // Forced to loopback and port 0 so that the system picks a free port, which is read back into
    // m_port after start.
    settings.address = QHostAddress::LocalHost;
    settings.port = 0;
    m_thread.setObjectName(QStringLiteral("ListenerThread"));
    m_thread.start();
    // Made only after the thread runs and then moved onto it, so work queued on it executes in
    // that thread's event loop.
    m_anchor = new QObject;
    m_anchor->moveToThread(&m_thread);
    onServerThread([&] {
        m_listener = new Listener(context, settings);
        // Emitted on this thread after the count changed; the lock orders the wake-up after a waiter
        // has looked at the count.
        QObject::connect(
            m_listener, &Listener::sessionCountChanged, m_listener,
            [this] {
                const QMutexLocker lock(&m_mutex);
                m_sessionsChanged.wakeAll();
            },
            Qt::DirectConnection);
        // A failed start is kept in m_error and leaves m_port at 0, so isListening() reports it
        // instead of the constructor throwing.
        try {
            m_listener->start();
            m_port = m_listener->serverPort();
        } catch (const std::exception& error) {
            m_error = QString::fromStdString(error.what());
        }
    });
}

ListenerThread::~ListenerThread() {
    // The listener and the anchor are deleted on the thread they live on, before that thread's
    // loop is quit.
    onServerThread([&] {
        delete m_listener;
        m_listener = nullptr;
        delete m_anchor;
    });
    m_thread.quit();
    m_thread.wait();
}

void ListenerThread::onServerThread(const std::function<void()>& work) {
    QMetaObject::invokeMethod(m_anchor, work, Qt::BlockingQueuedConnection);
}

void ListenerThread::stop() {
    onServerThread([&] { m_listener->stop(); });
}

bool ListenerThread::waitForNoSessions(int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    const QMutexLocker lock(&m_mutex);
    while (activeSessions() > 0) {
        // After a timeout the count is read once more, because it may have reached zero without
        // the wake-up arriving in time.
        if (!m_sessionsChanged.wait(&m_mutex, deadline))
            return activeSessions() == 0;
    }
    return true;
}

std::unique_ptr<wire::RemoteConnection> ListenerThread::connect() const {
    auto connection = std::make_unique<wire::RemoteConnection>();
    connection->setTimeout(kClientTimeoutMs);
    connection->connectTo(QStringLiteral("127.0.0.1"), m_port, QLatin1String(wire::kMainObjectName),
                          QLatin1String(wire::kMainObjectGuid), kClientTimeoutMs);
    return connection;
}

std::unique_ptr<wire::RemoteConnection> ListenerThread::loginAsSys(const QString& account) const {
    auto connection = connect();
    if (connection->call(QStringLiteral("ConnectAct"), {QString(), account, QString(), QString()}).toInt() !=
        0)
        throw EngineError(QStringLiteral("ConnectAct refused %1").arg(account));
    connection->call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});
    return connection;
}

std::unique_ptr<wire::RemoteConnection>
ListenerThread::connectReport(const wire::RemoteConnection& main) const {
    auto connection = std::make_unique<wire::RemoteConnection>();
    connection->setTimeout(kClientTimeoutMs);
    connection->connectTo(QStringLiteral("127.0.0.1"), m_port, QLatin1String(wire::kReportObjectName),
                          QLatin1String(wire::kReportObjectGuid), kClientTimeoutMs, main.session());
    return connection;
}

} // namespace nv::test
