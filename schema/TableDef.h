#pragma once

#include "core/ColumnInfo.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace nv {

/// One column of a table as the database files declare it.
struct ColumnDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0; ///< characters for text columns, 0 for every other type

    static ColumnDef text(const QString& name, int size) { return {name, FieldType::Text, size}; }
    static ColumnDef integer(const QString& name) { return {name, FieldType::Integer, 0}; }
    static ColumnDef smallInt(const QString& name) { return {name, FieldType::SmallInt, 0}; }
    static ColumnDef floating(const QString& name) { return {name, FieldType::Float, 0}; }
    static ColumnDef decimal(const QString& name) { return {name, FieldType::Decimal, 0}; }
    static ColumnDef dateTime(const QString& name) { return {name, FieldType::DateTime, 0}; }
    static ColumnDef date(const QString& name) { return {name, FieldType::Date, 0}; }
    static ColumnDef yesNo(const QString& name) { return {name, FieldType::Boolean, 0}; }
    static ColumnDef memo(const QString& name) { return {name, FieldType::Memo, 0}; }
    static ColumnDef blob(const QString& name) { return {name, FieldType::Blob, 0}; }
    static ColumnDef autoNumber(const QString& name) { return {name, FieldType::AutoNumber, 0}; }
};

/// A plain (non-unique) index over one or more columns.
struct IndexDef {
    QString name; ///< empty: named "ix_<table>_<columns joined by _>"
    QStringList columns;
};

/// A table: its columns in order and the indexes that the queries on it need.
struct TableDef {
    QString name;
    QVector<ColumnDef> columns;
    QVector<IndexDef> indexes;
};

/// The CREATE TABLE statement of a table in the engine's dialect. Text columns compare without regard
/// to case and carry a length check named "len:<table>.<column>:<size>", which the engine reports as
/// "text too long"; no other constraint is declared, so empty columns and duplicate values are accepted.
QString createTableSql(const TableDef& table);

/// The CREATE INDEX statements of a table, one per index, separated by ";".
QString createIndexSql(const TableDef& table);

/// Triggers that store every text written into a date or date-time column in the stored date form
/// ("2026/1/31" becomes "2026-01-31"), as Jet converts texts written to its date columns; a text that
/// is no date is refused. Empty when the table has no date column. Canonical values skip the work.
QString createDateTriggerSql(const TableDef& table);

/// The declared type of a column as the engine reads it back ("VARCHAR(50)", "INTEGER", ...).
QString declaredType(const ColumnDef& column);

} // namespace nv
