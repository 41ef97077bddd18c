/*
 * Runs the PostgreSQL side of the benchmarks over a PgConnection: cursor reads, the same
 * copy-then-modify steps as the SQLite side, a timing sample of updates using IS NOT DISTINCT
 * FROM, and a pgbench load run. readPlanRows fetches the plan's range as text values and checks
 * its count. changesOnPg and distinctFromSample build statements from those values and keep them
 * in a PreparedCache, which deallocates every prepared statement on the connection when it goes
 * out of scope. loadWithPgbench's script looks keys up by row number in bench_keys, which
 * createKeyTable builds.
 */
#include "PgSide.h"

#include "BenchTimer.h"
#include "CpuTime.h"
#include "PgConnection.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <libpq-fe.h>
#include <vector>

namespace nv::bench {

namespace {

// The names are lower case because PostgreSQL folds unquoted identifiers, and the column checks
// below compare them exactly.
const QString kPlanRows =
    QStringLiteral("select * from zc_item where itemno >= $1 and itemno <= $2 order by itemno");

/// The plan's rows as PostgreSQL returns them, with their lower-case column names.
struct PgRows {
    // Later statements pass pointers into this result's values, so a PgRows must outlive every
    // statement that uses them.
    PgResult result;
    QStringList columns;
    int keyIndex = -1;
    int remarkIndex = -1;
};

// The statement is prepared and deallocated around this one read, so the fixed name is free again
// for the next call.
PgRows readPlanRows(PgConnection& pg, const ChangePlan& plan) {
    pg.prepare("bench_plan_rows", kPlanRows, 2);
    const QByteArray first = plan.firstKey.toUtf8();
    const QByteArray last = plan.lastKey.toUtf8();
    PgRows rows;
    rows.result = pg.execPrepared("bench_plan_rows", {first.constData(), last.constData()});
    for (int i = 0; i < rows.result.columns(); ++i) {
        rows.columns.append(QString::fromUtf8(PQfname(rows.result.get(), i)));
        if (rows.columns.last() == QLatin1String("itemno"))
            rows.keyIndex = i;
        if (rows.columns.last() == QLatin1String("bz"))
            rows.remarkIndex = i;
    }
    if (rows.keyIndex < 0 || rows.remarkIndex < 0)
        throw PgError(QStringLiteral("zc_item lacks itemno or bz"));
    // A count differing from the plan throws before any change is made.
    checkPlanRows(plan, rows.result.rows());
    pg.exec(QStringLiteral("DEALLOCATE bench_plan_rows"));
    return rows;
}

/// Prepared statements by text, named in order of first use.
class PreparedCache {
public:
    explicit PreparedCache(PgConnection& pg) : m_pg(pg) {}
    // DEALLOCATE ALL drops every prepared statement of the session; errors are swallowed because a
    // destructor must not throw.
    ~PreparedCache() {
        try {
            m_pg.exec(QStringLiteral("DEALLOCATE ALL"));
        } catch (const PgError&) {
        }
    }
    PreparedCache(const PreparedCache&) = delete;
    PreparedCache& operator=(const PreparedCache&) = delete;

    // The slot is inserted before the size is read, so the first text is named bench_1, the second
    // bench_2, and so on; later calls with the same text return the same name without preparing
    // again.
    const QByteArray& statement(const QString& sql, int parameters) {
        QByteArray& name = m_names[sql];
        if (name.isEmpty()) {
            name = "bench_" + QByteArray::number(m_names.size());
            m_pg.prepare(name, sql, parameters);
        }
        return name;
    }

private:
    PgConnection& m_pg;
    QHash<QString, QByteArray> m_names;
};

void noteFailure(ChangeTimes& times, const QString& message) {
    if (times.failures++ == 0)
        times.firstFailure = message;
}

/// The value of an output line "label = 12.3" or "label: 12" of pgbench, or -1.
double pgbenchFigure(const QString& output, const QString& label) {
    // The label is escaped and anchored at a line start; for a line "tps = 1234.5 (...)" the
    // capture is 1234.5, and a missing label gives -1.
    const QRegularExpression pattern(
        QStringLiteral("^%1\\s*[=:]\\s*([0-9.]+)").arg(QRegularExpression::escape(label)),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pattern.match(output);
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

} // namespace

void createKeyTable(PgConnection& pg) {
    // n numbers the items from 1 in itemno order, and the primary key makes the lookup by n
    // indexed.
    pg.exec(
        QStringLiteral("DROP TABLE IF EXISTS bench_keys; "
                       "CREATE TABLE bench_keys AS SELECT row_number() OVER (ORDER BY itemno) AS n, itemno "
                       "FROM zc_item; "
                       "ALTER TABLE bench_keys ADD PRIMARY KEY (n)"));
    pg.exec(QStringLiteral("VACUUM ANALYZE bench_keys")); // not inside the implicit transaction above
}

PgReadTimes readWithCursor(PgConnection& pg, const QString& sql, int packetRows, qint64 maxRows,
                           qint64 limitMs) {
    PgReadTimes times;
    // The cursor is declared inside an explicit transaction, which it needs to exist across FETCH
    // calls.
    pg.exec(QStringLiteral("BEGIN"));
    const qint64 backend = PQbackendPID(pg.handle());
    // The backend's CPU comes from /proc and is -1 when that process is not readable from this
    // machine.
    const double backendBefore = otherProcessCpuMs(backend);
    const double clientBefore = threadCpuMs();
    QElapsedTimer timer;
    timer.start();
    pg.exec(QStringLiteral("DECLARE bench_cursor NO SCROLL CURSOR FOR ") + sql);
    const QString fetch = QStringLiteral("FETCH %1 FROM bench_cursor").arg(packetRows);
    quint64 sum = 0;
    for (;;) {
        const PgResult packet = pg.exec(fetch);
        const int rows = packet.rows();
        const int columns = packet.columns();
        // 0 marks the time as not yet taken, so only the first packet sets it.
        if (times.firstFetchMs == 0)
            times.firstFetchMs = elapsedMs(timer);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                const char* value = PQgetvalue(packet.get(), row, column);
                // Every value's length and first byte feed the checksum, so each fetched value is
                // actually read; an empty or null value contributes its terminating zero byte.
                sum = sum * 31 + quint64(PQgetlength(packet.get(), row, column)) + quint64(quint8(value[0]));
            }
        }
        times.rows += rows;
        // A packet shorter than packetRows means the cursor is exhausted; with 1000 per packet, a
        // last fetch of 400 ends the loop. The row and time limits are checked only between
        // packets, so rows can pass maxRows by up to one packet.
        if (rows < packetRows || times.rows >= maxRows || timer.hasExpired(limitMs))
            break;
    }
    times.totalMs = elapsedMs(timer);
    times.clientCpuMs = threadCpuMs() - clientBefore;
    const double backendAfter = otherProcessCpuMs(backend);
    // Server CPU is left at -1 unless both readings succeeded.
    times.serverCpuMs = backendBefore >= 0 && backendAfter >= 0 ? backendAfter - backendBefore : -1;
    times.checksum = sum;
    pg.exec(QStringLiteral("CLOSE bench_cursor; COMMIT"));
    return times;
}

ChangeTimes changesOnPg(PgConnection& pg, const ChangePlan& plan, const QString& keyPrefix,
                        const QString& remark) {
    const PgRows stored = readPlanRows(pg, plan);
    const PgResult& result = stored.result;
    const int columnCount = int(stored.columns.size());
    const QByteArray remarkUtf8 = remark.toUtf8();
    const QByteArray prefix = keyPrefix.toUtf8();
    PreparedCache cache(pg);

    ChangeTimes times;
    QElapsedTimer timer;
    timer.start();
    pg.exec(QStringLiteral("BEGIN"));
    for (int row = 0; row < result.rows(); ++row) {
        QStringList columns;
        QStringList markers;
        std::vector<const char*> values;
        // The copy's key is the prefix joined to the stored text of itemno.
        const QByteArray key = prefix + result.value(row, stored.keyIndex);
        for (int i = 0; i < columnCount; ++i) {
            if (result.isNull(row, i))
                continue;
            columns.append(stored.columns[i]);
            // Markers are numbered by the values gathered so far, so null columns leave no gaps:
            // non-null columns become $1, $2 and so on.
            markers.append(QStringLiteral("$%1").arg(values.size() + 1));
            // The pointers refer to `key` or into the result, and both stay valid through the
            // execPrepared call in this iteration.
            values.push_back(i == stored.keyIndex ? key.constData() : PQgetvalue(result.get(), row, i));
        }
        const QString sql = QStringLiteral("insert into zc_item (%1) values (%2)")
                                .arg(columns.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")));
        try {
            // Each distinct set of non-null columns gives its own text and so its own prepared
            // statement.
            if (pg.execPrepared(cache.statement(sql, int(values.size())), values).affected() == 1)
                ++times.inserted;
            else
                noteFailure(times, QStringLiteral("insert changed no row"));
        } catch (const PgError& error) {
            noteFailure(times, QString::fromStdString(error.what()));
            break; // the transaction is aborted
        }
    }
    // Any failure, including an insert that changed no row, rolls back the whole step.
    pg.exec(times.failures ? QStringLiteral("ROLLBACK") : QStringLiteral("COMMIT"));
    times.insertMs = elapsedMs(timer);

    timer.restart();
    pg.exec(QStringLiteral("BEGIN"));
    for (int row = 0; row < result.rows(); ++row) {
        QStringList terms;
        // The remark is always $1, so column parameters start at $2.
        std::vector<const char*> values{remarkUtf8.constData()};
        for (int i = 0; i < columnCount; ++i) {
            // Null columns become "is null" with no parameter, so the statement text depends on
            // which columns are null.
            if (result.isNull(row, i)) {
                terms.append(stored.columns[i] + QStringLiteral(" is null"));
            } else {
                values.push_back(PQgetvalue(result.get(), row, i));
                // The value is pushed first, so its number is the new size: the first non-null
                // column gets $2.
                terms.append(stored.columns[i] + QStringLiteral(" = $%1").arg(values.size()));
            }
        }
        const QString sql =
            QStringLiteral("update zc_item set bz = $1 where %1").arg(terms.join(QStringLiteral(" and ")));
        try {
            const qint64 changed =
                pg.execPrepared(cache.statement(sql, int(values.size())), values).affected();
            if (changed == 1)
                ++times.updated;
            else
                noteFailure(times, QStringLiteral("update changed %1 rows").arg(changed));
        } catch (const PgError& error) {
            noteFailure(times, QString::fromStdString(error.what()));
            break;
        }
    }
    // As with inserts, one failure rolls back every update of the step.
    pg.exec(times.failures ? QStringLiteral("ROLLBACK") : QStringLiteral("COMMIT"));
    times.updateMs = elapsedMs(timer);
    return times;
}

// One text serves every row: each column is compared with IS NOT DISTINCT FROM a parameter, so
// nulls are passed as values instead of changing the text.
PgDistinctSample distinctFromSample(PgConnection& pg, const ChangePlan& plan, int maxRows, qint64 limitMs) {
    const PgRows stored = readPlanRows(pg, plan);
    const PgResult& result = stored.result;
    const int columnCount = int(stored.columns.size());
    QStringList terms;
    for (int i = 0; i < columnCount; ++i)
        terms.append(stored.columns[i] + QStringLiteral(" is not distinct from $%1").arg(i + 2));
    const QString sql =
        QStringLiteral("update zc_item set bz = $1 where %1").arg(terms.join(QStringLiteral(" and ")));

    PgDistinctSample sample;
    // Records the plan chosen for an IS NOT DISTINCT FROM condition on itemno alone, with its
    // lines joined by " / ".
    const PgResult explained = pg.exec(QStringLiteral("EXPLAIN (COSTS OFF) update zc_item set bz = 'x' where "
                                                      "itemno is not distinct from 'x'"));
    QStringList steps;
    for (int row = 0; row < explained.rows(); ++row)
        steps.append(QString::fromUtf8(explained.value(row, 0)).trimmed());
    sample.plan = steps.join(QStringLiteral(" / "));

    PreparedCache cache(pg);
    const QByteArray& name = cache.statement(sql, columnCount + 1);
    pg.exec(QStringLiteral("BEGIN"));
    QElapsedTimer timer;
    timer.start();
    // The loop stops at the end of the rows, at maxRows, or once limitMs has passed, whichever
    // comes first.
    for (int row = 0; row < result.rows() && row < maxRows && !timer.hasExpired(limitMs); ++row) {
        std::vector<const char*> values{"distinct-from sample"};
        for (int i = 0; i < columnCount; ++i)
            values.push_back(result.isNull(row, i) ? nullptr : PQgetvalue(result.get(), row, i));
        pg.execPrepared(name, values);
        ++sample.rows;
    }
    sample.ms = elapsedMs(timer);
    // The rollback undoes every sampled update, so only the time is kept.
    pg.exec(QStringLiteral("ROLLBACK"));
    return sample;
}

LoadFigures loadWithPgbench(const QString& pgbench, const QString& conninfo, qint64 keys, int clients,
                            int seconds) {
    LoadFigures figures;
    figures.clients = clients;
    QTemporaryDir folder;
    if (!folder.isValid()) {
        figures.note = QStringLiteral("cannot create a temporary folder");
        return figures;
    }
    const QString scriptPath = folder.filePath(QStringLiteral("load.sql"));
    QFile script(scriptPath);
    if (!script.open(QIODevice::WriteOnly)) {
        figures.note = QStringLiteral("cannot write the pgbench script");
        return figures;
    }
    // pgbench draws n from 1 to keys for each transaction and substitutes it for :n, so keys
    // should not exceed the row count of bench_keys.
    script.write(
        QStringLiteral("\\set n random(1, %1)\n"
                       "select * from zc_item where itemno = (select itemno from bench_keys where n = :n);\n"
                       "update zc_item set bz = :n where itemno = (select itemno from bench_keys where n = "
                       ":n);\n")
            .arg(keys)
            .toUtf8());
    script.close();

    // The four values are used in the order the names are listed: host, port, user, then the
    // database name.
    const QStringList parts = conninfoValues(conninfo, {"host", "port", "user", "dbname"});
    // -n skips pgbench's vacuum, -M prepared uses prepared statements, -c and -j give one client
    // and one thread per client, and -T sets the run time in seconds.
    QStringList arguments{QStringLiteral("-n"),
                          QStringLiteral("-M"),
                          QStringLiteral("prepared"),
                          QStringLiteral("-c"),
                          QString::number(clients),
                          QStringLiteral("-j"),
                          QString::number(clients),
                          QStringLiteral("-T"),
                          QString::number(seconds),
                          QStringLiteral("-f"),
                          scriptPath};
    const char* options[] = {"-h", "-p", "-U"};
    for (int i = 0; i < 3; ++i)
        if (!parts[i].isEmpty())
            arguments << QLatin1String(options[i]) << parts[i];
    // The database name is passed as the final positional argument.
    if (!parts[3].isEmpty())
        arguments << parts[3];

    QProcess process;
    // Merging the channels lets readAll collect the summary and any error messages together.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(pgbench, arguments);
    if (!process.waitForStarted(10000)) {
        figures.note = QStringLiteral("pgbench did not start: ") + process.errorString();
        return figures;
    }
    // Allows the run time plus 120 s before the process is stopped.
    if (!process.waitForFinished((seconds + 120) * 1000)) {
        process.kill();
        process.waitForFinished(5000);
        figures.note = QStringLiteral("pgbench did not finish in time and was stopped");
        return figures;
    }
    const QString output = QString::fromUtf8(process.readAll());
    const double processed =
        pgbenchFigure(output, QStringLiteral("number of transactions actually processed"));
    const double failed = pgbenchFigure(output, QStringLiteral("number of failed transactions"));
    const double tps = pgbenchFigure(output, QStringLiteral("tps"));
    const double latency = pgbenchFigure(output, QStringLiteral("latency average"));
    figures.transactions = processed > 0 ? qint64(processed) : 0;
    figures.failures = failed > 0 ? qint64(failed) : 0;
    // pgbench's own rate excludes the time of connecting, as the NvServer figure does.
    figures.ms = tps > 0 ? double(figures.transactions) / tps * 1000.0 : 0;
    figures.latencyMs = latency > 0 ? latency : 0;
    // The first line mentioning an error or an abort becomes the failure message.
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("error"), Qt::CaseInsensitive) ||
            line.contains(QLatin1String("aborted"), Qt::CaseInsensitive)) {
            figures.firstFailure = line.trimmed();
            break;
        }
    }
    if (process.exitCode() != 0)
        figures.note = QStringLiteral("pgbench exited with %1").arg(process.exitCode());
    // A tps of -1 means the label was not found in the output, so part of the output goes into the
    // note.
    if (tps < 0)
        figures.note += QStringLiteral(" (no tps in its output: %1)").arg(output.left(300).simplified());
    return figures;
}

} // namespace nv::bench
