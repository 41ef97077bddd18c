#pragma once

// The rows of one result printed on standard output, as an aligned table or as CSV. Both forms of
// nvctl sql (on a database file, through a server) feed their rows here, so that they print alike.

#include "TablePrinter.h"
#include "core/ColumnInfo.h"

#include <QStringList>
#include <optional>

namespace nv::nvctl {

/// How nvctl sql prints rows.
enum class ResultFormat {
    Table, ///< aligned columns, numbers to the right, then "(N row(s))"
    Csv,   ///< RFC 4180 in UTF-8, the header record first
};

/// Prints a result: its header at once (CSV) or with the first rows (table), then each row.
class ResultPrinter {
public:
    /// `columns` are the result's columns with their settled types (numbers align to the right).
    ResultPrinter(ResultFormat format, const ColumnList& columns);

    /// One row, a text per column as resultText() gives it (a null QString for null).
    void addRow(const QStringList& cells);
    /// Ends the result: the table's held rows and its row count. Call once, after the last row.
    void finish();

private:
    std::optional<TablePrinter> m_table; ///< set for the table form
};

/// "N row(s) affected", the report of a statement that returns no rows.
void printRowsAffected(qint64 rows);

} // namespace nv::nvctl
