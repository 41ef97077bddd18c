#pragma once

// A server for the dataset and server benchmarks, in the benchmark's own process: a temporary data
// folder with one account set filled with generated demo data, served by a listener on a loopback port
// that runs on a thread of its own (the benchmark's client blocks while the listener accepts through
// its event loop).

#include "server/ServerContext.h"
#include "server/net/Listener.h"

#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

namespace nv::bench {

class BenchServer {
public:
    /// Builds the data folder and the account set "BENCH" with `items` demo items; throws on failure.
    BenchServer(int items, quint32 seed);
    ~BenchServer();
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;

    /// Starts listening on 127.0.0.1 and a free port, serving at most `maxConnections` clients at once;
    /// throws std::runtime_error when it cannot.
    void start(int maxConnections = ListenerSettings().maxConnections);
    quint16 port() const { return m_port; }
    QString account() const { return QStringLiteral("BENCH"); }
    double generationMs() const { return m_generationMs; }
    /// The archive database of the account set, for readers that compare with the server.
    QString databasePath() const;
    const ServerSettings& settings() const { return m_context->settings; }

private:
    void onServerThread(const std::function<void()>& work);

    QTemporaryDir m_dir;
    std::unique_ptr<ServerContext> m_context;
    QThread m_thread;
    QObject* m_anchor = nullptr; ///< lives on m_thread; work is queued through it
    Listener* m_listener = nullptr;
    quint16 m_port = 0;
    double m_generationMs = 0;
};

} // namespace nv::bench
