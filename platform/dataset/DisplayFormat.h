#pragma once

// Display formats of fields: numbers as with "#,0.00", "0.00", "￥,0.00" (a yuan sign, thousands
// separators, two decimals), dates as yyyy-MM-dd.

#include <QDateTime>
#include <QString>

namespace nv {

/// Formats a number with a format of digit placeholders: "0" (a digit always shown), "#" (a digit
/// shown when significant), "." (the decimal point), "," anywhere (thousands separators), text in
/// quotes or any other character as literal text; up to three sections separated by ";" for
/// positive, negative and zero values. Rounds half away from zero to the decimals of the format.
QString formatNumber(double value, const QString& format);

/// A number without a display format: integers as they are, floats with up to 15 significant digits.
QString plainNumber(double value);

/// A date format in Qt notation. Formats written the classic way ("yyyy-mm-dd hh:nn:ss", where "mm"
/// is the month unless it follows hours, and "nn" the minutes) are translated; a format that uses
/// "M" for the month is taken as it stands.
QString qtDateFormat(const QString& format);

/// Date-time text: with a format, as it says; without, yyyy-MM-dd HH:mm:ss, or the date alone at
/// midnight.
QString formatDateTime(const QDateTime& value, const QString& format);
/// Date text: with a format, as it says; without, yyyy-MM-dd.
QString formatDate(QDate value, const QString& format);

} // namespace nv
