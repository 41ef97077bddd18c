/*
 * Helpers that turn dataset field values into the texts the tree keys, orders and captions its
 * nodes by, and turn a key text back into a typed value for locating a record. The small type
 * tests below group the field types that each helper treats alike.
 */
#include "stDBTreeFields.h"

#include "dataset/Field.h"

#include <QDate>
#include <QDateTime>

namespace nv {

namespace {

bool isIntegerType(FieldType type) {
    return type == FieldType::Integer || type == FieldType::SmallInt || type == FieldType::AutoNumber;
}

bool isFloatType(FieldType type) {
    return type == FieldType::Float || type == FieldType::Decimal;
}

bool isDateType(FieldType type) {
    return type == FieldType::Date || type == FieldType::DateTime;
}

/// The date a null or unreadable date stands for (day 0 of the date-time numbering).
QDate zeroDate() {
    return QDate(1899, 12, 30);
}

// Any code unit up to the space character counts as blank, so tabs and line breaks separate names
// just as spaces do.
bool isBlank(QChar c) {
    return c.unicode() <= ' ';
}

} // namespace

// For the text a, "b c",,d the result is a, b c, an empty name, d. A trailing comma adds no empty
// name, and empty or all-blank text gives an empty list.
QStringList parseCommaText(const QString& text) {
    QStringList names;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    while (i < n) {
        QString name;
        if (text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    // A doubled quote inside quotes becomes one literal quote and a lone quote
                    // ends the name. Any character right after the closing quote that is not a
                    // blank or comma starts the next name.
                    if (i + 1 < n && text[i + 1] == u'"') {
                        name += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                name += text[i++];
            }
        } else {
            const qsizetype start = i;
            while (i < n && !isBlank(text[i]) && text[i] != u',')
                ++i;
            name = text.mid(start, i - start);
        }
        names.append(name);
        while (i < n && isBlank(text[i]))
            ++i;
        if (i < n && text[i] == u',') {
            ++i;
            while (i < n && isBlank(text[i]))
                ++i;
        }
    }
    return names;
}

QString fieldText(const Field* field) {
    return field ? field->asString() : QString();
}

QString sortText(const Field* field) {
    if (!field)
        return QString();
    const FieldType type = field->dataType();
    // Padding to a fixed width makes text comparison follow number order for non-negative values.
    // For example, 42 becomes eight spaces then 42, which sorts before 100 padded the same way.
    if (isIntegerType(type))
        return QString::asprintf("%10lld", static_cast<long long>(field->asInteger()));
    if (isFloatType(type))
        return QString::asprintf("%8.2f", field->asFloat());
    if (isDateType(type)) {
        const QDateTime value = field->isNull() ? QDateTime() : field->asDateTime();
        const QDate date = value.isValid() ? value.date() : zeroDate();
        return date.toString(QStringLiteral("yyyyMMdd"));
    }
    return field->asString();
}

QVariant keyValue(const Field& field, const QString& text) {
    const FieldType type = field.dataType();
    const QString trimmed = text.trimmed();
    if (isIntegerType(type)) {
        bool ok = false;
        const qlonglong number = trimmed.toLongLong(&ok);
        return QVariant(ok ? number : 0LL);
    }
    if (isFloatType(type)) {
        bool ok = false;
        const double number = trimmed.toDouble(&ok);
        return QVariant(ok ? number : 0.0);
    }
    if (isDateType(type)) {
        // The full date-time form is tried first, then a bare date taken at midnight. A Date field
        // keeps only the date part of the result.
        QDateTime value = QDateTime::fromString(trimmed, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!value.isValid()) {
            const QDate date = QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd"));
            if (date.isValid())
                value = QDateTime(date, QTime(0, 0));
        }
        if (!value.isValid())
            value = QDateTime(zeroDate(), QTime(0, 0));
        return type == FieldType::Date ? QVariant(value.date()) : QVariant(value);
    }
    // Other types keep the untrimmed text.
    return QVariant(text);
}

} // namespace nv
