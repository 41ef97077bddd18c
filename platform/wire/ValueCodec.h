#pragma once

// CBOR encoding of single values, parameter maps, column descriptions and rows.
//
// null → null, bool → true/false, integers → integer (64-bit), double → floating point,
// QString → text, QByteArray → bytes, QDateTime → tag 0 text, QDate → tag 1004 text,
// DeferredValue → undefined. Lists and text-keyed maps travel as arrays and maps where a call's
// arguments or result may hold them; row values are single values only.

#include "Protocol.h"

#include <QCborStreamWriter>

namespace nv::wire {

class CborInput;

/// Writes one value; throws ProtocolError for a type that cannot travel (the message names it).
void writeValue(QCborStreamWriter& out, const QVariant& value);
/// Reads one value. Arrays and maps are accepted only with `containers` (call arguments and
/// results); row values and parameters are single values.
QVariant readValue(CborInput& in, bool containers);

/// Named parameters or locating values: a map of text keys to single values.
void writeParams(QCborStreamWriter& out, const QVariantMap& params);
QVariantMap readParams(CborInput& in, QStringView what);

/// Column descriptions: an array of maps {"name", "type", "size", "flags"}.
void writeColumns(QCborStreamWriter& out, const ColumnList& columns);
ColumnList readColumns(CborInput& in);
void writeColumn(QCborStreamWriter& out, const ColumnInfo& column);

/// Rows: an array of arrays of single values.
void writeRows(QCborStreamWriter& out, const QVector<Row>& rows);
void writeRow(QCborStreamWriter& out, const Row& row);
/// Reads rows; with `columnCount` ≥ 0 every row must have that many values.
QVector<Row> readRows(CborInput& in, int columnCount);
Row readRow(CborInput& in, QStringView what);

} // namespace nv::wire
