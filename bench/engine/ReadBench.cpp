/*
 * Times one full read of a query in three ways: the engine's raw row accessor, the engine's
 * per-value QVariant accessor, and SQLite's C API on a read-only handle. Each clock starts before
 * preparing, so firstRowMs includes preparation and the first step, and lastRowMs ends when
 * stepping stops. Every reader folds each value into a running checksum through mix; the raw and
 * direct readers fold integers, truncated reals and text or blob lengths, while readEngineValues
 * folds each value's type id, with 0 for null.
 */
#include "ReadBench.h"

#include "BenchTimer.h"
#include "engine/Engine.h"

#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace nv::bench {

namespace {

/// A value's contribution to the checksum: integers and doubles by value, texts and bytes by length.
/// Texts count by length so that the three ways agree without converting anything they would not.
inline quint64 mix(quint64 sum, quint64 value) {
    // Order matters and overflow wraps: values 5 then 7, starting from 0, give 5 and then 5*31+7 =
    // 162.
    return sum * 31 + value;
}

} // namespace

ReadTimes readEngineRaw(Connection& connection, const QString& jetSql) {
    ReadTimes times;
    QElapsedTimer timer;
    timer.start();
    auto statement = connection.prepare(jetSql);
    const int columns = statement->columnCount();
    // One buffer, sized once to the column count, is refilled for each row.
    std::vector<RawValue> row(static_cast<size_t>(columns));
    quint64 sum = 0;
    while (statement->step()) {
        // The post-increment yields zero only on the first row, so firstRowMs is set exactly once.
        if (times.rows++ == 0)
            times.firstRowMs = elapsedMs(timer);
        statement->rawRow(row.data());
        for (const RawValue& value : row) {
            switch (value.kind) {
            case ValueKind::Null:
                sum = mix(sum, 0);
                break;
            case ValueKind::Integer:
                sum = mix(sum, quint64(value.integer));
                break;
            case ValueKind::Float:
                // Reals are truncated toward zero before mixing, so 2.9 and 2.1 both add 2.
                sum = mix(sum, quint64(qint64(value.real)));
                break;
            case ValueKind::Text:
            case ValueKind::Blob:
                sum = mix(sum, quint64(value.data.size()));
                break;
            }
        }
    }
    times.lastRowMs = elapsedMs(timer);
    times.checksum = sum;
    return times;
}

ReadTimes readEngineValues(Connection& connection, const QString& jetSql) {
    ReadTimes times;
    QElapsedTimer timer;
    timer.start();
    auto statement = connection.prepare(jetSql);
    const int columns = statement->columnCount();
    quint64 sum = 0;
    while (statement->step()) {
        if (times.rows++ == 0)
            times.firstRowMs = elapsedMs(timer);
        for (int i = 0; i < columns; ++i) {
            const QVariant value = statement->value(i);
            sum = mix(sum, value.isNull() ? 0 : quint64(value.typeId()));
        }
    }
    times.lastRowMs = elapsedMs(timer);
    times.checksum = sum;
    return times;
}

DirectDatabase::DirectDatabase(const QString& path) {
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite may hand back a handle even when opening fails, so it is closed before throwing.
        sqlite3_close_v2(m_db);
        throw std::runtime_error("cannot open " + path.toStdString());
    }
}

DirectDatabase::~DirectDatabase() {
    sqlite3_close_v2(m_db);
}

ReadTimes DirectDatabase::read(const QString& sqliteSql) {
    ReadTimes times;
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = sqliteSql.toUtf8();
    if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_db));
    const int columns = sqlite3_column_count(stmt);
    quint64 sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        if (times.rows++ == 0)
            times.firstRowMs = elapsedMs(timer);
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_NULL:
                sum = mix(sum, 0);
                break;
            case SQLITE_INTEGER:
                sum = mix(sum, quint64(sqlite3_column_int64(stmt, i)));
                break;
            case SQLITE_FLOAT:
                sum = mix(sum, quint64(qint64(sqlite3_column_double(stmt, i))));
                break;
            case SQLITE_TEXT:
                // Asking for the text first makes sqlite3_column_bytes report its UTF-8 length.
                sqlite3_column_text(stmt, i);
                sum = mix(sum, quint64(sqlite3_column_bytes(stmt, i)));
                break;
            default:
                sqlite3_column_blob(stmt, i);
                sum = mix(sum, quint64(sqlite3_column_bytes(stmt, i)));
                break;
            }
        }
    }
    times.lastRowMs = elapsedMs(timer);
    times.checksum = sum;
    // The loop ends on any step result other than SQLITE_ROW, so a failed step reads as the end of
    // the rows.
    sqlite3_finalize(stmt);
    return times;
}

} // namespace nv::bench
