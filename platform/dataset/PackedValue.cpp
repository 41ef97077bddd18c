/*
 * Packs field values into a compact byte form for rows and reads them back in place. Each value
 * starts with a head byte: its high four bits give the Kind and its low four bits the payload
 * length. Lengths 0 to 14 sit in the head, and 15 means a varint length follows. A row is its
 * values back to back, so seek() reaches a slot by walking the values before it. read() fills a
 * ValueRef that points into the row's bytes without copying them, toVariant() turns that back into
 * a QVariant, and append() is the reverse path.
 */
#include "PackedValue.h"

#include "wire/CborFormat.h"
#include "wire/Protocol.h"

#include <QDateTime>
#include <cstring>
#include <limits>

namespace nv::packed {

namespace {

constexpr quint8 kLongLength = 15;
constexpr qint64 kMsPerDay = 86400000;
constexpr qint64 kSecondsPerDay = 86400;

quint8 tag(Kind kind, quint8 length) {
    return quint8((quint8(kind) << 4) | length);
}

void appendVarint(QByteArray& out, quint64 value) {
    // Seven bits go in each byte, lowest first, with the high bit set on every byte but the last,
    // so 300 is written as 0xAC 0x02.
    while (value >= 0x80) {
        out.append(char(quint8(value) | 0x80));
        value >>= 7;
    }
    out.append(char(value));
}

void appendPayload(QByteArray& out, Kind kind, const void* data, qsizetype size) {
    // A payload under 15 bytes costs one head byte, so a 3-byte integer takes 4 bytes in all.
    if (size < kLongLength) {
        out.append(char(tag(kind, quint8(size))));
    } else {
        out.append(char(tag(kind, kLongLength)));
        appendVarint(out, quint64(size));
    }
    out.append(static_cast<const char*>(data), size);
}

/// Shortest little-endian two's complement form of a signed value.
void appendInteger(QByteArray& out, Kind kind, qint64 value) {
    uchar bytes[8];
    int size = 0;
    qint64 rest = value;
    // Leading bytes that are pure sign extension are dropped: 0 keeps no bytes and 127 keeps 0x7F.
    while (rest != 0 && rest != -1) {
        bytes[size++] = uchar(rest & 0xff);
        rest >>= 8;
    }
    // One more byte when the top bit of the last byte does not carry the sign.
    if (value != 0 && (size == 0 || (((bytes[size - 1] & 0x80) != 0) != (value < 0))))
        bytes[size++] = value < 0 ? 0xff : 0x00;
    appendPayload(out, kind, bytes, size);
}

void appendText(QByteArray& out, const QString& text) {
    const QChar* chars = text.constData();
    const qsizetype length = text.size();
    bool latin1 = true;
    for (qsizetype i = 0; i < length && latin1; ++i)
        latin1 = chars[i].unicode() < 0x100;
    // Any character above U+00FF sends the whole text to UTF-16, two bytes per QChar copied as
    // they lie in memory; the length is then counted in bytes.
    if (!latin1) {
        appendPayload(out, Kind::Utf16, chars, length * 2);
        return;
    }
    if (length < kLongLength) {
        out.append(char(tag(Kind::Latin1, quint8(length))));
    } else {
        out.append(char(tag(Kind::Latin1, kLongLength)));
        appendVarint(out, quint64(length));
    }
    const qsizetype start = out.size();
    out.resize(start + length);
    char* target = out.data() + start;
    for (qsizetype i = 0; i < length; ++i)
        target[i] = char(chars[i].unicode());
}

/// Days of a date counted from 1970-01-01.
qint64 epochDays(QDate date) {
    return date.toJulianDay() - kEpochJulianDay;
}

/// Date-times repeat a lot in a register: the last one built is kept, since building a local time
/// costs a time-zone lookup.
QDateTime dateTimeFromMs(qint64 ms) {
    // thread_local gives each thread its own cache, so no locking is needed.
    thread_local qint64 lastMs = std::numeric_limits<qint64>::min();
    thread_local QDateTime last;
    if (ms == lastMs)
        return last;
    // Division here is floored, so ms = -1 gives day -1 and 86399999 ms, the last millisecond
    // before the epoch day. Plain / and % would give day 0 and a negative time.
    qint64 days = ms / kMsPerDay;
    qint64 rest = ms % kMsPerDay;
    if (rest < 0) {
        rest += kMsPerDay;
        --days;
    }
    last =
        QDateTime(QDate::fromJulianDay(days + kEpochJulianDay), QTime::fromMSecsSinceStartOfDay(int(rest)));
    lastMs = ms;
    return last;
}

} // namespace

qint64 ValueRef::integer() const {
    if (size == 0)
        return 0;
    quint64 value = 0;
    for (quint32 i = 0; i < size && i < 8; ++i)
        value |= quint64(data[i]) << (8 * i);
    // A short value with its top bit set is sign-extended, so one byte 0xFF reads as -1 and one
    // byte 0x80 as -128.
    if (size < 8 && (data[size - 1] & 0x80) != 0)
        value |= ~quint64(0) << (8 * size); // sign extension
    return qint64(value);
}

double ValueRef::real() const {
    double value = 0;
    // Only an eight-byte payload is a double; any other size reads as 0.
    if (size == sizeof value)
        std::memcpy(&value, data, sizeof value);
    return value;
}

qint64 ValueRef::calendarMs() const {
    switch (kind) {
    // DateTime stores whole seconds, DateTimeMs milliseconds and Date days, all counted from the
    // epoch. Each is brought to milliseconds, e.g. Date 1 gives 86400000.
    case Kind::DateTime:
        return integer() * 1000;
    case Kind::DateTimeMs:
        return integer();
    case Kind::Date:
        return integer() * kMsPerDay;
    default:
        return 0;
    }
}

QString ValueRef::text() const {
    if (kind == Kind::Latin1)
        return QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    if (kind == Kind::Utf16) {
        // A Utf16 size is in bytes, so the character count is half of it.
        QString text(qsizetype(size / 2), Qt::Uninitialized);
        std::memcpy(text.data(), data, size / 2 * 2);
        return text;
    }
    return QString();
}

const uchar* read(const uchar* p, ValueRef& out) {
    // p must point at a head byte with its payload after it. The returned pointer is just past the
    // payload, ready for the next value.
    const quint8 head = *p++;
    out.kind = Kind(head >> 4);
    quint64 length = head & 0x0f;
    if (length == kLongLength) {
        length = 0;
        int shift = 0;
        quint8 byte = 0;
        do {
            byte = *p++;
            length |= quint64(byte & 0x7f) << shift;
            shift += 7;
        } while ((byte & 0x80) != 0);
    }
    out.size = quint32(length);
    // data points into the caller's buffer, so the ValueRef is valid only while that buffer lives
    // and is unchanged.
    out.data = p;
    return p + length;
}

const uchar* skip(const uchar* p) {
    ValueRef ignored;
    return read(p, ignored);
}

const uchar* seek(const uchar* row, int slot) {
    const uchar* p = row;
    for (int i = 0; i < slot; ++i) {
        const quint8 head = *p;
        const quint8 length = head & 0x0f;
        if (length < kLongLength)
            p += 1 + length; // the common case: no varint to read
        else
            p = skip(p);
    }
    return p;
}

qsizetype rowSize(const uchar* row, int count) {
    return seek(row, count) - row;
}

void append(QByteArray& out, const QVariant& value) {
    // Invalid and null values, like the invalid dates below, take a single Null head byte.
    if (!value.isValid() || value.isNull()) {
        out.append(char(tag(Kind::Null, 0)));
        return;
    }
    // All integer types are checked before the switch and stored as Kind::Integer, so an int reads
    // back as qlonglong.
    if (wire::cbor::isIntegerType(value.typeId())) {
        appendInteger(out, Kind::Integer, value.toLongLong());
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        out.append(char(tag(value.toBool() ? Kind::True : Kind::False, 0)));
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        appendPayload(out, Kind::Double, &number, sizeof number);
        return;
    }
    case QMetaType::QString:
        appendText(out, value.toString());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        appendPayload(out, Kind::Bytes, bytes.constData(), bytes.size());
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        if (!dateTime.isValid()) {
            out.append(char(tag(Kind::Null, 0)));
            return;
        }
        const qint64 ms = dateTime.time().msecsSinceStartOfDay();
        const qint64 days = epochDays(dateTime.date());
        // Whole seconds are stored as seconds, which needs fewer bytes, and only values with a
        // millisecond part use DateTimeMs. One day and one second after the epoch midnight is
        // stored as 86401. Only the date and time fields are stored, not the zone.
        if (ms % 1000 == 0)
            appendInteger(out, Kind::DateTime, days * kSecondsPerDay + ms / 1000);
        else
            appendInteger(out, Kind::DateTimeMs, days * kMsPerDay + ms);
        return;
    }
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        if (!date.isValid()) {
            out.append(char(tag(Kind::Null, 0)));
            return;
        }
        appendInteger(out, Kind::Date, epochDays(date));
        return;
    }
    default:
        break;
    }
    // A deferred placeholder keeps only its kind. Any other type is stored as its toString() text
    // and reads back as a QString.
    if (isDeferred(value)) {
        out.append(char(tag(Kind::Deferred, 0)));
        return;
    }
    appendText(out, value.toString());
}

QVariant toVariant(const ValueRef& value) {
    switch (value.kind) {
    case Kind::Null:
        return QVariant();
    case Kind::Deferred:
        return QVariant::fromValue(wire::DeferredValue{});
    case Kind::False:
        return QVariant(false);
    case Kind::True:
        return QVariant(true);
    case Kind::Integer:
        return QVariant(qlonglong(value.integer()));
    case Kind::Double:
        return QVariant(value.real());
    case Kind::Latin1:
    case Kind::Utf16:
        return QVariant(value.text());
    case Kind::Bytes:
        return QVariant(QByteArray(reinterpret_cast<const char*>(value.data), qsizetype(value.size)));
    case Kind::DateTime:
    case Kind::DateTimeMs:
        return QVariant(dateTimeFromMs(value.calendarMs()));
    case Kind::Date:
        // Dates are rebuilt from the Julian day and do not use the date-time cache.
        return QVariant(QDate::fromJulianDay(value.integer() + kEpochJulianDay));
    }
    return QVariant();
}

bool isDeferred(const QVariant& value) {
    return value.metaType() == QMetaType::fromType<wire::DeferredValue>();
}

} // namespace nv::packed
