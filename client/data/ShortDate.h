#pragma once

#include <QDate>
#include <QString>

namespace nv {

// The program's short date format. The client never changes the operating system's settings: dates
// read and print in the program's own format, which SetShortDateFormat sets to "yyyy-MM-dd" when the
// data module is created. Date pickers, date parsing and any date the program prints go through
// these functions (dataset fields already show and parse dates as yyyy-MM-dd themselves).

/// Sets the program's short date format to "yyyy-MM-dd".
void SetShortDateFormat();
/// The program's short date format: the system locale's short format until SetShortDateFormat ran.
QString shortDateFormat();
/// A date in the program's short date format (an empty text for an invalid date).
QString formatShortDate(const QDate& date);
/// A date typed in the program's short date format; an invalid date when the text is none.
QDate parseShortDate(const QString& text);

} // namespace nv
