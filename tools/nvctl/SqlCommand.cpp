// nvctl sql: one statement in the Jet dialect on an account set's database (or the system database),
// its rows printed as a table or as CSV.

#include "Commands.h"
#include "CsvWriter.h"
#include "ResultText.h"
#include "TablePrinter.h"
#include "engine/Engine.h"
#include "schema/AccountStore.h"

namespace nv::nvctl {

namespace {

enum class Format { Table, Csv };

Format formatOf(const ParsedCommand& command) {
    const QString format = command.isSet(QStringLiteral("format")) ? command.value(QStringLiteral("format"))
                                                                   : QStringLiteral("table");
    if (format == QLatin1String("table"))
        return Format::Table;
    if (format == QLatin1String("csv"))
        return Format::Csv;
    throw UsageError(QStringLiteral("unknown format '%1' (table or csv)").arg(format));
}

/// The database the statement runs on: the system database or an existing account set's.
QString databaseOf(const ParsedCommand& command, const QString& dataDir, const AccountStore& store) {
    const bool system = command.isSet(QStringLiteral("system"));
    const bool account = command.isSet(QStringLiteral("account"));
    if (system && account)
        throw UsageError(QStringLiteral("give either '--account' or '--system', not both"));
    if (!system && !account)
        throw UsageError(
            QStringLiteral("missing option '--account' (or '--system' for the system database)"));
    requireDataFolder(dataDir);
    if (system)
        return store.systemDatabasePath();
    const QString code = command.value(QStringLiteral("account"));
    const QString path = store.databasePath(code); // refuses a code that is no plain folder name
    for (const AccountSet& existing : store.list()) {
        if (existing.accountNo == code)
            return path;
    }
    throw AccountError(QStringLiteral("There is no account set '%1'.").arg(code));
}

void printCsv(Statement& statement, const QStringList& headers) {
    writeOutBytes(csvRecord(headers));
    QStringList fields;
    while (statement.step()) {
        fields.clear();
        for (int i = 0; i < statement.columnCount(); ++i)
            fields.append(resultText(statement, i));
        writeOutBytes(csvRecord(fields));
    }
}

void printTable(Statement& statement, const QStringList& headers) {
    QVector<bool> rightAligned;
    for (const ColumnInfo& column : statement.columns())
        rightAligned.append(isNumericColumn(column.type));
    TablePrinter printer(headers, rightAligned,
                         [](const QString& line) { writeOut(line + QLatin1Char('\n')); });
    QStringList cells;
    while (statement.step()) {
        // Expression columns learn their type from the first row.
        if (printer.rowCount() == 0) {
            for (int i = 0; i < statement.columnCount(); ++i)
                rightAligned[i] = isNumericColumn(statement.columns().at(i).type);
        }
        cells.clear();
        for (int i = 0; i < statement.columnCount(); ++i)
            cells.append(resultText(statement, i));
        printer.addRow(cells);
    }
    printer.finish();
    writeOut(QStringLiteral("(%1 row(s))\n").arg(printer.rowCount()));
}

int runSql(const ParsedCommand& command) {
    const Format format = formatOf(command);
    const QString dataDir = command.value(QStringLiteral("data"));
    const EngineSettings settings = engineSettingsFromEnvironment();
    const AccountStore store(dataDir, settings);
    const QString path = databaseOf(command, dataDir, store);

    auto connection = openDatabase(path, settings);
    auto statement = connection->prepare(command.argument());
    if (statement->columnCount() == 0) {
        while (statement->step()) {
        }
        writeOut(QStringLiteral("%1 row(s) affected\n").arg(statement->rowsAffected()));
        return ExitOk;
    }
    QStringList headers;
    for (const ColumnInfo& column : statement->columns())
        headers.append(column.name);
    if (format == Format::Csv)
        printCsv(*statement, headers);
    else
        printTable(*statement, headers);
    return ExitOk;
}

} // namespace

CommandSpec sqlCommand() {
    return {
        QStringLiteral("sql"),
        QStringLiteral("Run one SQL statement (Jet dialect) on an account set's database and print its rows, "
                       "or the number of rows it changed."),
        {dataOption(),
         {QStringLiteral("account"), QStringLiteral("CODE"), QStringLiteral("The account set to run on."),
          false},
         {QStringLiteral("system"), QString(),
          QStringLiteral("Run on the system database NvSys.mdb instead."), false},
         {QStringLiteral("format"), QStringLiteral("table|csv"),
          QStringLiteral("How rows are printed: an aligned table (the default) or CSV (RFC 4180, UTF-8)."),
          false}},
        QStringLiteral("SQL"),
        QStringLiteral("The statement, in quotes."),
        runSql,
        QStringLiteral("--data DIR (--account CODE | --system) [--format table|csv]")};
}

} // namespace nv::nvctl
