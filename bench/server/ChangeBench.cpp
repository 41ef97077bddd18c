/*
 * Times a copy-then-modify benchmark on two sides: through a RemoteConnection to the server, and
 * directly on the SQLite file with statements shaped like the resolver's. planChanges reads the
 * file once to pick a consecutive run of ItemNO values from the middle of zc_Item. Each side then
 * reads that run, checks its size with checkPlanRows, inserts each row again under a prefixed key,
 * and sets BZ on the original rows, timing the two steps separately. On the direct side,
 * StoredRows keeps values as duplicated sqlite3_value objects so they are bound back exactly as
 * stored, and SqliteFile keeps prepared statements until the file closes. Failures are counted per
 * row, and only the first message is kept.
 */
#include "ChangeBench.h"

#include "BenchTimer.h"
#include "RemoteReads.h"
#include "wire/RemoteConnection.h"

#include <QElapsedTimer>
#include <QHash>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace nv::bench {

namespace {

// Both names are compared case-insensitively, against the server's answer columns and against the
// SQLite column names.
const QString kKeyColumn = QStringLiteral("ItemNO");
const QString kRemarkColumn = QStringLiteral("BZ");

// It ignores its arguments, so the same function serves both registered names and any call fails
// the running statement with this text.
void refuseConversion(sqlite3_context* context, int, sqlite3_value**) {
    sqlite3_result_error(context, "a date value not in the stored form reached the date trigger", -1);
}

/// An SQLite database file opened read-write through the C API, with the server engine's settings.
class SqliteFile {
public:
    // Without SQLITE_OPEN_CREATE, a missing file fails here instead of creating an empty database;
    // NOMUTEX means the handle must not be used by two threads at once.
    explicit SqliteFile(const QString& path) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // sqlite3_open_v2 can hand back a handle even when it fails, and the destructor does
            // not run for a throwing constructor, so the handle is closed here.
            sqlite3_close_v2(m_db);
            throw std::runtime_error("cannot open " + path.toStdString());
        }
        // Waits up to 15 s for a lock held by another connection to the same file, such as the
        // server's, before a statement returns SQLITE_BUSY.
        sqlite3_busy_timeout(m_db, 15000);
        exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=OFF;");
        // The date triggers of the archive tables name the engine's conversion functions, so a statement
        // on such a table prepares only where they exist. They run only for a date value that is not in
        // the stored form; the values written here are read from the file, always in that form, so a
        // call means a wrong value and fails the statement.
        for (const char* name : {"nv_date", "nv_datetime"})
            sqlite3_create_function_v2(m_db, name, 1, SQLITE_UTF8, nullptr, refuseConversion, nullptr,
                                       nullptr, nullptr);
    }
    // Cached statements are finalized before the close, so the handle is not left open behind
    // unfinalized statements.
    ~SqliteFile() {
        for (sqlite3_stmt* statement : std::as_const(m_statements))
            sqlite3_finalize(statement);
        sqlite3_close_v2(m_db);
    }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    sqlite3* db() const { return m_db; }

    void exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : sqlite3_errmsg(m_db);
            sqlite3_free(error);
            throw std::runtime_error(message);
        }
    }

    /// A statement prepared once per text and kept, as the server's resolver keeps its statements.
    sqlite3_stmt* cached(const QString& sql) {
        // The reference creates a null slot on the first lookup of a text, and the prepared
        // pointer is written straight into it; a failed prepare leaves the slot null, so a later
        // call tries again.
        sqlite3_stmt*& statement = m_statements[sql];
        if (!statement) {
            const QByteArray utf8 = sql.toUtf8();
            if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &statement, nullptr) !=
                SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(m_db));
        }
        return statement;
    }

    /// A one-off statement; the caller finalizes it.
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        return statement;
    }

private:
    sqlite3* m_db = nullptr;
    QHash<QString, sqlite3_stmt*> m_statements;
};

/// Rows as SQLite stored them, with the column names of the table.
struct StoredRows {
    QStringList columns;
    // Each value is owned: it is a copy from sqlite3_value_dup, freed in the destructor, and
    // copying is deleted so no value is freed twice.
    std::vector<std::vector<sqlite3_value*>> rows;

    StoredRows() = default;
    StoredRows(const StoredRows&) = delete;
    StoredRows& operator=(const StoredRows&) = delete;
    ~StoredRows() {
        for (auto& row : rows)
            for (sqlite3_value* value : row)
                sqlite3_value_free(value);
    }
    // A linear, case-insensitive search; an absent name throws instead of returning -1, so callers
    // can index with the result directly.
    int indexOf(const QString& name) const {
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        throw std::runtime_error("no column " + name.toStdString());
    }
};

// SELECT * gives the columns in table order. Each value is duplicated because a column value is
// valid only until the next step. SQLITE_TRANSIENT makes SQLite copy the key bytes.
void readPlanRows(SqliteFile& file, const ChangePlan& plan, StoredRows& out) {
    sqlite3_stmt* statement = file.prepare(
        "SELECT * FROM \"zc_Item\" WHERE \"ItemNO\" >= ?1 AND \"ItemNO\" <= ?2 ORDER BY \"ItemNO\"");
    const QByteArray first = plan.firstKey.toUtf8();
    const QByteArray last = plan.lastKey.toUtf8();
    sqlite3_bind_text(statement, 1, first.constData(), int(first.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, last.constData(), int(last.size()), SQLITE_TRANSIENT);
    const int columns = sqlite3_column_count(statement);
    for (int i = 0; i < columns; ++i)
        out.columns.append(QString::fromUtf8(sqlite3_column_name(statement, i)));
    while (sqlite3_step(statement) == SQLITE_ROW) {
        std::vector<sqlite3_value*> row(size_t(columns), nullptr);
        for (int i = 0; i < columns; ++i)
            row[size_t(i)] = sqlite3_value_dup(sqlite3_column_value(statement, i));
        out.rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
}

// Wraps a name in double quotes, the form used for every table and column name in the generated
// statements.
QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

/// Runs a bound statement to its end; returns the rows it changed, or -1 with `error` set.
int runStatement(SqliteFile& file, sqlite3_stmt* statement, QString& error) {
    // The change count is read before the reset. Resetting and clearing on every path lets a
    // cached statement be bound again for the next row, even after a failure.
    const int rc = sqlite3_step(statement);
    const int changed = sqlite3_changes(file.db());
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (rc != SQLITE_DONE) {
        error = QString::fromUtf8(sqlite3_errmsg(file.db()));
        return -1;
    }
    return changed;
}

// Every failure is counted; only the first message is kept, so a run of identical errors reports
// once.
void noteFailure(ChangeTimes& times, const QString& message) {
    if (times.failures++ == 0)
        times.firstFailure = message;
}

} // namespace

// Both sides call this on what they read, so a mismatch stops the comparison before anything is
// written.
void checkPlanRows(const ChangePlan& plan, qsizetype rows) {
    if (rows != plan.rows)
        throw std::runtime_error(
            QStringLiteral("the items %1 .. %2 are %3 rows, not %4: copies fell into the range")
                .arg(plan.firstKey, plan.lastKey)
                .arg(rows)
                .arg(plan.rows)
                .toStdString());
}

// Example: with 1000 items and rows 100, the offset is (1000 - 100) / 2 = 450, so the plan covers
// positions 450 to 549 in ItemNO order. With rows above the item count, plan.rows is the count and
// the offset is 0; an empty table, or rows of zero or less, throws.
ChangePlan planChanges(const QString& sqlitePath, int rows) {
    SqliteFile file(sqlitePath);
    sqlite3_stmt* count = file.prepare("SELECT count(*) FROM \"zc_Item\"");
    sqlite3_step(count);
    const qint64 items = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    ChangePlan plan;
    plan.rows = int(qMin<qint64>(rows, items));
    if (plan.rows <= 0)
        throw std::runtime_error("the register is empty");
    sqlite3_stmt* keys =
        file.prepare("SELECT \"ItemNO\" FROM \"zc_Item\" ORDER BY \"ItemNO\" LIMIT ?1 OFFSET ?2");
    sqlite3_bind_int64(keys, 1, plan.rows);
    sqlite3_bind_int64(keys, 2, (items - plan.rows) / 2);
    int seen = 0;
    while (sqlite3_step(keys) == SQLITE_ROW) {
        // The first row sets firstKey and every row overwrites lastKey, so after the loop they
        // hold the ends of the range.
        const QString key = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(keys, 0)));
        if (seen++ == 0)
            plan.firstKey = key;
        plan.lastKey = key;
    }
    sqlite3_finalize(keys);
    return plan;
}

// The named parameters first and last are bound from the plan's keys by changesThroughServer.
QString planQuery() {
    return QStringLiteral("select * from zc_Item where ItemNO >= :first and ItemNO <= :last order by ItemNO");
}

ChangeTimes changesThroughServer(wire::RemoteConnection& connection, const ChangePlan& plan,
                                 const QString& keyPrefix, const QString& remark) {
    // Reading the rows is not timed; only the two apply calls below are.
    const wire::OpenAnswer open = connection.open(
        {kBenchProvider, planQuery(), {{"first", plan.firstKey}, {"last", plan.lastKey}}, -1});
    int keyIndex = -1;
    int remarkIndex = -1;
    // The key and remark positions are found by name in the answer's columns, since their order
    // comes from the server.
    for (int i = 0; i < open.columns.size(); ++i) {
        if (open.columns[i].name.compare(kKeyColumn, Qt::CaseInsensitive) == 0)
            keyIndex = i;
        if (open.columns[i].name.compare(kRemarkColumn, Qt::CaseInsensitive) == 0)
            remarkIndex = i;
    }
    if (keyIndex < 0 || remarkIndex < 0)
        throw std::runtime_error("the register query lacks ItemNO or BZ");
    // The read is not timed, but a count that differs from the plan stops the run before any
    // change is sent.
    checkPlanRows(plan, open.rows.size());

    wire::ChangeSet inserts{kBenchProvider, open.columns, {}};
    wire::ChangeSet updates{kBenchProvider, open.columns, {}};
    // The mask marks only BZ as changed, so each modification carries the full old row to locate
    // it and a single changed column.
    QVector<bool> changed(open.columns.size(), false);
    changed[remarkIndex] = true;
    for (const wire::Row& row : open.rows) {
        // Each insert is the row unchanged except for its key, which gets the prefix in front.
        wire::Row copy = row;
        copy[keyIndex] = keyPrefix + row[keyIndex].toString();
        inserts.rows.append({wire::ChangeKind::Insert, {}, copy, {}});
        // Modify gets the row as read (to locate it) and the same row with BZ replaced (the new
        // values).
        wire::Row current = row;
        current[remarkIndex] = remark;
        updates.rows.append({wire::ChangeKind::Modify, row, current, changed});
    }

    ChangeTimes times;
    QElapsedTimer timer;
    timer.start();
    // Inserts are applied and timed first; the updates target the original keys, not the prefixed
    // copies.
    const wire::ApplyAnswer inserted = connection.apply({inserts, -1});
    times.insertMs = elapsedMs(timer);
    timer.restart();
    const wire::ApplyAnswer updated = connection.apply({updates, -1});
    times.updateMs = elapsedMs(timer);
    for (const wire::FailedRow& failed : inserted.failed)
        noteFailure(times, QStringLiteral("insert %1: %2").arg(failed.index).arg(failed.message));
    for (const wire::FailedRow& failed : updated.failed)
        noteFailure(times, QStringLiteral("update %1: %2").arg(failed.index).arg(failed.message));
    // Written counts are derived as sent rows minus reported failures; for example, 100 rows with
    // 2 failed entries gives 98.
    times.inserted = int(inserts.rows.size() - inserted.failed.size());
    times.updated = int(updates.rows.size() - updated.failed.size());
    return times;
}

ChangeTimes changesDirect(const QString& sqlitePath, const ChangePlan& plan, const QString& keyPrefix,
                          const QString& remark) {
    SqliteFile file(sqlitePath);
    StoredRows stored;
    readPlanRows(file, plan, stored);
    checkPlanRows(plan, qsizetype(stored.rows.size()));
    const int keyIndex = stored.indexOf(kKeyColumn);
    const int remarkIndex = stored.indexOf(kRemarkColumn);
    const int columnCount = int(stored.columns.size());
    const QString table = quoted(QStringLiteral("zc_Item"));

    // The update text is the same for every row: BZ set, every column located with "is ?".
    QStringList locate;
    for (const QString& column : std::as_const(stored.columns))
        locate.append(quoted(column) + QStringLiteral(" is ?"));
    // BZ takes parameter 1 and column i takes parameter i + 2. With columns A, ItemNO and BZ, the
    // text is update "zc_Item" set "BZ" = ? where "A" is ? and "ItemNO" is ? and "BZ" is ?, and
    // "is" also matches rows whose stored value is null.
    const QString updateSql =
        QStringLiteral("update %1 set %2 = ? where %3")
            .arg(table, quoted(stored.columns[remarkIndex]), locate.join(QStringLiteral(" and ")));
    const QByteArray remarkUtf8 = remark.toUtf8();

    ChangeTimes times;
    QElapsedTimer timer;
    timer.start();
    // IMMEDIATE takes the write lock at the start, so any wait for the lock happens before the
    // first insert and inside the timed step.
    file.exec("BEGIN IMMEDIATE");
    for (const auto& row : stored.rows) {
        // Null values are left out, as the resolver leaves them out: one text per shape of row.
        QStringList columns;
        QStringList markers;
        for (int i = 0; i < columnCount; ++i) {
            if (sqlite3_value_type(row[size_t(i)]) == SQLITE_NULL)
                continue;
            columns.append(quoted(stored.columns[i]));
            markers.append(QStringLiteral("?"));
        }
        // Statements are cached by text, so rows with the same set of null columns share one
        // prepared insert.
        sqlite3_stmt* insert = file.cached(
            QStringLiteral("insert into %1 (%2) values (%3)")
                .arg(table, columns.join(QStringLiteral(", ")), markers.join(QStringLiteral(", "))));
        // position counts only the non-null columns, so it matches the placeholders in the text
        // built above.
        int position = 0;
        QByteArray key;
        for (int i = 0; i < columnCount; ++i) {
            sqlite3_value* value = row[size_t(i)];
            if (sqlite3_value_type(value) == SQLITE_NULL)
                continue;
            ++position;
            if (i == keyIndex) {
                // The prefixed key is bound SQLITE_STATIC, so `key` must stay alive until
                // runStatement has run and cleared the bindings, both within this iteration.
                key =
                    (keyPrefix + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value))))
                        .toUtf8();
                sqlite3_bind_text(insert, position, key.constData(), int(key.size()), SQLITE_STATIC);
            } else {
                // Binding the stored value keeps its storage class, so every column except the key
                // is written exactly as it was read.
                sqlite3_bind_value(insert, position, value);
            }
        }
        QString error;
        // An insert counts as written only when it changed exactly one row; anything else is
        // recorded as a failure.
        if (runStatement(file, insert, error) == 1)
            ++times.inserted;
        else
            noteFailure(times, QStringLiteral("insert: ") + error);
    }
    // The step commits whether or not rows failed, so successful inserts stay in the file.
    file.exec("COMMIT");
    times.insertMs = elapsedMs(timer);

    timer.restart();
    file.exec("BEGIN IMMEDIATE");
    // One update text serves every row, so it is prepared once and rebound for each row.
    sqlite3_stmt* update = file.cached(updateSql);
    for (const auto& row : stored.rows) {
        // Bindings are set again for each row because runStatement clears them after each step.
        sqlite3_bind_text(update, 1, remarkUtf8.constData(), int(remarkUtf8.size()), SQLITE_STATIC);
        for (int i = 0; i < columnCount; ++i)
            sqlite3_bind_value(update, i + 2, row[size_t(i)]);
        QString error;
        const int changed = runStatement(file, update, error);
        // A count of 0 means no row matched every stored value; a count above 1 means duplicate
        // rows matched.
        if (changed == 1)
            ++times.updated;
        else
            noteFailure(times, changed < 0 ? QStringLiteral("update: ") + error
                                           : QStringLiteral("update changed %1 rows").arg(changed));
    }
    file.exec("COMMIT");
    times.updateMs = elapsedMs(timer);
    return times;
}

} // namespace nv::bench
