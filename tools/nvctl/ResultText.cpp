#include "ResultText.h"

#include "engine/Engine.h"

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

} // namespace

QString resultText(const Statement& statement, int column) {
    const FieldType type = statement.columns().at(column).type;
    switch (statement.kind(column)) {
    case ValueKind::Null:
        return QString();
    case ValueKind::Integer:
        if (type == FieldType::Boolean)
            return statement.int64(column) != 0 ? QStringLiteral("True") : QStringLiteral("False");
        return QString::number(statement.int64(column));
    case ValueKind::Float:
        if (type == FieldType::Boolean)
            return statement.real(column) != 0.0 ? QStringLiteral("True") : QStringLiteral("False");
        return numberText(statement.real(column));
    case ValueKind::Text:
        return QString::fromUtf8(statement.utf8(column));
    case ValueKind::Blob:
        return QStringLiteral("0x") + QString::fromLatin1(statement.bytes(column).toByteArray().toHex());
    }
    return QString();
}

bool isNumericColumn(FieldType type) {
    switch (type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::Float:
    case FieldType::Decimal:
    case FieldType::AutoNumber:
        return true;
    default:
        return false;
    }
}

} // namespace nv::nvctl
