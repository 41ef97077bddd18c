/*
 * Turns TableDef descriptions into SQLite statement text for tables, indexes and date triggers,
 * passing every name through quoteIdentifier. createTableSql maps each column through declaredType
 * and adds the text length checks and the autonumber key. createDateTriggerSql and createIndexSql
 * return several statements joined by ";\n" with no final semicolon, or an empty string when there
 * is nothing to create.
 */
#include "TableDef.h"

#include "engine/SqlIdentifier.h"

namespace nv {

// AutoNumber must be declared exactly INTEGER: SQLite allows AUTOINCREMENT only on an INTEGER
// PRIMARY KEY, which is then the rowid. The final return is reached only for a value outside the
// enumeration.
QString declaredType(const ColumnDef& column) {
    switch (column.type) {
    case FieldType::Text:
        return QStringLiteral("VARCHAR(%1)").arg(column.size);
    case FieldType::Integer:
        return QStringLiteral("INTEGER");
    case FieldType::SmallInt:
        return QStringLiteral("SMALLINT");
    case FieldType::Float:
        return QStringLiteral("FLOAT");
    case FieldType::Decimal:
        return QStringLiteral("DECIMAL(10,2)");
    case FieldType::DateTime:
        return QStringLiteral("DATETIME");
    case FieldType::Date:
        return QStringLiteral("DATE");
    case FieldType::Boolean:
        return QStringLiteral("BIT");
    case FieldType::Memo:
        return QStringLiteral("LONGTEXT");
    case FieldType::Blob:
        return QStringLiteral("LONGBLOB");
    case FieldType::AutoNumber:
        return QStringLiteral("INTEGER");
    }
    return QStringLiteral("VARCHAR(%1)").arg(column.size);
}

namespace {

// For a Text column uCode of size 8 in AppUser, this yields the quoted name, VARCHAR(8), COLLATE
// NOCASE and a check named len:AppUser.uCode:8 that tests length <= 8. A null text passes, because
// a CHECK that evaluates to null does not fail.
QString columnSql(const QString& table, const ColumnDef& column) {
    const QString name = quoteIdentifier(column.name);
    QString sql = name + QLatin1Char(' ') + declaredType(column);
    if (column.type == FieldType::Text) {
        // Jet compares texts without regard to case and refuses a text longer than its column; the
        // check's name tells the engine which column and size to name in its message.
        const QString checkName = QStringLiteral("len:%1.%2:%3").arg(table, column.name).arg(column.size);
        // The first arg fills %1 and %2; %3, then the lowest marker left, takes the size.
        sql += QStringLiteral(" COLLATE NOCASE CONSTRAINT %1 CHECK (length(%2) <= %3)")
                   .arg(quoteIdentifier(checkName), name)
                   .arg(column.size);
    } else if (column.type == FieldType::AutoNumber) {
        sql += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    }
    return sql;
}

} // namespace

QString createTableSql(const TableDef& table) {
    QStringList columns;
    columns.reserve(table.columns.size());
    for (const ColumnDef& column : table.columns)
        columns.append(columnSql(table.name, column));
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(quoteIdentifier(table.name), columns.join(QStringLiteral(", ")));
}

QString createDateTriggerSql(const TableDef& table) {
    // A value needs converting unless it already has the stored form; null never does.
    static const QString dateForm = QStringLiteral("'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'");
    static const QString dateTimeForm =
        QStringLiteral("'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'");
    QStringList conditions, assignments, names;
    for (const ColumnDef& column : table.columns) {
        if (column.type != FieldType::Date && column.type != FieldType::DateTime)
            continue;
        const QString name = quoteIdentifier(column.name);
        const QString value = QStringLiteral("NEW.") + name;
        if (column.type == FieldType::Date) {
            conditions.append(QStringLiteral("(%1 NOT GLOB %2)").arg(value, dateForm));
            assignments.append(QStringLiteral("%1 = nv_date(%1)").arg(name));
        } else {
            // A date-time column keeps a plain date or a full date-time as written, but a value
            // ending at midnight is still converted. So "2026-01-31 12:00:00" stays as it is,
            // while "2026-01-31 00:00:00" goes through nv_datetime. In a Date column the GLOB must
            // match the whole text, so the 12:00:00 value is converted there.
            conditions.append(QStringLiteral("(%1 NOT GLOB %2 AND (%1 NOT GLOB %3 OR %1 GLOB '* 00:00:00'))")
                                  .arg(value, dateForm, dateTimeForm));
            assignments.append(QStringLiteral("%1 = nv_datetime(%1)").arg(name));
        }
        names.append(name);
    }
    // A table without date columns gets no triggers, and the caller receives an empty string.
    if (conditions.isEmpty())
        return QString();
    const QString when = conditions.join(QStringLiteral(" OR "));
    const QString body = QStringLiteral("BEGIN UPDATE %1 SET %2 WHERE rowid = NEW.rowid; END")
                             .arg(quoteIdentifier(table.name), assignments.join(QStringLiteral(", ")));
    // The update trigger fires only on writes to the date columns. The UPDATE in its body writes
    // those same columns, so its WHEN then tests the converted values.
    return QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 WHEN %3 %4;\n"
                          "CREATE TRIGGER %5 AFTER UPDATE OF %6 ON %2 WHEN %3 %4")
        .arg(quoteIdentifier(QStringLiteral("date_ins_") + table.name), quoteIdentifier(table.name), when,
             body, quoteIdentifier(QStringLiteral("date_upd_") + table.name),
             names.join(QStringLiteral(", ")));
}

QString createIndexSql(const TableDef& table) {
    QStringList statements;
    for (const IndexDef& index : table.indexes) {
        QStringList columns;
        for (const QString& column : index.columns)
            columns.append(quoteIdentifier(column));
        // AppSelect indexed on DATASET and FIELDNAME gets the name ix_AppSelect_DATASET_FIELDNAME.
        // A table without indexes gives an empty string.
        const QString name =
            index.name.isEmpty()
                ? QStringLiteral("ix_%1_%2").arg(table.name, index.columns.join(QLatin1Char('_')))
                : index.name;
        statements.append(
            QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                .arg(quoteIdentifier(name), quoteIdentifier(table.name), columns.join(QStringLiteral(", "))));
    }
    return statements.join(QStringLiteral(";\n"));
}

} // namespace nv
