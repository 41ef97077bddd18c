#pragma once

// The command families of nvctl; each unit defines its commands and the functions that run them.

#include "CommandLine.h"

namespace nv {
class AccountStore;
}

namespace nv::nvctl {

/// "init": creates the data folder with its system database and template.
CommandSpec initCommand();
/// "account list", "account create", "account delete".
QVector<CommandSpec> accountCommands();
/// "sql": runs one statement on an account set's database or the system database, or through a server.
CommandSpec sqlCommand();
/// "passwd": sets a user's password in an account set's database.
CommandSpec passwdCommand();
/// "demo": fills an account set with generated demo data.
CommandSpec demoCommand();

/// The option every command takes.
OptionSpec dataOption();

/// The database file of the account set `code`. Throws AccountError when the code is no plain folder
/// name or when the data folder has no such account set.
QString accountDatabasePath(const AccountStore& store, const QString& code);

} // namespace nv::nvctl
