/*
 * Runs a concurrent load in which each client thread has its own RemoteConnection and writes only
 * its own ClientResult. The threads share only the two latches and the deadline. loadThroughServer
 * waits on the ready latch until every client has tried to log in, then sets the deadline and
 * opens the start latch, so login time stays outside the measured window. After joining the
 * threads, it sums the per-client results into LoadFigures.
 */
#include "LoadBench.h"

#include "BenchServer.h"
#include "CpuTime.h"
#include "RemoteReads.h"
#include "wire/RemoteConnection.h"

#include <chrono>
#include <latch>
#include <random>
#include <thread>
#include <vector>

namespace nv::bench {

namespace {

using Clock = std::chrono::steady_clock;

/// Each client stops after this many transactions even when its time is not up.
constexpr qint64 kMaxTransactionsPerClient = 10'000'000;

// One per client, written only by that client's thread and read by loadThroughServer after the
// join.
struct ClientResult {
    qint64 transactions = 0;
    qint64 failures = 0;
    // Failed transactions add nothing here, so the average latency covers successful transactions
    // only.
    double busyMs = 0; ///< time spent in successful transactions
    QString firstFailure;

    void fail(const QString& message) {
        if (failures++ == 0)
            firstFailure = message;
    }
};

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

/// One client: logs in, waits for the start, then repeats the transaction until `deadline`.
void runClient(int index, quint16 port, const QString& account, const QStringList& keys, int timeoutMs,
               std::latch& ready, std::latch& start, const Clock::time_point& deadline,
               ClientResult& result) {
    wire::RemoteConnection connection;
    bool loggedIn = false;
    try {
        connectAndLogin(connection, port, account, timeoutMs);
        loggedIn = true;
    } catch (const wire::RemoteError& error) {
        result.fail(QStringLiteral("login: ") + error.message());
    }
    // The count_down also happens after a failed login, so the main thread's wait on ready cannot
    // hang.
    ready.count_down();
    // The deadline is read only after start opens; it is written before start.count_down, and the
    // latch makes that write visible to this thread.
    start.wait();
    if (!loggedIn)
        return;

    // Each client gets its own seed from its index, so clients pick different key sequences and
    // each sequence repeats from run to run.
    std::mt19937_64 random(0x9e3779b97f4a7c15ULL + quint64(index));
    // keys is non-empty here, because loadThroughServer returns before starting threads when it is
    // empty.
    std::uniform_int_distribution<qsizetype> pick(0, keys.size() - 1);
    const QString select = loadSelectSql();
    const QString update = loadUpdateSql();
    const QString remark = QStringLiteral("并发更新 %1").arg(index);
    while (Clock::now() < deadline && result.transactions < kMaxTransactionsPerClient) {
        const QString& key = keys.at(pick(random));
        const Clock::time_point begun = Clock::now();
        try {
            const wire::OpenAnswer open = connection.open({kBenchProvider, select, {{"k", key}}, 50});
            // A wrong row count is a failure; continue skips the update and adds nothing to busy
            // time.
            if (open.rows.size() != 1) {
                result.fail(QStringLiteral("select by key returned %1 rows").arg(open.rows.size()));
                continue;
            }
            const qint64 changed = connection.execute({kBenchProvider, update, {{"bz", remark}, {"k", key}}});
            if (changed != 1) {
                result.fail(QStringLiteral("update by key changed %1 rows").arg(changed));
                continue;
            }
            ++result.transactions;
            result.busyMs += msBetween(begun, Clock::now());
        } catch (const wire::RemoteError& error) {
            result.fail(error.message());
            // Errors that keep the connection are counted and the loop moves on to the next key.
            if (!error.connectionLost())
                continue;
            // A lost connection is opened again while there is time; each failed attempt counts.
            while (Clock::now() < deadline) {
                try {
                    connectAndLogin(connection, port, account, timeoutMs);
                    break;
                } catch (const wire::RemoteError& again) {
                    result.fail(QStringLiteral("reconnect: ") + again.message());
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
            }
        }
    }
    connection.disconnect();
}

} // namespace

QString loadSelectSql() {
    return QStringLiteral("select * from zc_Item where ItemNO = :k");
}

QString loadUpdateSql() {
    return QStringLiteral("update zc_Item set BZ = :bz where ItemNO = :k");
}

// With no keys or no clients, the figures return with only the client count set.
LoadFigures loadThroughServer(quint16 port, const QString& account, const QStringList& keys, int clients,
                              int seconds, int timeoutMs) {
    LoadFigures figures;
    figures.clients = clients;
    if (keys.isEmpty() || clients <= 0)
        return figures;
    std::vector<ClientResult> results(static_cast<size_t>(clients));
    std::latch ready(clients);
    std::latch start(1);
    // The deadline is assigned after the threads start; runClient reads it through a reference
    // only once start has opened.
    Clock::time_point deadline;
    std::vector<std::thread> threads;
    threads.reserve(size_t(clients));
    for (int i = 0; i < clients; ++i)
        threads.emplace_back(runClient, i, port, std::cref(account), std::cref(keys), timeoutMs,
                             std::ref(ready), std::ref(start), std::cref(deadline),
                             std::ref(results[size_t(i)]));
    ready.wait();
    // Process CPU covers every thread of this process, the clients and any server running in it
    // alike.
    const double cpuBefore = processCpuMs();
    const Clock::time_point begun = Clock::now();
    deadline = begun + std::chrono::seconds(seconds);
    start.count_down();
    for (std::thread& thread : threads)
        thread.join();
    // The measured time runs to the last join, so it includes each client's final transaction if
    // that finishes past the deadline.
    figures.ms = msBetween(begun, Clock::now());
    figures.cpuMs = processCpuMs() - cpuBefore;

    double busyMs = 0;
    for (const ClientResult& result : results) {
        figures.transactions += result.transactions;
        figures.failures += result.failures;
        busyMs += result.busyMs;
        // The message comes from the first client, in index order, that recorded a failure.
        if (figures.firstFailure.isEmpty())
            figures.firstFailure = result.firstFailure;
    }
    // Busy time is summed over clients, so this is time per transaction, not wall time: 2000
    // transactions with 10000 busy ms give 5 ms.
    figures.latencyMs = figures.transactions > 0 ? busyMs / double(figures.transactions) : 0;
    return figures;
}

} // namespace nv::bench
