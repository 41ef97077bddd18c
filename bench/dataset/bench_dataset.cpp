// Dataset benchmark. Generates a register of demo items with a fixed seed, serves it from a listener
// in this process (on its own thread) and prints, for the client dataset reading it over loopback:
// the time to open the register query with packets of 50 rows and have the first 50 rows as a grid
// shows them; the time to fetch every row; the peak memory of holding all rows beside the raw size
// of their values; the time to sort 100,000 rows (and the whole register) by item name. With libpq at
// build time and a PostgreSQL server named by NV_BENCH_PG (bench/pg/start-pg.sh starts a throwaway
// one), the same rows are copied there and the peak memory of libpq holding all of them in one PGresult
// is printed beside the dataset's. Figures only: nothing here passes or fails.
//
// Usage: bench_dataset [ITEMS]   (or NV_BENCH_ITEMS; default 1,000,000)
//        NV_BENCH_RUNS (open and sort runs, default 5; medians are printed)
//        NV_BENCH_PG (libpq connection string of a throwaway PostgreSQL; without it libpq is left out)

#include "BenchOutput.h"
#include "BenchServer.h"
#include "MemoryStatus.h"
#include "client/data/LoanStatus.h"
#include "dataset/ClientDataSet.h"
#include "wire/RemoteConnection.h"

#if NV_BENCH_WITH_PG
#include "PgConnection.h"
#include "PgTableCopy.h"

#include <libpq-fe.h>
#endif

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <malloc.h>

using namespace nv;
using namespace nv::bench;

namespace {

constexpr int kGridRows = 50;
constexpr int kSortRows = 100000;

double elapsedMs(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(QVector<double> values) {
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

QString megabytes(qint64 bytes) {
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MiB");
}

std::unique_ptr<ClientDataSet> registerDataSet(wire::RemoteConnection& connection, const QString& sql) {
    auto dataSet = std::make_unique<ClientDataSet>(QStringLiteral("ZC_Item"));
    dataSet->setRemoteServer(&connection);
    dataSet->setProviderName(QStringLiteral("pTmpl"));
    dataSet->setCommandText(sql);
    dataSet->setPacketRecords(kGridRows);
    return dataSet;
}

/// Reads the first rows as a grid shows them: the display text of every field.
qint64 showRows(const ClientDataSet& dataSet, int rows) {
    qint64 characters = 0;
    for (int row = 0; row < std::min(rows, dataSet.recordCount()); ++row)
        for (int field = 0; field < dataSet.fieldCount(); ++field)
            characters += dataSet.displayTextAt(row, field).size();
    return characters;
}

/// The raw size of the values: UTF-8 bytes of texts, bytes of blobs, 8 per number, date or flag.
qint64 rawSize(const ClientDataSet& dataSet) {
    qint64 bytes = 0;
    for (int row = 0; row < dataSet.recordCount(); ++row) {
        for (int field = 0; field < dataSet.fieldCount(); ++field) {
            const QVariant value = dataSet.valueAt(row, field);
            if (!value.isValid() || value.isNull())
                continue;
            switch (value.typeId()) {
            case QMetaType::QString:
                bytes += value.toString().toUtf8().size();
                break;
            case QMetaType::QByteArray:
                bytes += value.toByteArray().size();
                break;
            default:
                bytes += 8;
                break;
            }
        }
    }
    return bytes;
}

#if NV_BENCH_WITH_PG
/// The same register copied into PostgreSQL and read with one PQexec: the peak memory of the PGresult
/// that holds every row, beside the dataset's figure and the raw size of the values.
void compareWithLibpq(const BenchServer& server, const QString& conninfo, qint64 raw, qint64 datasetHeld,
                      qint64 datasetPeak) {
    PgConnection pg(conninfo);
    const PgCopyFigures copy =
        copyTableToPg(pg, server.databasePath(), QStringLiteral("zc_Item"), server.settings().engine);
    // What the copy allocated and freed goes back to the system first, so that the peak below is the
    // result's alone.
    malloc_trim(0);
    const bool peakReset = resetPeakResident();
    const qint64 before = residentBytes();
    QElapsedTimer timer;
    timer.start();
    PGresult* result = PQexec(pg.handle(), "select * from zc_Item");
    const double ms = elapsedMs(timer);
    const qint64 peak = peakResidentBytes();
    const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK;
    const int rows = ok ? PQntuples(result) : 0;
    const QString message = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    PQclear(result);
    say(QString());
    say(QStringLiteral("libpq (PostgreSQL %1 on loopback, %2 rows copied): \"select * from zc_Item\" in one "
                       "PQexec")
            .arg(pg.serverVersion())
            .arg(copy.rows));
    if (!ok) {
        say(QStringLiteral("  failed: ") + message);
        return;
    }
    const double rawBytes = double(std::max<qint64>(raw, 1));
    say(QStringLiteral("  all rows in one PGresult          %1 rows in %2 s")
            .arg(rows)
            .arg(ms / 1000.0, 0, 'f', 2));
    say(QStringLiteral("  peak resident growth              %1 (%2 x raw%3)")
            .arg(megabytes(peak - before))
            .arg(double(peak - before) / rawBytes, 0, 'f', 2)
            .arg(peakReset ? QString() : QStringLiteral(", peak could not be reset")));
    say(QStringLiteral("  beside: raw size %1; dataset rows %2 (%3 x raw), dataset peak growth %4 (%5 x raw)")
            .arg(megabytes(raw), megabytes(datasetHeld))
            .arg(double(datasetHeld) / rawBytes, 0, 'f', 2)
            .arg(megabytes(datasetPeak))
            .arg(double(datasetPeak) / rawBytes, 0, 'f', 2));
    say(QStringLiteral("  (libpq's figure is the client's alone: its server is another process)"));
}
#endif

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int items = itemCount(QCoreApplication::arguments());
    const int runs = settingOf("NV_BENCH_RUNS", 5);
    say(QStringLiteral("Norvik dataset benchmark: %1 items (seed %2), Qt %3, medians of %4 runs")
            .arg(items)
            .arg(kDemoSeed)
            .arg(QString::fromLatin1(qVersion()))
            .arg(runs));
    try {
        BenchServer server(items, kDemoSeed);
        say(QStringLiteral("demo generation            %1 s").arg(server.generationMs() / 1000.0, 0, 'f', 1));
        wire::RemoteConnection connection;
        connectAndLogin(connection, server.port(), server.account(), 600000);

        // 1. Open with packets of 50 and show the first 50 rows.
        QVector<double> openTimes;
        for (int run = 0; run < runs; ++run) {
            auto dataSet = registerDataSet(connection, kRegisterQuery);
            QElapsedTimer timer;
            timer.start();
            dataSet->open();
            showRows(*dataSet, kGridRows);
            openTimes.append(elapsedMs(timer));
        }
        say(QString());
        say(QStringLiteral("\"%1\", packets of %2 rows").arg(kRegisterQuery).arg(kGridRows));
        say(QStringLiteral("  open and show the first %1 rows   %2 (first run %3)")
                .arg(kGridRows)
                .arg(msText(median(openTimes)), msText(openTimes.value(0))));

        // 1b. The same with the register's loan status column: the open loans read into an index, then
        // one look-up per shown row.
        QVector<double> statusTimes;
        qsizetype openLoans = 0;
        for (int run = 0; run < runs; ++run) {
            auto dataSet = registerDataSet(connection, kRegisterQuery);
            dataSet->addFieldDef(LoanStatusIndex::statusField());
            LoanStatusIndex index;
            dataSet->events().onCalcFields = [&index](ClientDataSet& d) {
                d.fieldByName(QStringLiteral("cJcZt"))
                    .setValue(index.statusOf(d.fieldByName(QStringLiteral("ItemNO")).asString()));
            };
            auto loans = registerDataSet(connection, LoanStatusIndex::openLoansSql());
            loans->setPacketRecords(-1);
            QElapsedTimer timer;
            timer.start();
            dataSet->open();
            loans->open();
            index.load(*loans);
            dataSet->refreshCalcFields();
            showRows(*dataSet, kGridRows);
            statusTimes.append(elapsedMs(timer));
            openLoans = index.size();
        }
        say(QStringLiteral("  with the loan status column (%1 items out)   %2 (first run %3)")
                .arg(openLoans)
                .arg(msText(median(statusTimes)), msText(statusTimes.value(0))));

        // 2. Every row: time, and the memory of holding them.
        const bool peakReset = resetPeakResident();
        const qint64 before = residentBytes();
        auto all = registerDataSet(connection, kRegisterQuery);
        QElapsedTimer timer;
        timer.start();
        all->open();
        all->fetchAll();
        const double fetchMs = elapsedMs(timer);
        const qint64 peak = peakResidentBytes();
        const qint64 after = residentBytes();
        say(QStringLiteral("  fetch every row                   %1 s for %2 rows (%3 rows/s, %4 fields each)")
                .arg(fetchMs / 1000.0, 0, 'f', 2)
                .arg(all->recordCount())
                .arg(qint64(all->recordCount() / (fetchMs / 1000.0)))
                .arg(all->fieldCount()));
        const qint64 raw = rawSize(*all);
        const qint64 held = all->storageBytes();
        say(QStringLiteral("  raw size of the values            %1 (UTF-8 texts, 8 bytes per number or date)")
                .arg(megabytes(raw)));
        say(QStringLiteral("  rows as the dataset holds them    %1 (%2 x raw)")
                .arg(megabytes(held))
                .arg(double(held) / double(std::max<qint64>(raw, 1)), 0, 'f', 2));
        say(QStringLiteral(
                "  peak resident growth              %1 (%2 x raw; VmHWM %3, VmRSS %4 before, %5 after%6)")
                .arg(megabytes(peak - before))
                .arg(double(peak - before) / double(std::max<qint64>(raw, 1)), 0, 'f', 2)
                .arg(megabytes(peak), megabytes(before), megabytes(after),
                     peakReset ? QString() : QStringLiteral(", peak could not be reset")));
        say(QStringLiteral(
            "  (the server shares this process: its packets and caches are in these figures)"));

        // 3. Sorting by item name: 100,000 rows, then the whole register.
        const int sortRows = std::min(items, kSortRows);
        auto hundred = registerDataSet(connection, QStringLiteral("select top %1 * from zc_Item order by "
                                                                  "ItemType,ItemNO")
                                                       .arg(sortRows));
        hundred->open();
        hundred->fetchAll();
        QVector<double> sortTimes;
        for (int run = 0; run < runs; ++run) {
            hundred->setIndexFieldNames(QString());
            QElapsedTimer sortTimer;
            sortTimer.start();
            hundred->setIndexFieldNames(QStringLiteral("ItemName"));
            sortTimes.append(elapsedMs(sortTimer));
        }
        QElapsedTimer fullTimer;
        fullTimer.start();
        all->setIndexFieldNames(QStringLiteral("ItemName"));
        const double fullSortMs = elapsedMs(fullTimer);
        say(QString());
        say(QStringLiteral("sort by ItemName"));
        say(QStringLiteral("  %1 rows                      %2")
                .arg(sortRows, 7)
                .arg(msText(median(sortTimes))));
        say(QStringLiteral("  %1 rows                      %2 (one run)")
                .arg(all->recordCount(), 7)
                .arg(msText(fullSortMs)));
        connection.disconnect();

#if NV_BENCH_WITH_PG
        const QString conninfo = qEnvironmentVariable("NV_BENCH_PG");
        if (conninfo.isEmpty())
            say(QStringLiteral(
                "\nlibpq: left out (NV_BENCH_PG is not set; bench/run.sh dataset starts a server)"));
        else
            compareWithLibpq(server, conninfo, raw, held, peak - before);
#else
        say(QStringLiteral("\nlibpq: left out (libpq was not found when the benchmark was built)"));
#endif
    } catch (const std::exception& error) {
        say(QStringLiteral("benchmark failed: ") + QString::fromStdString(error.what()));
        return 1;
    }
    return 0;
}
