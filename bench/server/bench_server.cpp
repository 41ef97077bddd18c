// Server benchmark. Generates one register of demo items with a fixed seed, serves it from NvServer's
// listener in this process (on its own thread; the clients are this process's other threads) and
// compares, on the same rows and the same machine:
//   1. the whole register read in packets of 50 through NvServer (RemoteConnection with read-ahead),
//      directly through SQLite's C API, and from PostgreSQL over loopback with a cursor;
//   2. the time to the first packet against PostgreSQL's first FETCH;
//   3. change sets of 10,000 rows (inserts, then updates located by every column) through NvServer,
//      directly on SQLite and on PostgreSQL, one transaction each;
//   4. requests per second and failures of 1, 8, 32 and 100 concurrent clients doing a select by key and
//      an update by key, against pgbench running the same statements on the same PostgreSQL.
// Each figure is printed with its ratio and the goal it is measured against. Figures only: nothing here
// passes or fails.
//
// Usage: bench_server [ITEMS]    (or NV_BENCH_ITEMS; default 1,000,000)
//   NV_BENCH_PG        libpq connection string of a throwaway PostgreSQL (bench/pg/start-pg.sh prints
//                      one); without it, or without libpq at build time, PostgreSQL is left out
//   NV_BENCH_PGBENCH   pgbench to run (default: the one on PATH)
//   NV_BENCH_RUNS      runs of each full read (default 3; medians are printed)
//   NV_BENCH_FIRST_RUNS  runs of the first-packet figure (default 5)
//   NV_BENCH_SECONDS   duration of each load run (default 10)
//   NV_BENCH_CLIENTS   client counts of the load runs (default "1,8,32,100")
//   NV_BENCH_CHANGES   rows of each change set (default 10,000)
//   NV_BENCH_SECTIONS  which of the four sections run (default "1234"; e.g. "1" for a profile)

#include "BenchOutput.h"
#include "BenchServer.h"
#include "BenchTimer.h"
#include "ChangeBench.h"
#include "CpuTime.h"
#include "LoadBench.h"
#include "ReadBench.h"
#include "RemoteReads.h"
#include "engine/JetTranslator.h"
#include "wire/RemoteConnection.h"

#if NV_BENCH_WITH_PG
#include "PgConnection.h"
#include "PgSide.h"
#include "PgTableCopy.h"

#include <QStandardPaths>
#endif

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <optional>
#include <sqlite3.h>

using namespace nv;
using namespace nv::bench;

namespace {

constexpr int kPacketRows = 50;
constexpr int kReadAhead = 8;
/// More than the largest load run, which the listener must accept at once.
constexpr int kMaxConnections = 250;
/// Each request of the benchmark waits at most this long for its answer.
constexpr int kRequestTimeoutMs = 120000;
/// A full read stops after this long even when rows remain.
constexpr qint64 kReadLimitMs = 20 * 60 * 1000;

double ratio(double numerator, double denominator) {
    return denominator > 0 ? numerator / denominator : 0;
}

QList<int> clientCounts() {
    QList<int> counts;
    const QString text = qEnvironmentVariable("NV_BENCH_CLIENTS", QStringLiteral("1,8,32,100"));
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int count = part.trimmed().toInt(&ok);
        if (ok && count > 0 && count < kMaxConnections)
            counts.append(count);
    }
    return counts;
}

/// Every item number of the register, for the load runs' random keys. Throws std::runtime_error.
QStringList registerKeys(const QString& path) {
    QStringList keys;
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    QString error;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT \"ItemNO\" FROM \"zc_Item\"", -1, &statement, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            keys.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
        if (rc != SQLITE_DONE)
            error = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(statement);
    sqlite3_close_v2(db);
    if (!error.isEmpty())
        throw std::runtime_error("reading the item numbers: " + error.toStdString());
    return keys;
}

QString readLine(const QString& label, qint64 rows, double ms) {
    return QStringLiteral("  %1 %2 rows  %3  %4 rows/s")
        .arg(label.leftJustified(44), grouped(double(rows)).rightJustified(10), msText(ms).rightJustified(12),
             rateText(double(rows), ms).rightJustified(10));
}

QString changeLine(const QString& label, const ChangeTimes& times) {
    QString line =
        QStringLiteral("  %1 inserts %2 (%3 rows/s), updates %4 (%5 rows/s), %6 failed")
            .arg(label.leftJustified(30), msText(times.insertMs), rateText(times.inserted, times.insertMs),
                 msText(times.updateMs), rateText(times.updated, times.updateMs))
            .arg(times.failures);
    if (!times.firstFailure.isEmpty())
        line += QStringLiteral(" (first: %1)").arg(times.firstFailure.left(200));
    return line;
}

QString loadLine(const QString& label, const LoadFigures& figures) {
    QString line = QStringLiteral("  %1 %2 clients  %3 tps  %4 transactions in %5 s  latency %6  %7 failed")
                       .arg(label.leftJustified(10))
                       .arg(figures.clients, 3)
                       .arg(grouped(figures.tps(), 1).rightJustified(9))
                       .arg(grouped(double(figures.transactions)).rightJustified(8))
                       .arg(figures.ms / 1000.0, 0, 'f', 1)
                       .arg(msText(figures.latencyMs))
                       .arg(figures.failures);
    if (figures.cpuMs >= 0 && figures.ms > 0)
        line += QStringLiteral(", CPU %1 s (%2 cores busy)")
                    .arg(figures.cpuMs / 1000.0, 0, 'f', 1)
                    .arg(figures.cpuMs / figures.ms, 0, 'f', 2);
    if (!figures.firstFailure.isEmpty())
        line += QStringLiteral(" (first: %1)").arg(figures.firstFailure.left(200));
    if (!figures.note.isEmpty())
        line += QStringLiteral(" [%1]").arg(figures.note);
    return line;
}

void sayLoad() {
    say(QStringLiteral("  load average %1").arg(loadAverage()));
}

/// What every section works with: the server, its database file, one logged-in client connection and,
/// when configured, the PostgreSQL connection.
struct Bench {
    BenchServer& server;
    QString path{};
    wire::RemoteConnection& connection;
    int items = 0;
    int runs = 0;
#if NV_BENCH_WITH_PG
    QString conninfo{};
    std::optional<PgConnection> pg{};
#endif
    bool withPg() const {
#if NV_BENCH_WITH_PG
        return pg.has_value();
#else
        return false;
#endif
    }
};

#if NV_BENCH_WITH_PG
/// Connects to NV_BENCH_PG and copies the register there.
void preparePg(Bench& bench) {
    bench.conninfo = qEnvironmentVariable("NV_BENCH_PG");
    if (bench.conninfo.isEmpty()) {
        say(QStringLiteral("PostgreSQL: left out (NV_BENCH_PG is not set; bench/run.sh server starts one)"));
        return;
    }
    PgConnection& pg = bench.pg.emplace(bench.conninfo);
    const PgCopyFigures copy =
        copyTableToPg(pg, bench.path, QStringLiteral("zc_Item"), bench.server.settings().engine);
    createKeyTable(pg);
    say(QStringLiteral("PostgreSQL %1 (%2): %3 rows copied with COPY in %4 s, indexes %5 in %6 s, "
                       "VACUUM ANALYZE %7 s; %8 with indexes")
            .arg(pg.serverVersion(), bench.conninfo, grouped(double(copy.rows)))
            .arg(copy.copyMs / 1000.0, 0, 'f', 1)
            .arg(copy.indexes.join(QStringLiteral(", ")))
            .arg(copy.indexMs / 1000.0, 0, 'f', 1)
            .arg(copy.analyzeMs / 1000.0, 0, 'f', 1)
            .arg(copy.tableSize));
    const PgResult settings = pg.exec(QStringLiteral("SELECT current_setting('fsync'), "
                                                     "current_setting('synchronous_commit'), "
                                                     "current_setting('shared_buffers')"));
    say(QStringLiteral("  fsync %1, synchronous_commit %2, shared_buffers %3; SQLite: WAL, synchronous=FULL")
            .arg(QString::fromUtf8(settings.value(0, 0)), QString::fromUtf8(settings.value(0, 1)),
                 QString::fromUtf8(settings.value(0, 2))));
}
#endif

/// 1. The whole register, the sides taking turns so that each sees the same caches.
void fetchSection(Bench& bench) {
    say(QString());
    say(QStringLiteral("1. \"%1\": every row, packets of %2 (medians of %3 runs; CPU: the reader's thread, "
                       "and for NvServer and PostgreSQL also their server side)")
            .arg(kRegisterQuery)
            .arg(kPacketRows)
            .arg(bench.runs));
    const QString sqliteSql = translateJetSql(kRegisterQuery);
    DirectDatabase direct(bench.path);
    QVector<double> directMs, directCpu, serverMs, serverCpu, serverClientCpu, pgMs, pgCpu, pgClientCpu;
    qint64 directRows = 0, serverRows = 0, pgRows = 0, serverRequests = 0;
    for (int run = 0; run < bench.runs; ++run) {
        const double cpuBefore = threadCpuMs();
        const ReadTimes local = direct.read(sqliteSql);
        directCpu.append(threadCpuMs() - cpuBefore);
        directMs.append(local.lastRowMs);
        directRows = local.rows;
        const RemoteReadTimes remote = readThroughServer(bench.connection, kRegisterQuery, kPacketRows,
                                                         kReadAhead, bench.items, kReadLimitMs);
        serverMs.append(remote.totalMs);
        serverCpu.append(remote.processCpuMs);
        serverClientCpu.append(remote.clientCpuMs);
        serverRows = remote.rows;
        serverRequests = remote.requests;
#if NV_BENCH_WITH_PG
        if (bench.pg) {
            const PgReadTimes fetched =
                readWithCursor(*bench.pg, kRegisterQuery, kPacketRows, bench.items, kReadLimitMs);
            pgMs.append(fetched.totalMs);
            pgCpu.append(fetched.serverCpuMs >= 0 ? fetched.clientCpuMs + fetched.serverCpuMs : 0);
            pgClientCpu.append(fetched.clientCpuMs);
            pgRows = fetched.rows;
        }
#endif
    }
    say(readLine(QStringLiteral("direct SQLite (sqlite3_step, every value)"), directRows, median(directMs)) +
        QStringLiteral("  CPU %1").arg(msText(median(directCpu))));
    say(readLine(QStringLiteral("NvServer (open + fetch(pTmp, %1), %2 requests)")
                     .arg(kReadAhead)
                     .arg(serverRequests),
                 serverRows, median(serverMs)) +
        QStringLiteral("  CPU %1 (client %2)")
            .arg(msText(median(serverCpu)), msText(median(serverClientCpu))));
    if (!pgMs.isEmpty())
        say(readLine(QStringLiteral("PostgreSQL (DECLARE CURSOR; FETCH %1 ...)").arg(kPacketRows), pgRows,
                     median(pgMs)) +
            QStringLiteral("  CPU %1 (client %2)").arg(msText(median(pgCpu)), msText(median(pgClientCpu))));
    const double serverRate = ratio(double(serverRows), median(serverMs));
    say(ratioLine(QStringLiteral("NvServer rate / direct SQLite rate"),
                  ratio(serverRate, ratio(double(directRows), median(directMs))), 0.8, Goal::AtLeast));
    if (!pgMs.isEmpty())
        say(ratioLine(QStringLiteral("NvServer rate / PostgreSQL rate"),
                      ratio(serverRate, ratio(double(pgRows), median(pgMs))), 1.2, Goal::AtLeast));
    // The same comparisons by CPU time per row, which other work on the machine does not distort.
    const double serverCpuRate = ratio(double(serverRows), median(serverCpu));
    say(ratioLine(QStringLiteral("by CPU: NvServer / direct SQLite"),
                  ratio(serverCpuRate, ratio(double(directRows), median(directCpu))), 0.8, Goal::AtLeast));
    if (!pgCpu.isEmpty() && median(pgCpu) > 0)
        say(ratioLine(QStringLiteral("by CPU: NvServer / PostgreSQL"),
                      ratio(serverCpuRate, ratio(double(pgRows), median(pgCpu))), 1.2, Goal::AtLeast));
    sayLoad();
}

/// 2. The first packet.
void firstPacketSection(Bench& bench) {
    const int runs = settingOf("NV_BENCH_FIRST_RUNS", 5);
    say(QString());
    say(QStringLiteral("2. Time to the first packet of %1 rows of the same query (medians of %2 runs)")
            .arg(kPacketRows)
            .arg(runs));
    QVector<double> serverFirst, pgFirst;
    for (int run = 0; run < runs; ++run) {
        serverFirst.append(firstPacketThroughServer(bench.connection, kRegisterQuery, kPacketRows));
#if NV_BENCH_WITH_PG
        if (bench.pg)
            pgFirst.append(readWithCursor(*bench.pg, kRegisterQuery, kPacketRows, kPacketRows, kReadLimitMs)
                               .firstFetchMs);
#endif
    }
    say(QStringLiteral("  %1 %2").arg(QStringLiteral("NvServer open (first packet)").leftJustified(44),
                                      msText(median(serverFirst))));
    if (!pgFirst.isEmpty()) {
        say(QStringLiteral("  %1 %2").arg(
            QStringLiteral("PostgreSQL DECLARE + first FETCH").leftJustified(44), msText(median(pgFirst))));
        say(ratioLine(QStringLiteral("NvServer time / PostgreSQL time"),
                      ratio(median(serverFirst), median(pgFirst)), 1.0, Goal::AtMost));
    }
    sayLoad();
}

/// 3. Change sets. The copies' numbers start with a digit, so that they sort before the plan's first
/// number (a category prefix) and stay out of its range.
void changeSection(Bench& bench, int changeRows) {
    const ChangePlan plan = planChanges(bench.path, changeRows);
    say(QString());
    say(QStringLiteral("3. Change sets of %1 rows: inserts (copies of items %2 .. %3), then updates of those "
                       "items located by every column; one transaction each")
            .arg(grouped(plan.rows), plan.firstKey, plan.lastKey));
    const ChangeTimes viaServer = changesThroughServer(bench.connection, plan, QStringLiteral("0N-"),
                                                       QStringLiteral("基准更新 NvServer"));
    const ChangeTimes viaSqlite =
        changesDirect(bench.path, plan, QStringLiteral("0D-"), QStringLiteral("基准更新 direct SQLite"));
    say(changeLine(QStringLiteral("NvServer (apply on pTmp)"), viaServer));
    say(changeLine(QStringLiteral("direct SQLite"), viaSqlite));
    std::optional<ChangeTimes> viaPg;
#if NV_BENCH_WITH_PG
    if (bench.pg) {
        viaPg = changesOnPg(*bench.pg, plan, QStringLiteral("0P-"), QStringLiteral("基准更新 PostgreSQL"));
        say(changeLine(QStringLiteral("PostgreSQL (prepared)"), *viaPg));
        const PgDistinctSample sample = distinctFromSample(*bench.pg, plan, 20, 20000);
        say(QStringLiteral(
                "  PostgreSQL with IS NOT DISTINCT FROM on every column: %1 ms per update (%2 rows, "
                "rolled back); plan: %3")
                .arg(sample.rows > 0 ? sample.ms / sample.rows : 0, 0, 'f', 1)
                .arg(sample.rows)
                .arg(sample.plan));
    }
#endif
    const struct {
        const char* step;
        double (*ms)(const ChangeTimes&);
    } steps[] = {{"inserts", [](const ChangeTimes& t) { return t.insertMs; }},
                 {"updates", [](const ChangeTimes& t) { return t.updateMs; }},
                 {"both", [](const ChangeTimes& t) { return t.totalMs(); }}};
    for (const auto& step : steps)
        say(ratioLine(QStringLiteral("NvServer rate / direct SQLite rate, %1").arg(QLatin1String(step.step)),
                      ratio(step.ms(viaSqlite), step.ms(viaServer)), 0.5, Goal::AtLeast));
    if (viaPg)
        for (const auto& step : steps)
            say(ratioLine(QStringLiteral("NvServer rate / PostgreSQL rate, %1").arg(QLatin1String(step.step)),
                          ratio(step.ms(*viaPg), step.ms(viaServer)), 2.0, Goal::AtLeast));
    sayLoad();
}

/// 4. Concurrent clients, each load run through NvServer followed by pgbench with the same count.
void loadSection(Bench& bench, const QStringList& keys, const QList<int>& clients, int seconds) {
    say(QString());
    say(QStringLiteral(
            "4. Concurrent clients, %1 s each: \"%2\" (open on pTmp) + \"%3\" (execute), random key "
            "of %4")
            .arg(seconds)
            .arg(loadSelectSql(), loadUpdateSql(), grouped(double(keys.size()))));
#if NV_BENCH_WITH_PG
    const QString pgbench =
        qEnvironmentVariable("NV_BENCH_PGBENCH", QStandardPaths::findExecutable(QStringLiteral("pgbench")));
    if (bench.pg)
        say(QStringLiteral("  pgbench: %1 -n -M prepared -c N -j N -T %2, the key picked through bench_keys")
                .arg(pgbench.isEmpty() ? QStringLiteral("(not found)") : pgbench)
                .arg(seconds));
#endif
    for (const int count : clients) {
        const LoadFigures viaNv = loadThroughServer(bench.server.port(), bench.server.account(), keys, count,
                                                    seconds, kRequestTimeoutMs);
        say(loadLine(QStringLiteral("NvServer"), viaNv));
#if NV_BENCH_WITH_PG
        if (bench.pg && !pgbench.isEmpty()) {
            const LoadFigures viaPgbench =
                loadWithPgbench(pgbench, bench.conninfo, keys.size(), count, seconds);
            say(loadLine(QStringLiteral("pgbench"), viaPgbench));
            say(ratioLine(QStringLiteral("NvServer tps / pgbench tps, %1 clients").arg(count),
                          ratio(viaNv.tps(), viaPgbench.tps()), 1.0, Goal::AtLeast));
        }
#endif
        if (count == clients.last()) {
            const QString verdict = viaNv.transactions == 0 ? QStringLiteral("not measured")
                                    : viaNv.failures == 0   ? QStringLiteral("met")
                                                            : QStringLiteral("MISSED");
            say(QStringLiteral("  %1 clients: %2 failed requests through NvServer (goal: none: %3)")
                    .arg(count)
                    .arg(viaNv.failures)
                    .arg(verdict));
        }
        sayLoad();
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int items = itemCount(QCoreApplication::arguments());
    const int runs = settingOf("NV_BENCH_RUNS", 3);
    const int seconds = settingOf("NV_BENCH_SECONDS", 10);
    const int changeRows = settingOf("NV_BENCH_CHANGES", 10000);
    const QList<int> clients = clientCounts();
    const QString sections = qEnvironmentVariable("NV_BENCH_SECTIONS", QStringLiteral("1234"));

    say(QStringLiteral("Norvik server benchmark: %1 items (seed %2), SQLite %3, Qt %4, %5 cores")
            .arg(grouped(items))
            .arg(kDemoSeed)
            .arg(QString::fromLatin1(sqlite3_libversion()), QString::fromLatin1(qVersion()))
            .arg(QThread::idealThreadCount()));
    say(QStringLiteral("load average at start %1").arg(loadAverage()));

    try {
        BenchServer server(items, kDemoSeed, kMaxConnections);
        say(QStringLiteral("demo generation %1 s").arg(server.generationMs() / 1000.0, 0, 'f', 1));
        wire::RemoteConnection connection;
        connectAndLogin(connection, server.port(), server.account(), kRequestTimeoutMs);
        Bench bench{server, server.databasePath(), connection};
        bench.items = items;
        bench.runs = runs;
#if NV_BENCH_WITH_PG
        preparePg(bench);
#else
        say(QStringLiteral("PostgreSQL: left out (libpq was not found when the benchmark was built)"));
#endif
        // The keys of the load runs: the generated items, as PostgreSQL's bench_keys holds them.
        const QStringList keys = registerKeys(bench.path);

        if (sections.contains(QLatin1Char('1')))
            fetchSection(bench);
        if (sections.contains(QLatin1Char('2')))
            firstPacketSection(bench);
        if (sections.contains(QLatin1Char('3')))
            changeSection(bench, changeRows);
        connection.disconnect();
        if (sections.contains(QLatin1Char('4')))
            loadSection(bench, keys, clients, seconds);
    } catch (const std::exception& error) {
        say(QStringLiteral("benchmark failed: ") + QString::fromStdString(error.what()));
        return 1;
    }
    return 0;
}
