// nvctl sql: one statement in the Jet dialect, its rows printed as a table or as CSV, or the number of
// rows it changed. Run on a database file of the data folder (an account set's or the system database),
// or through a running server after logging in, the way a client runs it.

#include "Commands.h"
#include "PasswordInput.h"
#include "RemoteStatement.h"
#include "ResultPrinter.h"
#include "ResultText.h"
#include "ServerLogin.h"
#include "engine/Engine.h"
#include "schema/AccountStore.h"
#include "wire/RemoteConnection.h"

namespace nv::nvctl {

namespace {

// When --format is absent the table form is used. The comparison is case-sensitive, so "CSV"
// raises UsageError.
ResultFormat formatOf(const ParsedCommand& command) {
    const QString format = command.isSet(QStringLiteral("format")) ? command.value(QStringLiteral("format"))
                                                                   : QStringLiteral("table");
    if (format == QLatin1String("table"))
        return ResultFormat::Table;
    if (format == QLatin1String("csv"))
        return ResultFormat::Csv;
    throw UsageError(QStringLiteral("unknown format '%1' (table or csv)").arg(format));
}

/// The database the statement runs on: the system database or an existing account set's.
QString databaseOf(const ParsedCommand& command, const QString& dataDir, const AccountStore& store) {
    const bool system = command.isSet(QStringLiteral("system"));
    const bool account = command.isSet(QStringLiteral("account"));
    // --user means something only when logging in to a server, so giving it with --data is a usage
    // error.
    if (command.isSet(QStringLiteral("user")))
        throw UsageError(QStringLiteral("'--user' logs in to a server: it goes with '--server'"));
    if (system && account)
        throw UsageError(QStringLiteral("give either '--account' or '--system', not both"));
    if (!system && !account)
        throw UsageError(
            QStringLiteral("missing option '--account' (or '--system' for the system database)"));
    // All option checks come before requireDataFolder, so a usage mistake is reported even when
    // the folder is missing.
    requireDataFolder(dataDir);
    if (system)
        return store.systemDatabasePath();
    return accountDatabasePath(store, command.value(QStringLiteral("account")));
}

// Runs the statement in this process on a database file. The same engine settings, read from the
// environment, serve the store that locates the file and the connection that opens it.
int runLocal(const ParsedCommand& command, ResultFormat format) {
    const QString dataDir = command.value(QStringLiteral("data"));
    const EngineSettings settings = engineSettingsFromEnvironment();
    const AccountStore store(dataDir, settings);
    const QString path = databaseOf(command, dataDir, store);

    auto connection = openDatabase(path, settings);
    auto statement = connection->prepare(command.argument());
    // A statement with no result columns is stepped until step returns false so that it runs to
    // the end, and then it is reported by rowsAffected.
    if (statement->columnCount() == 0) {
        while (statement->step()) {
        }
        printRowsAffected(statement->rowsAffected());
        return ExitOk;
    }
    // The first step settles the types of expression columns, as it does on the server.
    bool hasRow = statement->step();
    // The printer is built after the first step because it reads the column types to choose right
    // alignment. An empty result still prints its header: CSV writes it here, and the table writes
    // it in finish.
    ResultPrinter printer(format, statement->columns());
    // One list serves every row and is cleared at the start of each, so only the current row's
    // texts reach the printer.
    QStringList cells;
    for (; hasRow; hasRow = statement->step()) {
        cells.clear();
        for (int i = 0; i < statement->columnCount(); ++i)
            cells.append(resultText(*statement, i));
        printer.addRow(cells);
    }
    printer.finish();
    return ExitOk;
}

// Runs the statement through a server. --system is refused, and both --account and --user must be
// given before the address is parsed and the password is asked for.
int runRemote(const ParsedCommand& command, ResultFormat format) {
    if (command.isSet(QStringLiteral("system")))
        throw UsageError(QStringLiteral("'--system' works with '--data' only: a server serves account sets"));
    for (const char* option : {"account", "user"}) {
        if (!command.isSet(QLatin1String(option)))
            throw UsageError(
                QStringLiteral("missing option '--%1' (needed with '--server')").arg(QLatin1String(option)));
    }
    const ServerAddress address = parseServerAddress(command.value(QStringLiteral("server")));
    const QString account = command.value(QStringLiteral("account"));
    const QString user = command.value(QStringLiteral("user"));
    // NV_PASSWORD, when set, is used as it stands, even when empty. Otherwise the prompt names the
    // user and the account set, for example "Password of sa in 01: ".
    const QString password = passwordFromEnvironmentOrTerminal(
        "NV_PASSWORD", QStringLiteral("Password of %1 in %2: ").arg(user, account));

    const auto connection = loginToServer(address, account, user, password);
    runRemoteStatement(*connection, command.argument(), format);
    // Reached only when the statement succeeded. A thrown error skips it, and the connection is
    // then released only through its unique_ptr.
    connection->disconnect();
    return ExitOk;
}

int runSql(const ParsedCommand& command) {
    // The format is checked first, so an unknown format is reported before any problem with the
    // mode options.
    const ResultFormat format = formatOf(command);
    const bool local = command.isSet(QStringLiteral("data"));
    const bool remote = command.isSet(QStringLiteral("server"));
    if (local && remote)
        throw UsageError(QStringLiteral("give either '--data' or '--server', not both"));
    if (!local && !remote)
        throw UsageError(QStringLiteral("missing option '--data' (or '--server' to run through a server)"));
    // Exactly one of --data and --server is set at this point, and it chooses the branch.
    return local ? runLocal(command, format) : runRemote(command, format);
}

} // namespace

CommandSpec sqlCommand() {
    // The shared data option is made optional here because --server runs without a data folder;
    // runSql then demands exactly one of the two.
    OptionSpec data = dataOption();
    data.required = false;
    // Fields in order: the name, the summary, the options (each with its name, value name, help
    // and a flag that is false for all of them, like data.required), the argument's name and help,
    // the handler, and the usage line.
    return {
        QStringLiteral("sql"),
        QStringLiteral(
            "Run one SQL statement (Jet dialect) on an account set's database, directly or through a "
            "running server, and print its rows or the number of rows it changed."),
        {data,
         {QStringLiteral("server"), QStringLiteral("HOST:PORT"),
          QStringLiteral("Run through the server listening there (port 211 when left out), after logging in "
                         "as '--user' with the password from NV_PASSWORD or typed on the terminal. "
                         "Statements that begin with SELECT or TRANSFORM print rows; others print the rows "
                         "they changed."),
          false},
         {QStringLiteral("account"), QStringLiteral("CODE"), QStringLiteral("The account set to run on."),
          false},
         {QStringLiteral("user"), QStringLiteral("CODE"),
          QStringLiteral("The user to log in as (with '--server')."), false},
         {QStringLiteral("system"), QString(),
          QStringLiteral("Run on the system database NvSys.mdb instead (with '--data')."), false},
         {QStringLiteral("format"), QStringLiteral("table|csv"),
          QStringLiteral("How rows are printed: an aligned table (the default) or CSV (RFC 4180, UTF-8)."),
          false}},
        QStringLiteral("SQL"),
        QStringLiteral("The statement, in quotes."),
        runSql,
        QStringLiteral(
            "(--data DIR (--account CODE | --system) | --server HOST:PORT --account CODE --user CODE) "
            "[--format table|csv]")};
}

} // namespace nv::nvctl
