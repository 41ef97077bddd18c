/*
 * Turns a database file into text that two files can be compared by. It opens the file with the
 * protected column cleared and client SQL confinement off. It then writes one line per schema
 * entry from sqlite_master, skipping the sqlite_ internals, ordered by type and name. For each
 * ordinary table it adds a header with the row count, then the rows with fields joined by '|',
 * sorted.
 */
#include "DatabaseDump.h"

#include <QStringList>
#include <algorithm>

namespace nv::test {

QByteArray databaseDump(const QString& path, const EngineSettings& settings) {
    EngineSettings plain = settings;
    // Both are changed on a copy, so the caller's settings are left as they were.
    plain.protectedColumn = {};
    plain.confineClientSql = false;
    auto connection = openDatabase(path, plain);
    QStringList out;
    QStringList tables;
    auto schema =
        connection->prepareNative(QStringLiteral("SELECT type, name, tbl_name, sql FROM main.sqlite_master "
                                                 "WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name"));
    while (schema->step()) {
        out.append(QStringLiteral("%1 %2 %3: %4")
                       .arg(schema->value(0).toString(), schema->value(1).toString(),
                            schema->value(2).toString(), schema->value(3).toString()));
        // Virtual tables appear in the schema lines but are not dumped row by row.
        if (schema->value(0).toString() == QLatin1String("table") &&
            !schema->value(3).toString().contains(QLatin1String("VIRTUAL"), Qt::CaseInsensitive))
            tables.append(schema->value(1).toString());
    }
    for (const QString& table : tables) {
        auto rows = connection->prepareNative(QStringLiteral("SELECT * FROM main.\"%1\"").arg(table));
        QStringList lines;
        while (rows->step()) {
            QStringList values;
            for (int i = 0; i < rows->columnCount(); ++i) {
                const QVariant value = rows->value(i);
                values.append(value.isNull() ? QStringLiteral("<null>") : value.toString());
            }
            lines.append(values.join(QLatin1Char('|')));
        }
        // SELECT * returns rows in no fixed order, so sorting is what makes equal data give equal
        // dumps.
        std::sort(lines.begin(), lines.end());
        out.append(QStringLiteral("[%1] %2 rows").arg(table).arg(lines.size()));
        out.append(lines);
    }
    return out.join(QLatin1Char('\n')).toUtf8();
}

} // namespace nv::test
