#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>

namespace nv {

/// Dates and date-times are stored as text that sorts like the values it stands for:
/// "YYYY-MM-DD" for a date and for a date-time at midnight, "YYYY-MM-DD HH:MM:SS" otherwise.
/// Keeping midnight short makes a stored date-time equal to the date literal of the same day,
/// as it is in Jet, while later times of that day still sort after it.
QString dateText(QDate date);
QString dateTimeText(const QDateTime& dateTime);

/// Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM", "YYYY-MM-DD HH:MM:SS" (a 'T' may stand for the blank,
/// a fraction of seconds is ignored). Returns an invalid value for anything else.
QDateTime parseDateTimeText(QByteArrayView text);
QDate parseDateText(QByteArrayView text);

} // namespace nv
