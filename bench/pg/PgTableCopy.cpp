/*
 * Copies one SQLite table into PostgreSQL and times each phase. The column list read through the
 * engine gives the PostgreSQL column names (pgName) and types (pgType). Rows are then turned into
 * COPY text format by appendValue and appendEscaped in one buffer, which putCopyData sends
 * whenever it passes about 1 MiB. After the COPY's results are drained, the SQLite indexes found
 * by sqliteIndexes are rebuilt, followed by VACUUM ANALYZE and a size query.
 */
#include "PgTableCopy.h"

#include "PgConnection.h"
#include "engine/Engine.h"

#include <QElapsedTimer>
#include <algorithm>
#include <libpq-fe.h>
#include <vector>

namespace nv::bench {

namespace {

/// Rows are handed to COPY in chunks of about this size.
constexpr qsizetype kCopyChunk = 1 << 20;

// Lower-cases and then doubles any double quote, so ItemNO becomes "itemno"; this quoted
// lower-case name matches the unquoted name, because PostgreSQL folds unquoted identifiers to
// lower case.
QString pgName(const QString& name) {
    QString lower = name.toLower();
    lower.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + lower + QLatin1Char('"');
}

// A text column with size 40 becomes varchar(40) and one with size 0 becomes text; AutoNumber
// becomes plain integer with no sequence. The return after the switch covers values outside the
// enum.
QString pgType(const ColumnInfo& column) {
    switch (column.type) {
    case FieldType::Text:
        return column.size > 0 ? QStringLiteral("varchar(%1)").arg(column.size) : QStringLiteral("text");
    case FieldType::Integer:
    case FieldType::AutoNumber:
        return QStringLiteral("integer");
    case FieldType::SmallInt:
        return QStringLiteral("smallint");
    case FieldType::Float:
        return QStringLiteral("double precision");
    case FieldType::Decimal:
        return QStringLiteral("numeric(10,2)");
    case FieldType::DateTime:
        return QStringLiteral("timestamp");
    case FieldType::Date:
        return QStringLiteral("date");
    case FieldType::Boolean:
        return QStringLiteral("boolean");
    case FieldType::Memo:
        return QStringLiteral("text");
    case FieldType::Blob:
        return QStringLiteral("bytea");
    }
    return QStringLiteral("text");
}

/// Appends a text in COPY's text format: backslash, tab, newline and carriage return escaped.
void appendEscaped(QByteArray& out, QByteArrayView text) {
    // Works byte by byte; the escaped characters are all ASCII, so multi-byte UTF-8 sequences pass
    // through unchanged.
    for (const char c : text) {
        switch (c) {
        case '\\':
            out.append("\\\\");
            break;
        case '\t':
            out.append("\\t");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        default:
            out.append(c);
            break;
        }
    }
}

// The column type matters only for integers: in a Boolean column 0 becomes 'f' and any other value
// 't'. Seventeen significant digits are enough for a double to come back with the same value.
void appendValue(QByteArray& out, const RawValue& value, FieldType type) {
    switch (value.kind) {
    case ValueKind::Null:
        out.append("\\N");
        break;
    case ValueKind::Integer:
        if (type == FieldType::Boolean)
            out.append(value.integer != 0 ? 't' : 'f');
        else
            out.append(QByteArray::number(value.integer));
        break;
    case ValueKind::Float:
        out.append(QByteArray::number(value.real, 'g', 17));
        break;
    case ValueKind::Text:
        appendEscaped(out, value.data);
        break;
    case ValueKind::Blob:
        // bytea in hex; the backslash of "\x" is itself escaped for COPY.
        out.append("\\\\x");
        out.append(value.data.toByteArray().toHex());
        break;
    }
}

// PQputCopyData returns 1 when the data was queued; anything else is an error read from the
// connection.
void putCopyData(PgConnection& pg, QByteArray& buffer) {
    if (buffer.isEmpty())
        return;
    if (PQputCopyData(pg.handle(), buffer.constData(), int(buffer.size())) != 1)
        throw PgError(QString::fromUtf8(PQerrorMessage(pg.handle())).trimmed());
    buffer.clear();
}

/// The indexes of an SQLite table: for each, its columns in order.
QVector<QStringList> sqliteIndexes(Connection& sqlite, const QString& table) {
    QVector<QStringList> indexes;
    auto list = sqlite.prepareNative(QStringLiteral("SELECT name FROM pragma_index_list(?) ORDER BY seq"));
    list->bind(1, table);
    QStringList names;
    while (list->step())
        names.append(QString::fromUtf8(list->utf8(0)));
    std::reverse(names.begin(), names.end()); // creation order
    for (const QString& name : names) {
        auto info =
            sqlite.prepareNative(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"));
        info->bind(1, name);
        QStringList columns;
        while (info->step())
            columns.append(QString::fromUtf8(info->utf8(0)));
        if (!columns.isEmpty())
            indexes.append(columns);
    }
    return indexes;
}

double msSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

PgCopyFigures copyTableToPg(PgConnection& pg, const QString& sqlitePath, const QString& table,
                            const EngineSettings& settings) {
    PgCopyFigures figures;
    auto sqlite = openDatabase(sqlitePath, settings);
    const ColumnList columns = sqlite->tableColumns(table);
    QStringList definitions;
    for (const ColumnInfo& column : columns)
        definitions.append(pgName(column.name) + QLatin1Char(' ') + pgType(column));
    const QString pgTable = pgName(table);

    QElapsedTimer timer;
    timer.start();
    // The timer already runs here, so copyMs includes dropping and creating the table; both
    // statements go in one exec.
    pg.exec(QStringLiteral("DROP TABLE IF EXISTS %1; CREATE TABLE %1 (%2)")
                .arg(pgTable, definitions.join(QStringLiteral(", "))));
    // From this point until PQputCopyEnd, the connection accepts only copy data, no other command.
    pg.exec(QStringLiteral("COPY %1 FROM STDIN").arg(pgTable));
    auto rows = sqlite->prepareNative(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
    // One RawValue per column, reused for every row; this depends on SELECT * returning columns in
    // the order that tableColumns gave.
    std::vector<RawValue> row(size_t(columns.size()));
    QByteArray buffer;
    // The extra 4096 bytes of room exist because the buffer is only flushed after a row has pushed
    // it past the chunk size.
    buffer.reserve(kCopyChunk + 4096);
    while (rows->step()) {
        rows->rawRow(row.data());
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (i > 0)
                buffer.append('\t');
            appendValue(buffer, row[size_t(i)], columns[i].type);
        }
        buffer.append('\n');
        ++figures.rows;
        if (buffer.size() >= kCopyChunk)
            putCopyData(pg, buffer);
    }
    // Sends whatever the last chunk left; an empty buffer is skipped.
    putCopyData(pg, buffer);
    if (PQputCopyEnd(pg.handle(), nullptr) != 1)
        throw PgError(QString::fromUtf8(PQerrorMessage(pg.handle())).trimmed());
    // The COPY's own result, then the end of the command.
    for (PGresult* result = PQgetResult(pg.handle()); result; result = PQgetResult(pg.handle())) {
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        const QString message = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        PQclear(result);
        if (!ok)
            throw PgError(QStringLiteral("PostgreSQL: COPY failed: ") + message);
    }
    figures.copyMs = msSince(timer);

    timer.restart();
    int number = 0;
    for (const QStringList& indexColumns : sqliteIndexes(*sqlite, table)) {
        QStringList names;
        for (const QString& column : indexColumns)
            names.append(pgName(column));
        // Names count from 1 in build order, so the indexes of zc_Item become zc_item_1,
        // zc_item_2, and so on.
        const QString name = QStringLiteral("%1_%2").arg(table.toLower()).arg(++number);
        pg.exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                    .arg(pgName(name), pgTable, names.join(QStringLiteral(", "))));
        // The figures list the SQLite column names as written, not the lower-cased PostgreSQL
        // ones.
        figures.indexes.append(QStringLiteral("%1 (%2)").arg(name, indexColumns.join(QStringLiteral(", "))));
    }
    figures.indexMs = msSince(timer);

    timer.restart();
    pg.exec(QStringLiteral("VACUUM ANALYZE %1").arg(pgTable));
    figures.analyzeMs = msSince(timer);
    const PgResult size =
        pg.exec(QStringLiteral("SELECT pg_size_pretty(pg_total_relation_size('%1'))").arg(table.toLower()));
    figures.tableSize = QString::fromUtf8(size.value(0, 0));
    return figures;
}

} // namespace nv::bench
