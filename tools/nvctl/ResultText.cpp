#include "ResultText.h"

#include "engine/Engine.h"
#include "wire/WireDate.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace nv::nvctl {

namespace {

/// Whole numbers without a fraction or an exponent (a pay of 15000 prints as 15000), others as the
/// shortest text that reads back as the same value.
QString numberText(double value) {
    if (qAbs(value) < 1e15 && value == double(qint64(value)))
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString booleanText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

/// A decimal as the server sends it ("12.30", "15000.00") without the zeros after the point, and
/// without the point when nothing follows it. Other texts (a non-number stored in the column) stay.
QString decimalText(const QString& twoPlaces) {
    const qsizetype point = twoPlaces.indexOf(QLatin1Char('.'));
    if (point <= 0)
        return twoPlaces;
    for (qsizetype i = 0; i < twoPlaces.size(); ++i) {
        const QChar c = twoPlaces.at(i);
        if (i != point && !c.isDigit() && !(i == 0 && c == QLatin1Char('-')))
            return twoPlaces;
    }
    qsizetype end = twoPlaces.size();
    while (end > point + 1 && twoPlaces.at(end - 1) == QLatin1Char('0'))
        --end;
    if (end == point + 1)
        --end;
    const QString text = twoPlaces.left(end);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

/// A stored floating-point decimal as the server rounds it for sending.
QString decimalText(double value) {
    return decimalText(QString::number(value, 'f', 2));
}

/// A date-time in wire form ("yyyy-MM-ddTHH:mm:ss" with optional ".zzz") as it is shown: a blank in
/// place of the 'T', and the date alone at midnight.
QString dateTimeText(QByteArrayView wire) {
    if (wire.size() < 19)
        return QString::fromLatin1(wire);
    if (wire.size() == 19 && wire.endsWith("T00:00:00"))
        return QString::fromLatin1(wire.first(10));
    QString text = QString::fromLatin1(wire);
    text[10] = QLatin1Char(' ');
    return text;
}

/// A value stored as text: dates and date-times in the form the server sends them, when they have
/// that shape; anything else as it stands.
QString storedText(QByteArrayView stored, FieldType type) {
    if (type == FieldType::DateTime) {
        char wire[wire::kMaxDateTimeWireSize];
        const int size = wire::storedDateTimeToWire(stored, wire);
        if (size > 0)
            return dateTimeText(QByteArrayView(wire, size));
    } else if (type == FieldType::Date) {
        char wire[10];
        if (wire::storedDateToWire(stored, wire) > 0)
            return QString::fromLatin1(wire, 10);
    }
    return QString::fromUtf8(stored);
}

QString bytesText(const QByteArray& bytes) {
    return QStringLiteral("0x") + QString::fromLatin1(bytes.toHex());
}

} // namespace

QString resultText(const Statement& statement, int column) {
    const FieldType type = statement.columns().at(column).type;
    switch (statement.kind(column)) {
    case ValueKind::Null:
        return QString();
    case ValueKind::Integer:
        if (type == FieldType::Boolean)
            return booleanText(statement.int64(column) != 0);
        return QString::number(statement.int64(column));
    case ValueKind::Float:
        if (type == FieldType::Boolean)
            return booleanText(statement.real(column) != 0.0);
        if (type == FieldType::Decimal)
            return decimalText(statement.real(column));
        return numberText(statement.real(column));
    case ValueKind::Text:
        return storedText(statement.utf8(column), type);
    case ValueKind::Blob:
        return bytesText(statement.bytes(column).toByteArray());
    }
    return QString();
}

QString resultText(const QVariant& value, FieldType type) {
    if (value.isNull())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return booleanText(value.toBool());
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return numberText(value.toDouble());
    case QMetaType::QString:
        return type == FieldType::Decimal ? decimalText(value.toString()) : value.toString();
    case QMetaType::QByteArray:
        return bytesText(value.toByteArray());
    case QMetaType::QDateTime:
        return dateTimeText(wire::dateTimeWireText(value.toDateTime()));
    case QMetaType::QDate:
        return QString::fromLatin1(wire::dateWireText(value.toDate()));
    default:
        return value.toString();
    }
}

} // namespace nv::nvctl
