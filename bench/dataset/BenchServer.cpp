#include "BenchServer.h"

#include "engine/Engine.h"
#include "schema/AccountStore.h"
#include "schema/DataFolder.h"
#include "schema/DemoData.h"

#include <QElapsedTimer>
#include <stdexcept>

namespace nv::bench {

BenchServer::BenchServer(int items, quint32 seed) {
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    ServerSettings settings;
    settings.dataDir = m_dir.filePath(QStringLiteral("data"));
    settings.failedLoginDelayMs = 0;
    m_context = std::make_unique<ServerContext>(settings);
    initDataFolder(settings.dataDir, settings.engine);
    AccountStore store(settings.dataDir, settings.engine);
    store.create({QString(), account(), QStringLiteral("基准测试"), QStringLiteral("测试单位")});
    auto database = openDatabase(store.databasePath(account()), settings.engine);
    QElapsedTimer timer;
    timer.start();
    generateDemoData(*database, {items, seed});
    m_generationMs = double(timer.nsecsElapsed()) / 1e6;
}

BenchServer::~BenchServer() {
    if (m_anchor) {
        onServerThread([&] {
            delete m_listener;
            m_listener = nullptr;
            delete m_anchor;
        });
        m_thread.quit();
        m_thread.wait();
    }
}

QString BenchServer::databasePath() const {
    return AccountStore(m_context->settings.dataDir, m_context->settings.engine).databasePath(account());
}

void BenchServer::start(int maxConnections) {
    m_thread.setObjectName(QStringLiteral("BenchServer"));
    m_thread.start();
    m_anchor = new QObject;
    m_anchor->moveToThread(&m_thread);
    QString error;
    onServerThread([&] {
        ListenerSettings settings;
        settings.address = QHostAddress::LocalHost;
        settings.port = 0;
        settings.maxConnections = maxConnections;
        m_listener = new Listener(*m_context, settings);
        try {
            m_listener->start();
            m_port = m_listener->serverPort();
        } catch (const std::exception& failure) {
            error = QString::fromStdString(failure.what());
        }
    });
    if (m_port == 0)
        throw std::runtime_error(error.toStdString());
}

void BenchServer::onServerThread(const std::function<void()>& work) {
    QMetaObject::invokeMethod(m_anchor, work, Qt::BlockingQueuedConnection);
}

} // namespace nv::bench
