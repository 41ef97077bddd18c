/*
 * Gives typed access to one column of a ClientDataSet in its current record. value(), setValue()
 * and oldValue() pass the column index to the dataset's internal buffer, and every other accessor
 * builds on them. The as* readers convert the stored QVariant: null gives a zero value, and text
 * that does not parse or a type with no meaning for the request throws DataSetError. Display and
 * edit text ask the onGetText handler first, then format by field type using the definition's
 * formats. setText goes the other way: it parses through parseFieldText before writing, so a
 * refused text leaves the record unchanged.
 */
#include "Field.h"

#include "ClientDataSet.h"
#include "DataSetImpl.h"
#include "DataSetMessages.h"
#include "DisplayFormat.h"
#include "FieldValue.h"

#include <cmath>

namespace nv {

namespace {

bool isNullValue(const QVariant& value) {
    return !value.isValid() || value.isNull();
}

QString booleanText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

/// A numeric field's value with a number format. A value that is not a number (a text the database
/// kept in a numeric column) is shown as it stands: a grid must always be able to paint.
QString formattedNumber(const QVariant& value, const QString& format) {
    // parseNumberText accepts thousands separators and a currency sign, so stored text such as
    // "1,234.50" is reformatted with the field's format.
    if (value.typeId() == QMetaType::QString) {
        double number = 0;
        return parseNumberText(value.toString(), number) ? formatNumber(number, format) : value.toString();
    }
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime ||
        value.typeId() == QMetaType::QByteArray)
        return value.toString();
    return formatNumber(value.toDouble(), format);
}

/// A value as plain text: booleans as True/False, numbers without format, dates as yyyy-MM-dd,
/// date-times as yyyy-MM-dd HH:mm:ss (midnight as the date alone), bytes as UTF-8.
QString plainText(const QVariant& v) {
    if (isNullValue(v))
        return QString();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return booleanText(v.toBool());
    case QMetaType::Double:
        return plainNumber(v.toDouble());
    case QMetaType::QDate:
        return formatDate(v.toDate(), QString());
    case QMetaType::QDateTime:
        return formatDateTime(v.toDateTime(), QString());
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

} // namespace

Field::Field(ClientDataSet& dataSet, FieldDef def, int index)
    : m_dataSet(dataSet), m_def(std::move(def)), m_index(index) {
    // The handler is copied into the public member so callers can replace or clear it for this
    // field, while m_def keeps the declared one.
    onGetText = m_def.onGetText;
}

bool Field::isNumeric() const {
    return nv::isNumeric(m_def.type);
}

bool Field::isText() const {
    return m_def.type == FieldType::Text || m_def.type == FieldType::Memo;
}

int Field::displayWidth() const {
    // An explicit width wins; otherwise the width follows the type, e.g. Text of size 40 gives 40
    // and Text of size 0 gives 20.
    if (m_def.displayWidth > 0)
        return m_def.displayWidth;
    switch (m_def.type) {
    case FieldType::Text:
        return m_def.size > 0 ? m_def.size : 20;
    case FieldType::SmallInt:
        return 6;
    case FieldType::Integer:
    case FieldType::AutoNumber:
    case FieldType::Float:
    case FieldType::Memo:
    case FieldType::Blob:
        return 10;
    case FieldType::Decimal:
        return 12;
    case FieldType::Date:
        return 10;
    case FieldType::DateTime:
        return 19;
    case FieldType::Boolean:
        return 5;
    }
    // Reached only for a type value outside the cases above.
    return 10;
}

QVariant Field::value() const {
    return m_dataSet.d->readField(m_index);
}

void Field::setValue(const QVariant& value) {
    m_dataSet.d->writeField(m_index, value);
}

QVariant Field::oldValue() const {
    return m_dataSet.d->originalField(m_index);
}

bool Field::isNull() const {
    // A blob the server has not sent is not null: no need to fetch it to know.
    return isNullValue(m_dataSet.d->rawField(m_index));
}

QString Field::asString() const {
    return plainText(value());
}

qint64 Field::asInteger() const {
    const QVariant v = value();
    if (isNullValue(v))
        return 0;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::Double:
        // Doubles round to the nearest integer, so 2.5 gives 3.
        return qRound64(v.toDouble());
    case QMetaType::QString: {
        // Plain integer text takes the exact path first, so values near the qint64 limits keep
        // every digit. Only otherwise is the text read as a formatted number, e.g. "1,234.6" gives
        // 1235. The 9e18 bound keeps the rounded value inside qint64.
        const QString text = v.toString().trimmed();
        bool ok = false;
        const qint64 number = text.toLongLong(&ok);
        if (ok)
            return number;
        double real = 0;
        if (parseNumberText(text, real) && std::fabs(real) < 9.0e18)
            return qRound64(real);
        throw DataSetError(dsmsg::invalidInteger(text, displayLabel()));
    }
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QByteArray:
        // A date or byte value has no integer meaning, so it is refused rather than read as 0.
        throw DataSetError(dsmsg::typeMismatch(displayLabel(), "integer", v.typeName()));
    default:
        return v.toLongLong();
    }
}

double Field::asFloat() const {
    const QVariant v = value();
    if (isNullValue(v))
        return 0;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QString: {
        double real = 0;
        // Separators and a currency sign are accepted here, so "$1,250.50" gives 1250.5.
        if (!parseNumberText(v.toString(), real))
            throw DataSetError(dsmsg::invalidFloat(v.toString(), displayLabel()));
        return real;
    }
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QByteArray:
        throw DataSetError(dsmsg::typeMismatch(displayLabel(), "float", v.typeName()));
    default:
        return v.toDouble();
    }
}

bool Field::asBoolean() const {
    const QVariant v = value();
    if (isNullValue(v))
        return false;
    if (v.typeId() == QMetaType::QString)
        return coerceFieldValue({FieldType::Boolean, 0, displayLabel()}, v).toBool();
    // Numbers are true when non-zero, so 0.0 is false and -1 is true.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return v.toDouble() != 0;
    return v.toBool();
}

QDateTime Field::asDateTime() const {
    const QVariant v = value();
    if (isNullValue(v))
        return QDateTime();
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        // A date alone is taken as midnight of that day.
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QString: {
        QDateTime dateTime;
        if (!parseDateTimeText(v.toString(), dateTime))
            throw DataSetError(dsmsg::invalidDateTime(v.toString(), displayLabel()));
        return dateTime;
    }
    default:
        // Numbers, booleans and bytes have no date-time meaning and throw.
        throw DataSetError(dsmsg::typeMismatch(displayLabel(), "datetime", v.typeName()));
    }
}

QString Field::displayText() const {
    // The handler gets true here and false from editText(), so one handler can serve both texts.
    if (onGetText)
        return onGetText(*this, true);
    if (m_def.type == FieldType::Blob)
        return isNull() ? QString() : QStringLiteral("(BLOB)");
    return displayTextOf(value());
}

QString Field::displayTextOf(const QVariant& v) const {
    if (isNullValue(v))
        return QString();
    if (isNumeric())
        return m_def.displayFormat.isEmpty() ? plainText(v) : formattedNumber(v, m_def.displayFormat);
    switch (m_def.type) {
    case FieldType::Blob:
        return QStringLiteral("(BLOB)");
    case FieldType::Date:
        if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
            return formatDate(v.toDate(), m_def.displayFormat);
        return v.toString();
    case FieldType::DateTime:
        if (v.typeId() == QMetaType::QDateTime)
            return formatDateTime(v.toDateTime(), m_def.displayFormat);
        if (v.typeId() == QMetaType::QDate)
            return formatDateTime(QDateTime(v.toDate(), QTime(0, 0)), m_def.displayFormat);
        return v.toString();
    default:
        return plainText(v);
    }
}

QString Field::editText() const {
    if (onGetText)
        return onGetText(*this, false);
    if (m_def.type == FieldType::Blob)
        return QString();
    const QVariant v = value();
    if (isNullValue(v))
        return QString();
    if (isNumeric()) {
        // The edit format, or the display format without thousands separators.
        QString format = m_def.editFormat;
        if (format.isEmpty())
            format = QString(m_def.displayFormat).remove(u',');
        if (format.isEmpty())
            return asString();
        return formattedNumber(v, format);
    }
    switch (m_def.type) {
    case FieldType::Date:
        if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
            return formatDate(v.toDate(), m_def.editFormat);
        // A value that is not a date is offered as stored, so the user edits what the column
        // actually holds.
        return v.toString();
    case FieldType::DateTime:
        if (v.typeId() == QMetaType::QDateTime)
            return formatDateTime(v.toDateTime(), m_def.editFormat);
        return v.toString();
    default:
        return asString();
    }
}

void Field::setText(const QString& text) {
    // Parsing happens before setValue(), so a text that fails throws and writes nothing. The size
    // and label are passed for the length check and the error message.
    setValue(parseFieldText({m_def.type, m_def.size, displayLabel()}, text));
}

} // namespace nv
