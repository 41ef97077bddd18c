#pragma once

// The command families of nvctl; each unit defines its commands and the functions that run them.

#include "CommandLine.h"

namespace nv::nvctl {

/// "init": creates the data folder with its system database and template.
CommandSpec initCommand();
/// "account list", "account create", "account delete".
QVector<CommandSpec> accountCommands();
/// "sql": runs one statement on an account set's database or the system database.
CommandSpec sqlCommand();
/// "demo": fills an account set with generated demo data.
CommandSpec demoCommand();

/// The option every command takes.
OptionSpec dataOption();

} // namespace nv::nvctl
