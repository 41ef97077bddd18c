#pragma once

#include <QString>
#include <QStringList>

namespace nv {

class ClientDataSet;
class Field;

/// The value of one field as the SQL-script export writes it: Null for a null value and for a binary
/// field; texts, memos, dates and times as their display text trimmed of blanks and control characters
/// at both ends, in single quotes with inner quotes doubled; numbers and yes/no values as their display
/// text. Memos and times are quoted like texts so that a database takes them back.
QString scriptValue(const Field& field);

/// The whole table as an SQL script, read through `query` (the general query dataset): "delete from
/// T", then one "insert into T(fields) Values(...) " line per row, each followed by CR LF and an empty
/// line. Empty when the table cannot be read or holds no row. Leaves `query` open.
QString BuildTableScript(ClientDataSet& query, const QString& tableName);

/// The file name the export writes: ".txt" is appended in every case.
QString scriptFileName(const QString& chosen);

/// The statements of a script in order: one per line, where a line break inside a quoted value belongs
/// to the value; empty lines are left out.
QStringList splitTableScript(const QString& script);

} // namespace nv
