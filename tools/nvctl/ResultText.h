#pragma once

#include "core/ColumnInfo.h"

#include <QString>

namespace nv {

class Statement;

namespace nvctl {

/// The text nvctl prints for one value of the statement's current row, read through the raw
/// accessors: a null QString for null; numbers as the shortest exact text; dates and date-times as
/// they are stored ("yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss"); yes/no as True or False; texts as they
/// are; raw bytes in hexadecimal after "0x".
QString resultText(const Statement& statement, int column);

/// Whether a column's values are numbers, aligned to the right in a table.
bool isNumericColumn(FieldType type);

} // namespace nvctl
} // namespace nv
