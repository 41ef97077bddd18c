// Engine benchmark. Generates one register of demo items with a fixed seed into a temporary data
// folder and prints: the generation time; the time to the first and to the last row of the register
// query read through the engine (raw accessors and QVariant values) and directly through SQLite, with
// the ratios; and the Jet translator's throughput without and with its cache. Each figure is the median
// of several runs. Figures only: nothing here passes or fails.
//
// Usage: bench_engine [ITEMS]   (or NV_BENCH_ITEMS; default 1,000,000)
//        NV_BENCH_RUNS (read and translator runs, default 5), NV_BENCH_GEN_RUNS (generation runs, default 3)

#include "BenchOutput.h"
#include "BenchTimer.h"
#include "ReadBench.h"
#include "TranslatorBench.h"
#include "engine/Engine.h"
#include "engine/JetTranslator.h"
#include "schema/AccountStore.h"
#include "schema/DataFolder.h"
#include "schema/DemoData.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

using namespace nv;
using namespace nv::bench;

namespace {

struct ReadFigures {
    QVector<double> first;
    QVector<double> last;
    qint64 rows = 0;
    quint64 checksum = 0;

    void add(const ReadTimes& times) {
        first.append(times.firstRowMs);
        last.append(times.lastRowMs);
        rows = times.rows;
        checksum = times.checksum;
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int items = itemCount(QCoreApplication::arguments());
    const int runs = settingOf("NV_BENCH_RUNS", 5);
    const int generationRuns = settingOf("NV_BENCH_GEN_RUNS", 3);
    const EngineSettings settings;

    QTemporaryDir temporary;
    if (!temporary.isValid()) {
        say(QStringLiteral("cannot create a temporary folder"));
        return 1;
    }
    const QString data = temporary.filePath(QStringLiteral("data"));

    say(QStringLiteral("Norvik engine benchmark: %1 items (seed %2), SQLite %3, Qt %4")
            .arg(grouped(items))
            .arg(kDemoSeed)
            .arg(QString::fromLatin1(sqlite3_libversion()), QString::fromLatin1(qVersion())));
    say(QStringLiteral("medians of %1 generation runs and %2 read and translator runs")
            .arg(generationRuns)
            .arg(runs));
    say(QString());

    try {
        initDataFolder(data, settings);
        AccountStore store(data, settings);

        // Generation: each run fills a fresh account set; the last one stays for the reads.
        QVector<double> generation;
        QString code;
        for (int run = 0; run < generationRuns; ++run) {
            const QString previous = code;
            code = QStringLiteral("BENCH%1").arg(run);
            store.create({QString(), code, QStringLiteral("Benchmark"), QString()});
            auto connection = openDatabase(store.databasePath(code), settings);
            QElapsedTimer timer;
            timer.start();
            generateDemoData(*connection, {items, kDemoSeed});
            generation.append(elapsedMs(timer));
            connection.reset();
            if (!previous.isEmpty())
                store.remove(previous);
        }
        const double generationMs = median(generation);
        say(QStringLiteral("demo generation          %1 s for %2 items (%3 items/s)")
                .arg(generationMs / 1000.0, 0, 'f', 2)
                .arg(grouped(items))
                .arg(grouped(items / (generationMs / 1000.0))));

        // Reads of the whole register, the three ways taking turns so that each sees the same cache.
        const QString path = store.databasePath(code);
        const QString sqliteSql = translateJetSql(kRegisterQuery);
        // Both connections are opened once, before the runs: the figures compare statements, not opening.
        auto connection = openDatabase(path, settings);
        DirectDatabase directDatabase(path);
        ReadFigures raw, values, direct;
        for (int run = 0; run < runs; ++run) {
            raw.add(readEngineRaw(*connection, kRegisterQuery));
            values.add(readEngineValues(*connection, kRegisterQuery));
            direct.add(directDatabase.read(sqliteSql));
        }
        say(QString());
        say(QStringLiteral("read \"%1\" (%2 rows, every column)").arg(kRegisterQuery, grouped(raw.rows)));
        say(QStringLiteral("  %1 %2 %3")
                .arg(QString(), -28)
                .arg(QStringLiteral("first row"), 12)
                .arg(QStringLiteral("last row"), 12));
        auto line = [](const QString& label, double first, double last) {
            say(QStringLiteral("  %1 %2 %3").arg(label, -28).arg(msText(first), 12).arg(msText(last), 12));
        };
        line(QStringLiteral("engine, raw accessors"), median(raw.first), median(raw.last));
        line(QStringLiteral("engine, value() QVariant"), median(values.first), median(values.last));
        line(QStringLiteral("sqlite3 C API directly"), median(direct.first), median(direct.last));
        auto ratio = [](const QString& label, double first, double last) {
            say(QStringLiteral("  %1 %2 %3")
                    .arg(label, -28)
                    .arg(QString::number(first, 'f', 2), 12)
                    .arg(QString::number(last, 'f', 2), 12));
        };
        ratio(QStringLiteral("ratio direct/engine raw"), median(direct.first) / median(raw.first),
              median(direct.last) / median(raw.last));
        ratio(QStringLiteral("ratio direct/engine value()"), median(direct.first) / median(values.first),
              median(direct.last) / median(values.last));
        if (raw.rows != direct.rows || raw.checksum != direct.checksum)
            say(QStringLiteral("  note: the engine and the direct read saw different data (%1/%2 rows)")
                    .arg(raw.rows)
                    .arg(direct.rows));

        // Translator throughput over the corpus.
        QVector<double> uncached, cached;
        for (int run = 0; run < runs; ++run) {
            uncached.append(translationsPerSecond(false, 400));
            cached.append(translationsPerSecond(true, 400));
        }
        say(QString());
        say(QStringLiteral("Jet translator, corpus of %1 statements").arg(jetCorpus().size()));
        say(QStringLiteral("  translateJetSql (uncached)        %1 statements/s")
                .arg(grouped(median(uncached)), 12));
        say(QStringLiteral("  translateJetSqlCached (cached)    %1 statements/s")
                .arg(grouped(median(cached)), 12));
    } catch (const EngineError& error) {
        say(QStringLiteral("benchmark stopped: %1").arg(error.message()));
        return 1;
    } catch (const std::exception& error) {
        say(QStringLiteral("benchmark stopped: %1").arg(QString::fromLocal8Bit(error.what())));
        return 1;
    }
    return 0;
}
