/*
 * Converts between QDate/QDateTime and the fixed-width wire texts "yyyy-MM-dd" and
 * "yyyy-MM-ddTHH:mm:ss" with an optional millisecond fraction, and rewrites stored date texts into
 * wire form without building a QDateTime. The builders return an empty array and the stored-text
 * converters return 0 when there is no wire form; the parsers return invalid values. Date-times
 * are written and parsed as local time, and parsed ones are cached per thread.
 */
#include "WireDate.h"

#include "core/DateText.h"

#include <QHash>

namespace nv::wire {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Bounds-checked, so callers may probe past the end of short text; number() assumes its digits
// were checked already.
bool digitsAt(QByteArrayView text, qsizetype pos, int count) {
    if (pos + count > text.size())
        return false;
    for (int i = 0; i < count; ++i) {
        if (!isDigit(text[pos + i]))
            return false;
    }
    return true;
}

int number(QByteArrayView text, qsizetype pos, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i)
        value = value * 10 + (text[pos + i] - '0');
    return value;
}

// Writes right to left with leading zeros: 7 with count 2 gives "07". A value with more digits
// than `count` loses its high digits, which is why dateWireText limits the year to four digits.
void putDigits(char* out, int value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
}

// "YYYY-MM-DD" at the start of `text`, with a valid calendar date: the stored date form, which
// the wire form shares.
bool hasDate(QByteArrayView text) {
    return text.size() >= 10 && parseDateText(text.first(10)).isValid();
}

// Digits of a fraction of seconds starting at `pos` (after the '.'); returns their count.
int fractionDigits(QByteArrayView text, qsizetype pos) {
    int count = 0;
    while (pos + count < text.size() && isDigit(text[pos + count]))
        ++count;
    return count;
}

} // namespace

QByteArray dateWireText(QDate value) {
    if (!value.isValid() || value.year() < 1 || value.year() > 9999)
        return QByteArray();
    // Pre-filled with '-', so the separators at offsets 4 and 7 need no writes.
    QByteArray out(10, '-');
    putDigits(out.data(), value.year(), 4);
    putDigits(out.data() + 5, value.month(), 2);
    putDigits(out.data() + 8, value.day(), 2);
    return out;
}

QByteArray dateTimeWireText(const QDateTime& value) {
    if (!value.isValid())
        return QByteArray();
    // A value with another time spec is shifted to local time first, so the text carries no
    // offset.
    const QDateTime local = value.timeSpec() == Qt::LocalTime ? value : value.toLocalTime();
    QByteArray out = dateWireText(local.date());
    if (out.isEmpty())
        return out;
    const QTime time = local.time();
    const int ms = time.msec();
    // The fraction appears only for non-zero milliseconds: 13:05:07 with 250 ms gives 23 bytes
    // ending in ".250", with 0 ms 19 bytes.
    out.resize(ms != 0 ? 23 : 19);
    char* p = out.data();
    p[10] = 'T';
    putDigits(p + 11, time.hour(), 2);
    p[13] = ':';
    putDigits(p + 14, time.minute(), 2);
    p[16] = ':';
    putDigits(p + 17, time.second(), 2);
    if (ms != 0) {
        p[19] = '.';
        putDigits(p + 20, ms, 3);
    }
    return out;
}

QDate parseDateWireText(QByteArrayView text) {
    if (text.size() != 10 || !hasDate(text))
        return QDate();
    return QDate(number(text, 0, 4), number(text, 5, 2), number(text, 8, 2));
}

QDateTime parseDateTimeWireText(QByteArrayView text) {
    if (text.size() < 19 || !hasDate(text) || text[10] != 'T' || !digitsAt(text, 11, 2) || text[13] != ':' ||
        !digitsAt(text, 14, 2) || text[16] != ':' || !digitsAt(text, 17, 2))
        return QDateTime();
    int ms = 0;
    if (text.size() > 19) {
        const int count = fractionDigits(text, 20);
        // One to nine fraction digits must run to the end of the text. Only the first three count,
        // and fewer are scaled up: ".5" gives 500 ms, ".123456" gives 123 ms.
        if (text[19] != '.' || count == 0 || count > 9 || 20 + count != text.size())
            return QDateTime();
        ms = number(text, 20, qMin(count, 3));
        for (int i = count; i < 3; ++i)
            ms *= 10;
    }
    const int year = number(text, 0, 4), month = number(text, 5, 2), day = number(text, 8, 2);
    const int hour = number(text, 11, 2), minute = number(text, 14, 2), second = number(text, 17, 2);
    if (!QTime::isValid(hour, minute, second, ms))
        return QDateTime();

    // Building a local-time QDateTime costs a time-zone lookup (most of a packet's decoding time
    // when a column holds date-times); the values of one register repeat a lot, so recent ones
    // are kept per thread.
    const quint64 key = quint64(year) << 40 | quint64(month) << 36 | quint64(day) << 31 |
                        quint64(hour) << 26 | quint64(minute) << 20 | quint64(second) << 14 | quint64(ms);
    // The key packs the validated fields into separate bit ranges: ms in the low 14 bits, then
    // second, minute, hour, day and month in 6, 6, 5, 5 and 4 bits, year from bit 40. The cache is
    // emptied when it reaches 4096 entries, so it never holds more.
    thread_local QHash<quint64, QDateTime> recent;
    const auto found = recent.constFind(key);
    if (found != recent.constEnd())
        return *found;
    const QDateTime value(QDate(year, month, day), QTime(hour, minute, second, ms));
    if (recent.size() >= 4096)
        recent.clear();
    recent.insert(key, value);
    return value;
}

int storedDateToWire(QByteArrayView stored, char* out) {
    // The date may stand alone or be followed by a space or 'T' and more text; only its first ten
    // bytes are copied.
    if (!hasDate(stored) || (stored.size() > 10 && stored[10] != ' ' && stored[10] != 'T'))
        return 0;
    memcpy(out, stored.data(), 10);
    return 10;
}

// `out` needs room for 23 bytes, the longest result.
int storedDateTimeToWire(QByteArrayView stored, char* out) {
    if (!hasDate(stored))
        return 0;
    memcpy(out, stored.data(), 10);
    out[10] = 'T';
    if (stored.size() == 10) {
        memcpy(out + 11, "00:00:00", 8);
        return 19;
    }
    // "YYYY-MM-DD HH:MM" with optional ":SS" and optional fraction.
    if ((stored[10] != ' ' && stored[10] != 'T') || stored.size() < 16 || !digitsAt(stored, 11, 2) ||
        stored[13] != ':' || !digitsAt(stored, 14, 2) || number(stored, 11, 2) > 23 ||
        number(stored, 14, 2) > 59)
        return 0;
    // Copies "HH:MM" after the hour and minute range checks; with no seconds part, ":00" is added.
    memcpy(out + 11, stored.data() + 11, 5);
    if (stored.size() == 16) {
        memcpy(out + 16, ":00", 3);
        return 19;
    }
    if (stored[16] != ':' || !digitsAt(stored, 17, 2) || number(stored, 17, 2) > 59)
        return 0;
    memcpy(out + 16, stored.data() + 16, 3);
    if (stored.size() == 19)
        return 19;
    const int count = fractionDigits(stored, 20);
    if (stored[19] != '.' || count == 0 || count > 9 || 20 + count != stored.size())
        return 0;
    // Milliseconds, as QDateTime keeps them; a zero fraction is left out.
    int ms = number(stored, 20, qMin(count, 3));
    for (int i = count; i < 3; ++i)
        ms *= 10;
    // A zero fraction such as ".000" gives the 19-byte form, matching dateTimeWireText, which also
    // leaves out zero milliseconds.
    if (ms == 0)
        return 19;
    out[19] = '.';
    putDigits(out + 20, ms, 3);
    return 23;
}

} // namespace nv::wire
