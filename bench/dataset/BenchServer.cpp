/*
 * Starts an in-process test server whose one account is filled with generated demo data, timing
 * only the generation, and gives the benchmarks its port, account, settings and database path.
 * connectAndLogin then brings a client connection to a logged-in state on that server. The
 * constructor throws unless the server reports isValid, so a constructed BenchServer always holds
 * a server that passed that check.
 */
#include "BenchServer.h"

#include "schema/AccountStore.h"
#include "schema/DemoData.h"
#include "wire/RemoteConnection.h"

#include <QElapsedTimer>
#include <stdexcept>

namespace nv::bench {

BenchServer::BenchServer(int items, quint32 seed, int maxConnections) {
    test::TestServerSetup setup;
    setup.accounts = {{account(), QStringLiteral("基准测试"), QStringLiteral("测试单位")}};
    // The settings as deployed (lock waits, password hashing), only without the failed-login delay.
    setup.settings = ServerSettings();
    setup.settings.failedLoginDelayMs = 0;
    // The lambda captures the constructor's parameters and this by reference, so it is only valid
    // while the constructor is still running.
    setup.seed = [&](Connection& database) {
        QElapsedTimer timer;
        timer.start();
        generateDemoData(database, {items, seed});
        m_generationMs = double(timer.nsecsElapsed()) / 1e6;
    };
    setup.listener.maxConnections = maxConnections;
    m_server = std::make_unique<test::TestServer>(setup);
    if (!m_server->isValid())
        throw std::runtime_error(m_server->error().toStdString());
}

QString BenchServer::databasePath() const {
    return AccountStore(m_server->dataDir(), settings().engine).databasePath(account());
}

void connectAndLogin(wire::RemoteConnection& connection, quint16 port, const QString& account,
                     int timeoutMs) {
    connection.setTimeout(timeoutMs);
    connection.connectTo(QStringLiteral("127.0.0.1"), port, QLatin1String(wire::kMainObjectName),
                         QLatin1String(wire::kMainObjectGuid), timeoutMs);
    // The account is the second of four arguments; the other three stay empty.
    connection.call(QStringLiteral("ConnectAct"), {QString(), account, QString(), QString()});
    connection.call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});
}

} // namespace nv::bench
