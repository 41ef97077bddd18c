#pragma once

// The PostgreSQL side of the server benchmark, over loopback through libpq: the register read with a
// cursor, the change sets in one transaction with prepared statements, and pgbench running the load
// transaction.

#include "ChangeBench.h"
#include "LoadBench.h"

#include <QString>

namespace nv::bench {

class PgConnection;

/// Creates bench_keys (n, itemno): every item number of the register numbered from 1, with n as
/// primary key, so that pgbench can pick a random existing item by a random number.
void createKeyTable(PgConnection& pg);

/// Times of one full read with a cursor.
struct PgReadTimes {
    qint64 rows = 0;
    double firstFetchMs = 0; ///< DECLARE and the first FETCH
    double totalMs = 0;      ///< until FETCH returns no row
    quint64 checksum = 0;    ///< lengths of the values read, so that every value is touched
    double clientCpuMs = 0;  ///< CPU time of the reading thread
    double serverCpuMs = 0;  ///< CPU time of the PostgreSQL backend process (-1 when unknown)
};

/// BEGIN; DECLARE a NO SCROLL cursor for `sql`; FETCH `packetRows` repeatedly until no row comes (or
/// `maxRows` rows or `limitMs` have passed); CLOSE; COMMIT. Every value of every row is read
/// (PQgetvalue and PQgetlength). Times count from the DECLARE; BEGIN is before.
PgReadTimes readWithCursor(PgConnection& pg, const QString& sql, int packetRows, qint64 maxRows,
                           qint64 limitMs);

/// The plan's rows copied (ItemNO prefixed) and updated (bz := remark) in PostgreSQL, each step one
/// transaction of prepared statements. The update locates a row by every column, null-safe and in a form
/// PostgreSQL can use an index for: "col = $n" for a value, "col IS NULL" for a null, one prepared
/// statement per shape of nulls.
ChangeTimes changesOnPg(PgConnection& pg, const ChangePlan& plan, const QString& keyPrefix,
                        const QString& remark);

/// The same update with "col IS NOT DISTINCT FROM $n" for every column, one prepared statement, on at
/// most `maxRows` rows of the plan or for at most `limitMs`, then rolled back: PostgreSQL does not use an
/// index for IS NOT DISTINCT FROM, so each row costs a scan of the table. Returns the rows done and
/// their time, and the plan PostgreSQL chose.
struct PgDistinctSample {
    int rows = 0;
    double ms = 0;
    QString plan;
};
PgDistinctSample distinctFromSample(PgConnection& pg, const ChangePlan& plan, int maxRows, qint64 limitMs);

/// Runs pgbench against the connection string's server with the load transaction of loadSelectSql()
/// and loadUpdateSql() (the key picked through bench_keys): -n -M prepared -c `clients` -j `clients`
/// -T `seconds`. `keys` is the row count of bench_keys. Waits at most `seconds` + 120 s.
LoadFigures loadWithPgbench(const QString& pgbench, const QString& conninfo, qint64 keys, int clients,
                            int seconds);

} // namespace nv::bench
