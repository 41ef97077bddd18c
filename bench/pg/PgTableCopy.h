#pragma once

// Copies a table of an archive database (SQLite) into PostgreSQL, so that both sides of a comparison
// hold the same rows.

#include "engine/EngineSettings.h"

#include <QString>
#include <QStringList>

namespace nv::bench {

class PgConnection;

/// What copying one table did.
struct PgCopyFigures {
    qint64 rows = 0;
    double copyMs = 0;    ///< CREATE TABLE and COPY
    double indexMs = 0;   ///< the indexes
    double analyzeMs = 0; ///< VACUUM ANALYZE
    QStringList indexes;  ///< "zc_item_1 (itemtype, itemno)", one per index built
    QString tableSize;    ///< pg_size_pretty of the table with its indexes
};

/// Creates `table` in PostgreSQL (dropping an earlier one) with the columns of the table of that name
/// in the SQLite database at `sqlitePath`, under lower-case names so that the same unquoted SQL text
/// runs on both; copies every row with COPY; builds one index for each index of the SQLite table, on
/// the same columns in the same order; then VACUUM ANALYZE. Types: text(n) as varchar(n), integer,
/// smallint, double precision, numeric(10,2), timestamp, date, boolean, text, bytea. Throws PgError
/// or EngineError. The SQLite file is opened through the engine with `settings`.
PgCopyFigures copyTableToPg(PgConnection& pg, const QString& sqlitePath, const QString& table,
                            const EngineSettings& settings);

} // namespace nv::bench
