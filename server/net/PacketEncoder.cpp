/*
 * Serialises stored database values into wire packets, choosing the wire form from both the
 * value's storage kind and the column's declared type. writeStoredValue dispatches on the storage
 * kind to one writer per non-null kind, and each writer then switches on the column type.
 * writeCursorRows drives a cursor one row at a time and maps result columns to raw statement
 * columns through sourceColumns. It writes withheld values as null and non-null deferred values as
 * a deferred marker. The byte budget is checked before each row, so a packet can exceed it by at
 * most one row.
 */
#include "PacketEncoder.h"

#include "server/ProviderCursor.h"
#include "wire/PacketWriter.h"

#include <QByteArray>
#include <vector>

namespace nv {

namespace {

/// A floating-point number as text, the way the database itself renders one (15 significant digits,
/// and ".0" after a whole number).
QByteArray realText(double value) {
    // 2.5 stays 2.5, and 3.0 prints as 3 and becomes 3.0. 1e20 prints as 1e+20 and is left alone
    // because of the e; the n and i checks leave nan and inf untouched.
    QByteArray text = QByteArray::number(value, 'g', 15);
    if (!text.contains('.') && !text.contains('e') && !text.contains('n') && !text.contains('i'))
        text += ".0";
    return text;
}

/// Decimal(10,2) travels as text, so that no binary rounding happens on the way.
void writeDecimal(wire::PacketWriter& writer, const RawValue& value) {
    if (value.kind == ValueKind::Integer)
        writer.text(QByteArrayView(QByteArray::number(value.integer) + ".00"));
    else
        writer.text(QByteArrayView(QByteArray::number(value.real, 'f', 2)));
}

/// A number stored in a text or blob column reads as its text, as the engine's own conversion gives it.
void writeNumberText(wire::PacketWriter& writer, const QByteArray& text, FieldType type) {
    // A blob column gets raw bytes and other columns a text value, so the client reads the number
    // in the form its column expects.
    if (type == FieldType::Blob)
        writer.bytes(text);
    else
        writer.text(QByteArrayView(text));
}

void writeInteger(wire::PacketWriter& writer, const RawValue& value, FieldType type) {
    switch (type) {
    case FieldType::Boolean:
        // Any non-zero integer, such as 2, counts as true.
        writer.boolean(value.integer != 0);
        return;
    case FieldType::Decimal:
        writeDecimal(writer, value);
        return;
    case FieldType::Float:
        // Converted so that a float column carries a real for whole numbers too.
        writer.real(double(value.integer));
        return;
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Blob:
        writeNumberText(writer, QByteArray::number(value.integer), type);
        return;
    default:
        // Integer columns, and any type not listed above such as dates, carry the integer as
        // stored.
        writer.integer(value.integer);
        return;
    }
}

void writeReal(wire::PacketWriter& writer, const RawValue& value, FieldType type) {
    switch (type) {
    case FieldType::Boolean:
        writer.boolean(value.real != 0.0);
        return;
    case FieldType::Decimal:
        writeDecimal(writer, value);
        return;
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Blob:
        writeNumberText(writer, realText(value.real), type);
        return;
    default:
        // Reals in any other column, integer columns included, stay reals, so no fraction is cut
        // off.
        writer.real(value.real);
        return;
    }
}

void writeText(wire::PacketWriter& writer, const RawValue& value, FieldType type) {
    switch (type) {
    case FieldType::DateTime:
        // Text in a date or date-time column is sent tagged, with the stored bytes passed through.
        writer.dateTime(value.data);
        return;
    case FieldType::Date:
        writer.date(value.data);
        return;
    case FieldType::Blob:
        // Text in a blob column travels as bytes.
        writer.bytes(value.data);
        return;
    default:
        writer.text(value.data);
        return;
    }
}

void writeBlob(wire::PacketWriter& writer, const RawValue& value, FieldType type) {
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Blob:
        writer.bytes(value.data);
        return;
    default:
        writer.text(value.data);
        return; // not bytes by its column: its text, repaired if need be
    }
}

} // namespace

void writeStoredValue(wire::PacketWriter& writer, const RawValue& value, FieldType type) {
    switch (value.kind) {
    case ValueKind::Null:
        writer.null();
        return;
    case ValueKind::Integer:
        writeInteger(writer, value, type);
        return;
    case ValueKind::Float:
        writeReal(writer, value, type);
        return;
    case ValueKind::Text:
        writeText(writer, value, type);
        return;
    case ValueKind::Blob:
        writeBlob(writer, value, type);
        return;
    }
}

int writeCursorRows(ProviderCursor& cursor, wire::PacketWriter& writer, int maxRows, qsizetype byteBudget) {
    if (cursor.atEnd())
        return 0;
    const ColumnList& columns = cursor.columns();
    const QVector<int>& source = cursor.sourceColumns();
    const QVector<bool>& deferred = cursor.deferredMask();
    const QVector<bool>& withheld = cursor.withheldMask();
    // Sized to the statement's full column count, because source maps each result column to its
    // position in the raw row, which can hold more columns than the result.
    std::vector<RawValue> row(size_t(cursor.statement()->columnCount()));
    const std::function<void(const Statement&)> onRow = [&](const Statement& statement) {
        statement.rawRow(row.data());
        writer.beginRow();
        for (int i = 0; i < columns.size(); ++i) {
            const RawValue& value = row[size_t(source[i])];
            // Tested before deferred, so a column that is both withheld and deferred is still sent
            // as null.
            if (withheld[i])
                writer.null();
            else if (deferred[i] && value.kind != ValueKind::Null)
                writer.deferred();
            else
                writeStoredValue(writer, value, columns[i].type);
        }
        writer.endRow();
    };
    // Row by row, so that the size is checked before each further row.
    int written = 0;
    // If the packet starts empty, with a 1000-byte budget and 300-byte rows, the size seen before
    // each row is 0, 300, 600 and 900. Four rows are written, and the loop stops at 1200.
    while (!cursor.atEnd() && (maxRows < 0 || written < maxRows) && writer.size() < byteBudget)
        written += cursor.readPacket(1, onRow);
    return written;
}

} // namespace nv
