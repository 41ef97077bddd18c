#pragma once

#include <QString>
#include <QStringView>

namespace nv {

/// Reads the inside of a Jet date literal (the text between the '#' signs) and returns the stored
/// form of the value: "YYYY-MM-DD" when there is no time or the time is midnight, otherwise
/// "YYYY-MM-DD HH:MM:SS". A time alone stands on Jet's day zero, 1899-12-30.
///
/// Accepted, as Jet reads them: 2024-01-31, 2024/1/31, 1/31/2024 and 1-31-2024 (month first; a first
/// number above 12 that cannot be a month is taken as the day, as Jet does), two-digit years
/// (00–29 → 20xx, 30–99 → 19xx), month names (31-Jan-2024, 31 January 2024, Jan 31, 2024), and a
/// time H:MM or H:MM:SS with an optional AM/PM. Returns a null QString for anything else.
QString jetDateLiteralText(QStringView inner);

} // namespace nv
