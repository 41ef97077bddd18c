#pragma once

// A server for the dataset and server benchmarks, in the benchmark's own process: the tests' server
// (a temporary data folder served by a listener on its own thread on a loopback port; the benchmark's
// client blocks while the listener accepts through its event loop) with one account set filled with
// generated demo data, and the server settings as deployed.

#include "TestServer.h"

#include <QString>
#include <memory>

namespace nv::wire {
class RemoteConnection;
}

namespace nv::bench {

class BenchServer {
public:
    /// Builds the data folder and the account set "BENCH" with `items` demo items, then listens on
    /// 127.0.0.1 and a free port, serving at most `maxConnections` clients at once. Throws
    /// std::runtime_error when any of it fails.
    BenchServer(int items, quint32 seed, int maxConnections = ListenerSettings().maxConnections);

    quint16 port() const { return m_server->port(); }
    QString account() const { return QStringLiteral("BENCH"); }
    double generationMs() const { return m_generationMs; }
    /// The archive database of the account set, for readers that compare with the server.
    QString databasePath() const;
    const ServerSettings& settings() const { return m_server->context().settings; }

private:
    double m_generationMs = 0;
    std::unique_ptr<test::TestServer> m_server;
};

/// Connects to the main object on 127.0.0.1:`port`, opens the account set and logs in as SYS; every
/// request of the connection waits at most `timeoutMs`. Throws wire::RemoteError.
void connectAndLogin(wire::RemoteConnection& connection, quint16 port, const QString& account, int timeoutMs);

} // namespace nv::bench
