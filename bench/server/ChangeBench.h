#pragma once

// Writing change sets: a run of existing items is copied as new items (inserts) and then changed in
// place (updates located by the values of every column, as first read, with null-safe comparisons),
// through NvServer and with the same statements directly on SQLite. Each step is one transaction.

#include <QString>

namespace nv::wire {
class RemoteConnection;
}

namespace nv::bench {

/// The items a comparison writes: `rows` consecutive item numbers, from `firstKey` to `lastKey`.
struct ChangePlan {
    QString firstKey;
    QString lastKey;
    int rows = 0;
};

/// Picks `rows` consecutive item numbers (in ItemNO order) from the middle of the register, reading the
/// SQLite file directly. Throws std::runtime_error.
ChangePlan planChanges(const QString& sqlitePath, int rows);

/// Throws std::runtime_error unless `rows`, the rows a side read for the plan, are the plan's count
/// (copies written under numbers inside the plan's range would change it).
void checkPlanRows(const ChangePlan& plan, qsizetype rows);

/// The register query that reads the plan's rows ("select * from zc_Item where ItemNO between …").
QString planQuery();

/// Times of the two steps on one side.
struct ChangeTimes {
    int inserted = 0; ///< rows the insert step wrote
    int updated = 0;  ///< rows the update step changed
    double insertMs = 0;
    double updateMs = 0;
    int failures = 0; ///< rows not written, or updates that did not change exactly one row
    QString firstFailure;

    double totalMs() const { return insertMs + updateMs; }
};

/// Through NvServer on the benchmark provider: reads the plan's rows (not timed), then applies one
/// change set of inserts (each row again, its ItemNO prefixed with `keyPrefix`, which must sort before
/// the plan's first number) and one of modifications that set BZ to `remark`. Each time is that of
/// RemoteConnection::apply.
ChangeTimes changesThroughServer(wire::RemoteConnection& connection, const ChangePlan& plan,
                                 const QString& keyPrefix, const QString& remark);

/// The same steps directly through SQLite's C API on the database file, with the statements the
/// server's resolver generates ("insert into … (non-null columns) values (?, …)" and "update … set
/// "BZ" = ? where "col" is ? and …" over every column), each statement text prepared once, one
/// BEGIN IMMEDIATE … COMMIT per step, with the server's durability (WAL, synchronous=FULL).
ChangeTimes changesDirect(const QString& sqlitePath, const ChangePlan& plan, const QString& keyPrefix,
                          const QString& remark);

} // namespace nv::bench
