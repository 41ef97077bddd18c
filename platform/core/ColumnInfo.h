#pragma once

#include <QString>
#include <QVector>
#include <cstdint>

namespace nv {

/// The column types of the archive databases, as the server describes them to clients.
enum class FieldType : std::uint8_t {
    Text,       ///< text(n): Unicode text of at most n characters
    Integer,    ///< 32-bit signed integer
    SmallInt,   ///< 16-bit signed integer
    Float,      ///< 8-byte floating point
    Decimal,    ///< decimal(10,2); travels as text
    DateTime,   ///< date and time of day
    Date,       ///< date only
    Boolean,    ///< yes/no
    Memo,       ///< long text
    Blob,       ///< long raw bytes
    AutoNumber, ///< integer assigned by the database on insert
};

/// Flags of a column description.
enum ColumnFlag : std::uint8_t {
    ColumnReadOnly = 1u << 0,   ///< never written back by a change set
    ColumnAutoNumber = 1u << 1, ///< assigned by the database on insert
    ColumnKey = 1u << 2,        ///< part of the row's key
};

/// One column of a result: name, type, size (characters for texts, 0 otherwise) and flags.
struct ColumnInfo {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;
    std::uint8_t flags = 0;

    bool has(ColumnFlag flag) const { return (flags & flag) != 0; }
    friend bool operator==(const ColumnInfo&, const ColumnInfo&) = default;
};

using ColumnList = QVector<ColumnInfo>;

/// Whether values of the type are numbers (integers, floating point, decimals, auto-numbers): aligned
/// right, formatted with number formats, compared numerically.
constexpr bool isNumeric(FieldType type) {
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

/// Readable name of a field type ("text", "integer", ...), for messages and tools.
inline const char* fieldTypeName(FieldType type) {
    switch (type) {
    case FieldType::Text:
        return "text";
    case FieldType::Integer:
        return "integer";
    case FieldType::SmallInt:
        return "smallint";
    case FieldType::Float:
        return "float";
    case FieldType::Decimal:
        return "decimal";
    case FieldType::DateTime:
        return "datetime";
    case FieldType::Date:
        return "date";
    case FieldType::Boolean:
        return "boolean";
    case FieldType::Memo:
        return "memo";
    case FieldType::Blob:
        return "blob";
    case FieldType::AutoNumber:
        return "autonumber";
    }
    return "?";
}

} // namespace nv
