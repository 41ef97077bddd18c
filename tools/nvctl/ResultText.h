#pragma once

// The text nvctl prints for one value of a result. A statement run on a database file and the same
// statement run through a server print the same texts: values read from the file are shown the way the
// server would send them, and values that came from the server are shown by the same rules.

#include "core/ColumnInfo.h"

#include <QString>
#include <QVariant>

namespace nv {

class Statement;

namespace nvctl {

/// The text of one value of the statement's current row, read through the raw accessors:
/// - a null QString for null;
/// - numbers as the shortest exact text (a whole number without fraction or exponent);
/// - decimal(10,2) values rounded to two places, without trailing zeros ("12.3", "15000");
/// - date-times as "yyyy-MM-dd HH:mm:ss" (".zzz" when the milliseconds are not zero), or only
///   "yyyy-MM-dd" at midnight; dates as "yyyy-MM-dd"; a stored text that is no date as it stands;
/// - yes/no as True or False; texts as they are; raw bytes in hexadecimal after "0x".
QString resultText(const Statement& statement, int column);

/// The text of one value as the server sent it for a column of type `type`, by the same rules as
/// resultText(): the same stored value gives the same text either way. `value` must not be deferred.
QString resultText(const QVariant& value, FieldType type);

} // namespace nvctl
} // namespace nv
