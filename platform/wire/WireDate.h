#pragma once

// Dates on the wire: a date-time is CBOR tag 0 with the local time "yyyy-MM-ddTHH:mm:ss" (no zone;
// ".zzz" milliseconds only when not zero), a date is tag 1004 with "yyyy-MM-dd". Years 1 to 9999.

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>

namespace nv::wire {

inline constexpr quint64 kTagDateTime = 0;
inline constexpr quint64 kTagDate = 1004;

/// Text of a date-time; empty when invalid or outside years 1–9999. Taken in local time.
QByteArray dateTimeWireText(const QDateTime& value);
/// Text of a date; empty when invalid or outside years 1–9999.
QByteArray dateWireText(QDate value);

/// Reads "yyyy-MM-ddTHH:mm:ss" with optional ".z" to ".zzzzzzzzz" fraction (kept to
/// milliseconds); an invalid QDateTime for anything else.
QDateTime parseDateTimeWireText(QByteArrayView text);
/// Reads "yyyy-MM-dd"; an invalid QDate for anything else.
QDate parseDateWireText(QByteArrayView text);

/// Longest wire text of a date-time ("yyyy-MM-ddTHH:mm:ss.zzz").
inline constexpr int kMaxDateTimeWireSize = 23;

/// Turns a date-time as the database stores it ("YYYY-MM-DD", "YYYY-MM-DD HH:MM" or
/// "YYYY-MM-DD HH:MM:SS", a 'T' in place of the blank and a fraction allowed) into wire text
/// without building a QDateTime. Writes at most kMaxDateTimeWireSize characters to `out` and
/// returns their count; 0 when the text is not of that shape.
int storedDateTimeToWire(QByteArrayView stored, char* out);
/// Takes the "YYYY-MM-DD" of a stored date (a time after it is dropped) into `out` (10
/// characters); returns 10, or 0 when the text is not of that shape.
int storedDateToWire(QByteArrayView stored, char* out);

} // namespace nv::wire
