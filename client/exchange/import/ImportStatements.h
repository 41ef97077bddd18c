#pragma once

#include "WorkbookReader.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace nv {

/// One mapping row of the import: a target column and the workbook heading chosen for it.
struct TTransInfor {
    QString Code;       ///< target column name
    QString DataType;   ///< "S" text, "F" number
    QString Name;       ///< display name
    QString ExcelField; ///< heading chosen by the user, or empty
    int ExcelCol = 0;   ///< 1-based worksheet column read for this field
    QString Value;      ///< trimmed text of the current row's cell
    bool Selected = false;
};
using TAryTransInfo = std::vector<TTransInfor>;

/// How the rows reach the table.
enum class ImportMode : quint8 {
    Replace,     ///< delete every row, then insert the sheet's rows
    AddOrUpdate, ///< rows whose key exists are updated, the others inserted; nothing deleted
};

/// Marks the mapping rows whose chosen heading is in `headings` (letter case ignored) as selected and
/// gives them the heading's real worksheet column, so that an empty heading cell before it does not
/// shift the column read.
void resolveMapping(TAryTransInfo& mapping, const QList<WorkbookHeading>& headings);

/// The text enclosed in single quotes, every single quote inside doubled.
QString quoteSqlText(const QString& text);

/// "Delete  from " + table.
QString deleteStatement(const QString& table);

/// " Insert Into " + table + "(" [+ "id,"] + the Codes of the selected rows + ")".
QString insertColumnPart(const QString& table, const TAryTransInfo& mapping, bool withId);

/// The values of the selected rows in mapping order, comma-separated: "S" values quoted, "F" values as
/// they are, an empty "F" value as Null; [n + ","] first when `withId` is set.
QString valueList(const TAryTransInfo& mapping, bool withId, int n);

/// "  Values(" + valueList + ")".
QString insertValuePart(const TAryTransInfo& mapping, bool withId, int n);

/// The statements of one import, in the order they are to run in one transaction, and for each
/// statement the sheet row it came from (0 for the delete).
struct ImportBatch {
    QStringList statements;
    QList<int> sheetRows;
    int rowsRead = 0; ///< data rows turned into statements
};

/// Reads the sheet from row 2 up to the first row whose key cell (the first mapping row) is empty and
/// builds the statements for `mode`. `progress(row, total)` is called per sheet row; returning false
/// cancels and gives an empty batch.
ImportBatch buildImportBatch(const Workbook& book, TAryTransInfo mapping, const QString& table, bool withId,
                             ImportMode mode, const std::function<bool(int, int)>& progress = {});

/// A problem found in the sheet before anything is sent.
struct ImportRowProblem {
    int sheetRow = 0;
    QString column; ///< display name of the mapping row
    QString text;
};

/// Checks the rows that buildImportBatch would read: a value that is not a number in an "F" column,
/// and a key that repeats an earlier row's.
QList<ImportRowProblem> checkImportRows(const Workbook& book, TAryTransInfo mapping);

} // namespace nv
