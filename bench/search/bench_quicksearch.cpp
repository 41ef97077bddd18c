// The register's quick search at scale: a demo register of N items (1,000,000 unless told otherwise),
// searched for words taken from its own rows (three or more characters through the trigram index, two
// characters through the index of character pairs, a part of an archive number), each measured against
// the full scan with like '%…%' that the same search needs without the indexes. Prints medians.

#include "BenchOutput.h"
#include "BenchTimer.h"
#include "client/main/RegisterSearch.h"
#include "engine/Engine.h"
#include "schema/AccountStore.h"
#include "schema/DataFolder.h"
#include "schema/DemoData.h"
#include "schema/QuickSearch.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace nv;
using namespace nv::bench;

namespace {

/// Rows the client's first packet holds: what the user sees first.
constexpr int kFirstPacket = 50;

/// Rows of a statement, read to the end; the time of the whole read goes to `ms`, the time until the
/// first packet's rows were read to `firstMs`.
int countRows(Connection& connection, const QString& jetSql, double& ms, double& firstMs) {
    QElapsedTimer timer;
    timer.start();
    auto statement = connection.prepare(jetSql);
    int rows = 0;
    firstMs = -1;
    while (statement->step()) {
        if (++rows == kFirstPacket)
            firstMs = elapsedMs(timer);
    }
    ms = elapsedMs(timer);
    if (firstMs < 0)
        firstMs = ms;
    return rows;
}

QString fullScanSql(const QString& word) {
    QString pattern = word;
    pattern.replace(QLatin1Char('\''), QStringLiteral("''"));
    QStringList parts;
    for (const char* column : {"ItemNO", "ItemName", "BgEmpoyee", "Config", "BZ"})
        parts.append(QStringLiteral("%1 like '%%2%'").arg(QLatin1String(column), pattern));
    return QStringLiteral("select * from zc_Item where ") + parts.join(QStringLiteral(" or ")) +
           QStringLiteral(" order by ItemNO");
}

QString textAt(Connection& connection, const QString& column, qint64 rowid) {
    auto q = connection.prepareNative(
        QStringLiteral("select %1 from zc_Item where rowid >= %2 limit 1").arg(column).arg(rowid));
    return q->step() ? q->value(0).toString() : QString();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int items = itemCount(QCoreApplication::arguments());
    const int runs = settingOf("NV_BENCH_RUNS", 5);
    const EngineSettings settings;
    QTemporaryDir temporary;
    if (!temporary.isValid()) {
        say(QStringLiteral("cannot create a temporary folder"));
        return 1;
    }
    const QString data = temporary.filePath(QStringLiteral("data"));
    say(QStringLiteral("Norvik quick-search benchmark: %1 items, medians of %2 runs, load %3")
            .arg(grouped(items))
            .arg(runs)
            .arg(loadAverage()));
    try {
        initDataFolder(data, settings);
        AccountStore store(data, settings);
        store.create({QString(), QStringLiteral("SEARCH"), QStringLiteral("Benchmark"), QString()});
        auto connection = openDatabase(store.databasePath(QStringLiteral("SEARCH")), settings);
        QElapsedTimer generation;
        generation.start();
        generateDemoData(*connection, {items, 7});
        say(QStringLiteral("demo generation with the index kept by triggers: %1")
                .arg(msText(elapsedMs(generation))));

        // Words from rows in the middle of the register.
        const QString name = textAt(*connection, QStringLiteral("ItemName"), items / 2);
        const QString number = textAt(*connection, QStringLiteral("ItemNO"), items / 3);
        const QString other = textAt(*connection, QStringLiteral("ItemName"), items / 5);
        struct Word {
            QString label;
            QString text;
        };
        const QList<Word> words{
            {QStringLiteral("three characters of a name"), name.mid(1, 3)},
            {QStringLiteral("four characters of a name"), other.left(4)},
            {QStringLiteral("two characters of a name"), name.mid(2, 2)},
            {QStringLiteral("part of an archive number"), number.right(5)},
        };
        say(QString());
        for (const Word& word : words) {
            QVector<double> indexed, indexedFirst, scanned, scannedFirst;
            int indexedRows = 0, scannedRows = 0;
            for (int run = 0; run < runs; ++run) {
                double ms = 0;
                double firstMs = 0;
                indexedRows = countRows(*connection, quickSearchSql(word.text), ms, firstMs);
                indexed.append(ms);
                indexedFirst.append(firstMs);
                scannedRows = countRows(*connection, fullScanSql(word.text), ms, firstMs);
                scanned.append(ms);
                scannedFirst.append(firstMs);
            }
            const double fast = median(indexed);
            const double slow = median(scanned);
            say(QStringLiteral("%1 \"%2\": %3 rows").arg(word.label, word.text).arg(grouped(indexedRows)));
            say(QStringLiteral("  quick search        %1 all rows, %2 first %3 rows")
                    .arg(msText(fast), msText(median(indexedFirst)))
                    .arg(kFirstPacket));
            say(QStringLiteral("  full scan like      %1 all rows, %2 first %3 rows (%4 rows)")
                    .arg(msText(slow), msText(median(scannedFirst)))
                    .arg(kFirstPacket)
                    .arg(grouped(scannedRows)));
            say(ratioLine(QStringLiteral("  full scan / quick search"), fast > 0 ? slow / fast : 0, 1.0,
                          Goal::AtLeast));
        }
        say(QString());
        say(QStringLiteral("goal: a search answers in under 50 ms at 1,000,000 items"));
    } catch (const std::exception& error) {
        say(QStringLiteral("failed: %1").arg(QString::fromUtf8(error.what())));
        return 1;
    }
    return 0;
}
