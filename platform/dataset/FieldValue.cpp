/*
 * Converts values into the form each field type stores, and parses text typed by users.
 * coerceFieldValue is the entry point for every write: it turns null into a null QVariant and lets
 * deferred placeholders through for Blob and Memo. It then dispatches by field type to a converter
 * that either returns the stored form or throws DataSetError naming the field's label.
 * parseFieldText trims non-text input and reuses the same converters, so typed text and values set
 * in code obey the same rules. The date and time readers advance a shared index, and callers
 * accept a text only when that index reaches its end.
 */
#include "FieldValue.h"

#include "ClientDataSet.h"
#include "DataSetMessages.h"
#include "PackedValue.h"
#include "wire/CborFormat.h"

#include <cmath>
#include <limits>

namespace nv {

namespace {

/// Reads 1..maxDigits decimal digits at `i`.
bool readDigits(const QString& text, qsizetype& i, int minDigits, int maxDigits, int& out) {
    int count = 0;
    int value = 0;
    // Only ASCII digits count, because isDigit() alone would accept digits of other scripts that
    // subtracting '0' cannot convert. Reading stops after maxDigits, so a fifth year digit is left
    // for the separator check to reject.
    while (i < text.size() && count < maxDigits && text[i].isDigit() && text[i].unicode() < 0x80) {
        value = value * 10 + (text[i].unicode() - '0');
        ++i;
        ++count;
    }
    out = value;
    return count >= minDigits;
}

bool readDate(const QString& text, qsizetype& i, QDate& date) {
    int year = 0;
    int month = 0;
    int day = 0;
    // The year needs exactly four digits, while month and day take one or two, so the "yyyy/M/d"
    // form fits.
    if (!readDigits(text, i, 4, 4, year) || i >= text.size())
        return false;
    const QChar separator = text[i];
    if (separator != u'-' && separator != u'/' && separator != u'.')
        return false;
    ++i;
    // The second separator must match the first, so mixing '-' and '/' fails.
    if (!readDigits(text, i, 1, 2, month) || i >= text.size() || text[i] != separator)
        return false;
    ++i;
    if (!readDigits(text, i, 1, 2, day))
        return false;
    // QDate::isValid refuses impossible days, such as day 31 of a 30-day month or February 29
    // outside a leap year, so these fail instead of rolling over.
    if (!QDate::isValid(year, month, day))
        return false;
    date = QDate(year, month, day);
    return true;
}

bool readTime(const QString& text, qsizetype& i, QTime& time) {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int ms = 0;
    if (!readDigits(text, i, 1, 2, hour) || i >= text.size() || text[i] != u':')
        return false;
    ++i;
    // Minutes and seconds need exactly two digits while the hour may have one, so "8:05" parses
    // and "8:5" does not.
    if (!readDigits(text, i, 2, 2, minute))
        return false;
    if (i < text.size() && text[i] == u':') {
        ++i;
        if (!readDigits(text, i, 2, 2, second))
            return false;
        if (i < text.size() && text[i] == u'.') {
            ++i;
            const qsizetype start = i;
            if (!readDigits(text, i, 1, 3, ms))
                return false;
            // The fraction is scaled to milliseconds by its digit count: ".5" gives 500, ".05"
            // gives 50 and ".123" stays 123. A fourth digit is left unread and makes the caller's
            // end-of-text check fail.
            for (qsizetype digits = i - start; digits < 3; ++digits)
                ms *= 10;
        }
    }
    if (!QTime::isValid(hour, minute, second, ms))
        return false;
    time = QTime(hour, minute, second, ms);
    return true;
}

const char* kindName(const QVariant& value) {
    // An invalid QVariant has no type name, so messages say "null" instead.
    return value.typeName() ? value.typeName() : "null";
}

bool isIntegral(const QVariant& value) {
    return wire::cbor::isIntegerType(value.typeId());
}

bool isFloating(const QVariant& value) {
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

// SmallInt uses the 16-bit range -32768..32767; Integer and AutoNumber use the 32-bit range.
qint64 lowerBound(FieldType type) {
    return type == FieldType::SmallInt ? std::numeric_limits<qint16>::min()
                                       : std::numeric_limits<qint32>::min();
}

qint64 upperBound(FieldType type) {
    return type == FieldType::SmallInt ? std::numeric_limits<qint16>::max()
                                       : std::numeric_limits<qint32>::max();
}

QVariant toInteger(const FieldTarget& target, const QVariant& value) {
    qint64 number = 0;
    QString shown;
    if (value.typeId() == QMetaType::Bool) {
        number = value.toBool() ? 1 : 0;
    } else if (isIntegral(value)) {
        // An unsigned value above the qint64 maximum would wrap negative in toLongLong(), so it is
        // refused first.
        if (value.typeId() == QMetaType::ULongLong &&
            value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            throw DataSetError(dsmsg::outOfRange(value.toString(), target.label, lowerBound(target.type),
                                                 upperBound(target.type)));
        number = value.toLongLong();
    } else if (isFloating(value)) {
        const double real = value.toDouble();
        // The 9e18 bound keeps qRound64 inside qint64, and NaN and infinities are refused.
        // Rounding is to the nearest integer, so 2.5 gives 3.
        if (!std::isfinite(real) || std::fabs(real) > 9.0e18)
            throw DataSetError(dsmsg::invalidInteger(value.toString(), target.label));
        number = qRound64(real);
    } else if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        const QString text = value.toString().trimmed();
        // Blank text means null, not zero.
        if (text.isEmpty())
            return QVariant();
        bool ok = false;
        number = text.toLongLong(&ok);
        if (!ok) {
            // "1,234" and "12.00" as a formatted number may be written back; "12.5" may not.
            double real = 0;
            if (!parseNumberText(text, real) || real != std::floor(real) || std::fabs(real) > 9.0e18)
                throw DataSetError(dsmsg::invalidInteger(text, target.label));
            number = qint64(real);
        }
    } else {
        throw DataSetError(dsmsg::typeMismatch(target.label, fieldTypeName(target.type), kindName(value)));
    }
    // Every path is range-checked last. 40000 into a SmallInt fails, and 3e9 from a double into an
    // Integer fails here even though it passed the 9e18 check.
    if (number < lowerBound(target.type) || number > upperBound(target.type))
        throw DataSetError(dsmsg::outOfRange(QString::number(number), target.label, lowerBound(target.type),
                                             upperBound(target.type)));
    // Integers are stored as qlonglong, whatever the field's width.
    return QVariant(qlonglong(number));
}

double toReal(const FieldTarget& target, const QVariant& value, bool& isNull) {
    // isNull reports a blank text, the one input that converts to null instead of a number;
    // coerceFieldValue turns it into a null QVariant.
    isNull = false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (isIntegral(value))
        return double(value.toLongLong());
    if (isFloating(value)) {
        const double real = value.toDouble();
        if (!std::isfinite(real))
            throw DataSetError(dsmsg::invalidFloat(value.toString(), target.label));
        return real;
    }
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty()) {
            isNull = true;
            return 0;
        }
        double real = 0;
        if (!parseNumberText(text, real))
            throw DataSetError(dsmsg::invalidFloat(text, target.label));
        return real;
    }
    throw DataSetError(dsmsg::typeMismatch(target.label, fieldTypeName(target.type), kindName(value)));
}

QVariant toDateTime(const FieldTarget& target, const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        // An invalid date-time becomes null rather than an error.
        return dateTime.isValid() ? QVariant(dateTime) : QVariant();
    }
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        // A date becomes midnight of that day.
        return date.isValid() ? QVariant(QDateTime(date, QTime(0, 0))) : QVariant();
    }
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return QVariant();
        QDateTime dateTime;
        if (!parseDateTimeText(text, dateTime))
            throw DataSetError(dsmsg::invalidDateTime(text, target.label));
        return dateTime;
    }
    default:
        break;
    }
    // Numbers, booleans and bytes cannot be read as a date-time.
    throw DataSetError(dsmsg::typeMismatch(target.label, fieldTypeName(target.type), kindName(value)));
}

QVariant toDate(const FieldTarget& target, const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        return dateTime.isValid() ? QVariant(dateTime.date()) : QVariant();
    }
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        return date.isValid() ? QVariant(date) : QVariant();
    }
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return QVariant();
        QDate date;
        QDateTime dateTime;
        // Date text is tried first. Date-time text is accepted too and loses its time, so a date
        // followed by " 10:30" gives just the date.
        if (parseDateText(text, date))
            return date;
        if (parseDateTimeText(text, dateTime))
            return dateTime.date();
        throw DataSetError(dsmsg::invalidDate(text, target.label));
    }
    default:
        break;
    }
    throw DataSetError(dsmsg::typeMismatch(target.label, fieldTypeName(target.type), kindName(value)));
}

QVariant toBoolean(const FieldTarget& target, const QVariant& value) {
    if (value.typeId() == QMetaType::Bool)
        return value;
    // Numbers are true when non-zero, so 0.0 is false and 0.5 is true.
    if (isIntegral(value) || isFloating(value))
        return QVariant(value.toDouble() != 0);
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return QVariant();
        static const QStringList yes{"true", "t", "yes", "y", "1", "是"};
        static const QStringList no{"false", "f", "no", "n", "0", "否"};
        // Words are matched after trimming and without regard to case, so " YES " is true. A word
        // in neither list throws.
        if (yes.contains(text, Qt::CaseInsensitive))
            return QVariant(true);
        if (no.contains(text, Qt::CaseInsensitive))
            return QVariant(false);
        throw DataSetError(dsmsg::invalidBoolean(text, target.label));
    }
    throw DataSetError(dsmsg::typeMismatch(target.label, fieldTypeName(target.type), kindName(value)));
}

QString plainText(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        // Doubles keep 15 significant digits in 'g' form, so 0.1 + 0.2 shows as 0.3, and values
        // from 1e15 upward switch to exponent notation.
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        // A date-time at midnight is written as the date alone, so a Text field given such a value
        // holds just the date.
        if (dateTime.time() == QTime(0, 0))
            return dateTime.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

QVariant toText(const FieldTarget& target, const QVariant& value) {
    const QString text = plainText(value);
    // Only Text has a length limit; Memo, and a size of 0, take any length. The length is counted
    // in UTF-16 units, so size 5 refuses "abcdef".
    if (target.type == FieldType::Text && target.size > 0 && text.size() > target.size)
        throw DataSetError(dsmsg::textTooLong(target.label, target.size));
    return text;
}

} // namespace

QVariant coerceFieldValue(const FieldTarget& target, const QVariant& value) {
    // Null is handled once here, so the converters below never see an invalid or null value.
    if (!value.isValid() || value.isNull())
        return QVariant();
    if (packed::isDeferred(value)) {
        // A deferred value stands for an unsent blob or memo. It passes through unchanged for
        // those types so it can be fetched later, and any other type refuses it.
        if (target.type == FieldType::Blob || target.type == FieldType::Memo)
            return value;
        throw DataSetError(dsmsg::typeMismatch(target.label, fieldTypeName(target.type), "deferred"));
    }
    switch (target.type) {
    case FieldType::Text:
    case FieldType::Memo:
        return toText(target, value);
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoNumber:
        return toInteger(target, value);
    case FieldType::Float: {
        bool isNull = false;
        const double real = toReal(target, value, isNull);
        return isNull ? QVariant() : QVariant(real);
    }
    case FieldType::Decimal: {
        bool isNull = false;
        const double real = toReal(target, value, isNull);
        // Decimal is stored as text with two decimals: 3.14159 becomes "3.14" and 2.5 becomes
        // "2.50".
        return isNull ? QVariant() : QVariant(QString::number(real, 'f', 2));
    }
    case FieldType::DateTime:
        return toDateTime(target, value);
    case FieldType::Date:
        return toDate(target, value);
    case FieldType::Boolean:
        return toBoolean(target, value);
    case FieldType::Blob:
        if (value.typeId() == QMetaType::QByteArray)
            return value;
        // Text written to a Blob is stored as its UTF-8 bytes.
        if (value.typeId() == QMetaType::QString)
            return value.toString().toUtf8();
        throw DataSetError(dsmsg::typeMismatch(target.label, fieldTypeName(target.type), kindName(value)));
    }
    // Reached only for a type value outside the cases above; the value is kept as given.
    return value;
}

QVariant parseFieldText(const FieldTarget& target, const QString& text) {
    // Text types get the text untrimmed, so blanks the user typed at either end are kept.
    switch (target.type) {
    case FieldType::Text:
    case FieldType::Memo:
        return coerceFieldValue(target, text);
    case FieldType::Blob:
        return coerceFieldValue(target, text);
    default:
        break;
    }
    const QString trimmed = text.trimmed();
    // For every other type a blank entry clears the field instead of failing to parse.
    if (trimmed.isEmpty())
        return QVariant();
    return coerceFieldValue(target, trimmed);
}

bool parseDateText(const QString& text, QDate& date) {
    const QString trimmed = text.trimmed();
    qsizetype i = 0;
    // The whole trimmed text must be consumed, so any character after a valid date makes it fail.
    return readDate(trimmed, i, date) && i == trimmed.size();
}

bool parseDateTimeText(const QString& text, QDateTime& dateTime) {
    const QString trimmed = text.trimmed();
    qsizetype i = 0;
    QDate date;
    if (!readDate(trimmed, i, date))
        return false;
    QTime time(0, 0);
    // With nothing after the date, the time stays midnight.
    if (i < trimmed.size()) {
        // Date and time are separated by a single 'T' or by one or more blanks.
        if (trimmed[i] == u'T') {
            ++i;
        } else {
            if (!trimmed[i].isSpace())
                return false;
            while (i < trimmed.size() && trimmed[i].isSpace())
                ++i;
        }
        if (!readTime(trimmed, i, time) || i != trimmed.size())
            return false;
    }
    dateTime = QDateTime(date, time);
    return dateTime.isValid();
}

bool parseNumberText(const QString& text, double& number) {
    QString digits;
    digits.reserve(text.size());
    for (const QChar c : text) {
        // Blanks and commas are dropped wherever they appear, so "1 234,5" reads as 12345: a comma
        // is always a group separator, never a decimal mark.
        if (c.isSpace() || c == u',')
            continue;
        digits.append(c);
    }
    bool negative = false;
    // A sign may come before the currency sign, as in "-$5", or after it, as in "$-5"; both give
    // -5.
    if (digits.startsWith(u'-') || digits.startsWith(u'+')) {
        negative = digits.startsWith(u'-');
        digits.remove(0, 1);
    }
    for (const QChar sign : {QChar(0xffe5), QChar(0x00a5), QChar(u'$')}) {
        if (digits.startsWith(sign)) {
            digits.remove(0, 1);
            break;
        }
    }
    if (!negative && digits.startsWith(u'-')) {
        negative = true;
        digits.remove(0, 1);
    }
    // After the signs and currency sign, the rest may not start with another sign, so "--5" and
    // "$+5" fail.
    if (digits.isEmpty() || digits.startsWith(u'-') || digits.startsWith(u'+'))
        return false;
    bool ok = false;
    const double value = digits.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    number = negative ? -value : value;
    return true;
}

} // namespace nv
