#pragma once

#include "ProviderCatalogue.h"
#include "core/ColumnInfo.h"

#include <QStringList>
#include <QVector>

namespace nv {

/// What one result column of a provider is to the resolver.
struct ColumnRole {
    int baseIndex = -1; ///< position in the base table, -1 when the base table has no such column
    QString baseName;   ///< the base table's spelling of the column name
    FieldType baseType = FieldType::Text;
    bool update = false;     ///< written by INSERT and UPDATE
    bool where = false;      ///< locates the row (mode All; the key columns in the other modes)
    bool key = false;        ///< flagged "key" in column descriptions
    bool autoNumber = false; ///< assigned by the database on insert
    bool lob = false;        ///< blob or memo column of the base table (sent on request, never locates)
    bool withheld = false;   ///< its values never leave the server: never written, never locates
    /// Neither a column of the base table nor one the provider lists as not written (joined or computed):
    /// a change set that gives it a value names a field the table does not have.
    bool unknown = false;
};

/// The roles of the columns `names` (a result's or a change set's columns, in their order) of a provider
/// whose query has the base table `baseTable` described by `baseColumns` (empty when the base table is
/// unknown). Names compare without regard to case; a name that appears twice has its role only the
/// first time. Withheld columns of the base table (isWithheldColumn) are treated as not written.
QVector<ColumnRole> columnRoles(const ProviderDef& provider, const QStringList& names,
                                const ColumnList& baseColumns, const QString& baseTable = QString());

/// The flags of a column description for a column with this role: key on the provider's key columns,
/// auto-number, and read-only on every column that is never written back (not-written, auto-number and
/// columns outside the base table).
std::uint8_t columnFlags(const ColumnRole& role);

} // namespace nv
