/*
 * Starts a real server for client tests: a temporary data folder holding one account, optionally
 * seeded over a direct database connection, and a Listener on a loopback port that runs on its own
 * thread. Construction stops at the first failure and leaves the reason in m_error. The listener
 * is only created once the folder and account exist. Tests log a data module in as SYS through
 * connect, or reach the account file directly with openAccount. They call waitForNoSessions to let
 * earlier client sessions end.
 */
#include "ClientServerFixture.h"

#include "client/data/Dm.h"
#include "schema/AccountStore.h"
#include "schema/DataFolder.h"
#include "server/net/Listener.h"

#include <QDeadlineTimer>
#include <QDir>
#include <exception>
#include <stdexcept>

namespace nv::test {

namespace {

/// Runs `work` on the thread of `anchor` and waits for it.
void runOn(QObject* anchor, const std::function<void()>& work) {
    // BlockingQueuedConnection runs work on the anchor's thread and blocks the caller until it
    // returns. Calling it from that same thread would deadlock.
    QMetaObject::invokeMethod(anchor, work, Qt::BlockingQueuedConnection);
}

} // namespace

ClientServerFixture::ClientServerFixture(const std::function<void(Connection&)>& seed) {
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    ServerSettings settings;
    settings.dataDir = m_dir.filePath(QStringLiteral("data"));
    // Test settings: a 5 s busy timeout, no delay after a failed login, and few password
    // iterations so logins stay fast.
    settings.engine.busyTimeoutMs = 5000;
    settings.failedLoginDelayMs = 0;
    settings.passwordIterations = 1000;
    m_context = std::make_unique<ServerContext>(settings);
    try {
        initDataFolder(settings.dataDir, settings.engine);
        AccountStore(settings.dataDir, settings.engine)
            .create({QString(), accountCode(), QStringLiteral("测试帐套"), QStringLiteral("测试单位")});
        // Seeding happens before the listener starts, so no client can see unseeded data.
        if (seed)
            seed(*openAccount());
    } catch (const std::exception& error) {
        m_error = QString::fromUtf8(error.what());
        return;
    }

    m_thread.start();
    // The anchor has no parent, so it can be moved to the thread. The listener is created inside
    // the lambda, so it belongs to that thread.
    m_anchor = new QObject;
    m_anchor->moveToThread(&m_thread);
    runOn(m_anchor, [this] {
        ListenerSettings listen;
        listen.address = QHostAddress::LocalHost;
        // Port 0 lets the system choose a free port, which is read back after start.
        listen.port = 0;
        m_listener = new Listener(*m_context, listen);
        try {
            m_listener->start();
            m_port = m_listener->serverPort();
        } catch (const std::exception& error) {
            m_error = QString::fromUtf8(error.what());
        }
    });
}

ClientServerFixture::~ClientServerFixture() {
    // m_anchor is set only when setup reached the listener stage. The listener is deleted on its
    // own thread before that thread is stopped.
    if (m_anchor) {
        runOn(m_anchor, [this] {
            delete m_listener;
            m_listener = nullptr;
        });
        m_thread.quit();
        m_thread.wait();
        delete m_anchor;
    }
}

std::unique_ptr<Connection> ClientServerFixture::openAccount() const {
    return openDatabase(
        QDir(m_context->settings.dataDir).filePath(accountCode() + QStringLiteral("/NvData.mdb")),
        m_context->settings.engine);
}

bool ClientServerFixture::waitForNoSessions(int timeoutMs) const {
    QDeadlineTimer deadline(timeoutMs);
    // Polls every 2 ms and returns false once the timeout passes with sessions still active.
    while (m_listener && m_listener->activeSessions() > 0) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(2);
    }
    return true;
}

void ClientServerFixture::connect(TData& data) const {
    data.cn.setHost(QStringLiteral("127.0.0.1"));
    data.cn.setPort(m_port);
    data.cn.open();
    // Any ConnectAct result other than 0 throws. The result of Login is not checked.
    if (data.cn.call(QStringLiteral("ConnectAct"), {QString(), accountCode(), QString(), QString()})
            .toInt() != 0)
        throw std::runtime_error("ConnectAct refused the test account set");
    data.cn.call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});
}

} // namespace nv::test
