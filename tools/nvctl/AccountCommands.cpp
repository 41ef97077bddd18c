// nvctl account list|create|delete: the account sets of a data folder, through the account-set store.

#include "Commands.h"
#include "TablePrinter.h"
#include "schema/AccountStore.h"

#include <QDir>

namespace nv::nvctl {

namespace {

AccountStore storeOf(const ParsedCommand& command) {
    const QString dataDir = command.value(QStringLiteral("data"));
    requireDataFolder(dataDir);
    return AccountStore(dataDir, engineSettingsFromEnvironment());
}

OptionSpec codeOption(const QString& description) {
    return {QStringLiteral("code"), QStringLiteral("CODE"), description, true};
}

int runList(const ParsedCommand& command) {
    const QVector<AccountSet> accounts = storeOf(command).list();
    // Each line the printer produces goes to standard output with a newline appended; the rows are
    // added in the order list() returns them.
    TablePrinter printer({QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Company")}, {},
                         [](const QString& line) { writeOut(line + QLatin1Char('\n')); });
    for (const AccountSet& account : accounts)
        printer.addRow({account.accountNo, account.accountName, account.companyName});
    printer.finish();
    return ExitOk;
}

int runCreate(const ParsedCommand& command) {
    AccountStore store = storeOf(command);
    const QString code = command.value(QStringLiteral("code"));
    // The first field is left as a null string; a missing --company gives an empty company name,
    // because value() returns an empty string for an option that was not given.
    store.create(
        {QString(), code, command.value(QStringLiteral("name")), command.value(QStringLiteral("company"))});
    // The folder path is asked for only after create has returned, so it reports the folder that
    // now exists.
    writeOut(QStringLiteral("Created account set %1 in %2\n")
                 .arg(code, QDir::toNativeSeparators(store.folderPath(code))));
    return ExitOk;
}

int runDelete(const ParsedCommand& command) {
    const QString code = command.value(QStringLiteral("code"));
    // The message is printed only when remove returns without throwing.
    storeOf(command).remove(code);
    writeOut(QStringLiteral("Deleted account set %1 and its folder\n").arg(code));
    return ExitOk;
}

} // namespace

// databasePath is called first, so a code that is no plain folder name is refused before the
// account list is read. The code must then match an existing account number exactly, case
// included: "a1" does not find "A1" and throws AccountError.
QString accountDatabasePath(const AccountStore& store, const QString& code) {
    const QString path = store.databasePath(code); // refuses a code that is no plain folder name
    for (const AccountSet& existing : store.list()) {
        if (existing.accountNo == code)
            return path;
    }
    throw AccountError(QStringLiteral("There is no account set '%1'.").arg(code));
}

// Each entry gives, in order, the words, the summary, the options, an empty argument name and
// description, the run function and an empty synopsis, so the usage line is generated from the
// options.
QVector<CommandSpec> accountCommands() {
    return {
        {QStringLiteral("account list"),
         QStringLiteral("List the account sets: code, name and company."),
         {dataOption()},
         {},
         {},
         runList,
         {}},
        {QStringLiteral("account create"),
         QStringLiteral(
             "Create an account set: its folder with a copy of the template database, and its row."),
         {dataOption(),
          codeOption(QStringLiteral("The account-set code: letters and digits only; it names the folder.")),
          {QStringLiteral("name"), QStringLiteral("NAME"), QStringLiteral("The account-set name."), true},
          {QStringLiteral("company"), QStringLiteral("NAME"), QStringLiteral("The name of the organisation."),
           false}},
         {},
         {},
         runCreate,
         {}},
        {QStringLiteral("account delete"),
         QStringLiteral("Delete an account set: its row, its folder and its database."),
         {dataOption(), codeOption(QStringLiteral("The code of the account set to delete."))},
         {},
         {},
         runDelete,
         {}},
    };
}

} // namespace nv::nvctl
