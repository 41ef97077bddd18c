#pragma once

// Reading every column of every row of a query, three ways: through the engine's raw accessors (as
// the server's packet encoder reads), through the engine's QVariant values, and through SQLite's C API
// directly.

#include <QString>

struct sqlite3;

namespace nv {

class Connection;

namespace bench {

/// Times of one full read, from before preparing the statement.
struct ReadTimes {
    double firstRowMs = 0;
    double lastRowMs = 0;
    qint64 rows = 0;
    quint64 checksum = 0; ///< sum over the values read, so that all three ways can be compared
};

/// Prepares the Jet text through the engine and reads with kind/int64/real/utf8/bytes.
ReadTimes readEngineRaw(Connection& connection, const QString& jetSql);
/// Prepares the Jet text through the engine and reads every value as a QVariant.
ReadTimes readEngineValues(Connection& connection, const QString& jetSql);
/// The database file opened read-only through SQLite's C API (sqlite3_open_v2), outside the engine.
class DirectDatabase {
public:
    explicit DirectDatabase(const QString& path);
    ~DirectDatabase();
    DirectDatabase(const DirectDatabase&) = delete;
    DirectDatabase& operator=(const DirectDatabase&) = delete;

    /// Prepares `sqliteSql` (SQLite's dialect) and reads with sqlite3_column_*.
    ReadTimes read(const QString& sqliteSql);

private:
    sqlite3* m_db = nullptr;
};

} // namespace bench
} // namespace nv
