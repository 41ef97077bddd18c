/*
 * Writes dates and date-times as fixed-width text and reads them back with a small parser.
 * readNumber and expect move a shared position through the bytes and leave it unchanged when they
 * fail. parseDateTimeText reads the date from the first ten bytes and then walks the time from
 * position 10. Every failure gives an invalid QDate or QDateTime.
 */
#include "DateText.h"

namespace nv {

namespace {

// Reads exactly `digits` decimal digits. For example, "0712" gives 712 and moves pos by 4, while
// "07a2" fails.
bool readNumber(QByteArrayView text, qsizetype& pos, int digits, int& out) {
    if (pos + digits > text.size())
        return false;
    int value = 0;
    for (int i = 0; i < digits; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    pos += digits;
    out = value;
    return true;
}

bool expect(QByteArrayView text, qsizetype& pos, char c) {
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

} // namespace

QString dateText(QDate date) {
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString dateTimeText(const QDateTime& dateTime) {
    if (!dateTime.isValid())
        return QString();
    const QTime time = dateTime.time();
    // Only hours, minutes and seconds are checked, so any time that shows 00:00:00 gets the short
    // date form.
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return dateText(dateTime.date());
    return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDate parseDateText(QByteArrayView text) {
    qsizetype pos = 0;
    int y = 0, m = 0, d = 0;
    if (!readNumber(text, pos, 4, y) || !expect(text, pos, '-') || !readNumber(text, pos, 2, m) ||
        !expect(text, pos, '-') || !readNumber(text, pos, 2, d))
        return QDate();
    // QDate turns an out-of-range part, such as month 13, into an invalid date.
    return QDate(y, m, d);
}

QDateTime parseDateTimeText(QByteArrayView text) {
    // first() needs a count no larger than the size; a text shorter than ten bytes then fails the
    // date parse.
    const QDate date = parseDateText(text.first(qMin<qsizetype>(10, text.size())));
    if (!date.isValid())
        return QDateTime();
    qsizetype pos = 10;
    if (pos == text.size())
        return QDateTime(date, QTime(0, 0));
    if (text[pos] != ' ' && text[pos] != 'T')
        return QDateTime();
    ++pos;
    int h = 0, mi = 0, s = 0;
    if (!readNumber(text, pos, 2, h) || !expect(text, pos, ':') || !readNumber(text, pos, 2, mi))
        return QDateTime();
    // Seconds are read only when bytes follow the minutes, and those bytes must start with ':'.
    if (pos < text.size() && (!expect(text, pos, ':') || !readNumber(text, pos, 2, s)))
        return QDateTime();
    // Any rest after the seconds must start with '.'; the bytes after it are not read.
    if (pos < text.size() && text[pos] != '.')
        return QDateTime();
    const QTime time(h, mi, s);
    return time.isValid() ? QDateTime(date, time) : QDateTime();
}

} // namespace nv
