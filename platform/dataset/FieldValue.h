#pragma once

// What a field of each type stores, and the checks a value passes before it is written: a text that
// is not a number in a numeric field, an impossible date, a text longer than the field are refused
// with a DataSetError naming the field.

#include "core/ColumnInfo.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace nv {

/// A field's type, size and the label that messages name.
struct FieldTarget {
    FieldType type = FieldType::Text;
    int size = 0;
    QString label;
};

/// The value a field of that type stores for `value`: QString (text, memo, decimal as text), qint64
/// (integers), double, bool, QDateTime, QDate, QByteArray, or null. Throws DataSetError.
QVariant coerceFieldValue(const FieldTarget& target, const QVariant& value);

/// Parses text typed by a user: numbers may carry thousands separators and a currency sign, dates
/// are yyyy-MM-dd (also with "/" or "."), date-times add HH:mm[:ss]; an empty text is null.
/// Throws DataSetError.
QVariant parseFieldText(const FieldTarget& target, const QString& text);

/// "yyyy-MM-dd", "yyyy/M/d", "yyyy.MM.dd": false for anything else, including impossible dates.
bool parseDateText(const QString& text, QDate& date);
/// A date as above, optionally followed by a blank or "T" and HH:mm, HH:mm:ss or HH:mm:ss.zzz.
bool parseDateTimeText(const QString& text, QDateTime& dateTime);
/// A decimal number; blanks, thousands separators and a leading currency sign (￥ ¥ $) are ignored.
bool parseNumberText(const QString& text, double& number);

} // namespace nv
