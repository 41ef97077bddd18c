#pragma once

// The packed form of the values of a stored row. A row is its values one after another, each a tag
// byte followed by a payload: the tag's high four bits give the kind, its low four bits the payload
// length (15: a varint length follows the tag). Values are decoded in place, on access; a row costs
// little more than its values (a null is one byte, a small integer two, a date three or four).

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace nv::packed {

enum class Kind : quint8 {
    Null = 0,
    Deferred, ///< a blob or memo value the server has not sent
    False,
    True,
    Integer, ///< little-endian two's complement, as few bytes as needed (0 bytes: zero)
    Double,  ///< 8 bytes
    Latin1,  ///< text whose characters are all below U+0100, one byte each
    Utf16,   ///< any other text, two bytes per UTF-16 code unit
    Bytes,
    DateTime,   ///< seconds since 1970-01-01 00:00 counted in calendar days (no time zone), integer
    DateTimeMs, ///< the same in milliseconds, for values with a fraction of a second
    Date,       ///< days since 1970-01-01, integer
};

/// Julian day of 1970-01-01: dates and date-times are counted from it.
inline constexpr qint64 kEpochJulianDay = 2440588;

/// One packed value, read in place: its kind and payload (no copy is made).
struct ValueRef {
    Kind kind = Kind::Null;
    const uchar* data = nullptr;
    quint32 size = 0;

    bool isNull() const { return kind == Kind::Null; }
    /// Integer payload (Integer, DateTime, DateTimeMs, Date).
    qint64 integer() const;
    double real() const;
    /// Milliseconds since 1970-01-01 00:00 (calendar) for the three date kinds.
    qint64 calendarMs() const;
    /// Text of Latin1 and Utf16 values.
    QString text() const;
};

/// Reads the value at `p` into `out`; returns the position after it.
const uchar* read(const uchar* p, ValueRef& out);
/// Returns the position after the value at `p`.
const uchar* skip(const uchar* p);
/// Position of value `slot` of a row.
const uchar* seek(const uchar* row, int slot);
/// Size in bytes of a row of `count` values.
qsizetype rowSize(const uchar* row, int count);

/// Appends the packed form of a value: null, DeferredValue, bool, integers, double, QString,
/// QByteArray, QDateTime (its local calendar date and time), QDate. Other types are stored as their
/// text.
void append(QByteArray& out, const QVariant& value);
/// The value as a QVariant (qint64, double, bool, QString, QByteArray, QDateTime, QDate,
/// DeferredValue, or null).
QVariant toVariant(const ValueRef& value);

/// Whether the value of a QVariant is the marker of a blob or memo value not sent by the server.
bool isDeferred(const QVariant& value);

} // namespace nv::packed
