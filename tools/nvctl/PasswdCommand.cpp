// nvctl passwd: sets a user's password in an account set's database on the server's machine, for the
// day nobody remembers the SYS password. The password is stored as the server stores it (a salted hash)
// and never printed.

#include "Commands.h"
#include "PasswordInput.h"
#include "engine/Engine.h"
#include "schema/AccountStore.h"
#include "schema/UserSecrets.h"
#include "server/PasswordHash.h"
#include "server/ServerSettings.h"
#include "server/UserLogin.h"

namespace nv::nvctl {

namespace {

const char* const kPasswordVariable = "NV_NEW_PASSWORD";

/// '--empty' stands for the empty password; a password in the environment contradicts it.
void checkEmptyOption(const ParsedCommand& command) {
    if (command.isSet(QStringLiteral("empty")) && !qEnvironmentVariable(kPasswordVariable).isEmpty())
        throw UsageError(QStringLiteral("'--empty' sets the empty password, but %1 holds one: give only one")
                             .arg(QLatin1String(kPasswordVariable)));
}

/// The new password: empty with '--empty'; otherwise from the environment, or typed twice on the
/// terminal. An empty password needs '--empty', so that a stray Enter does not take away the password.
QString newPassword(const ParsedCommand& command, const QString& user, const QString& account) {
    if (command.isSet(QStringLiteral("empty")))
        return QString();
    QString password;
    if (qEnvironmentVariableIsSet(kPasswordVariable)) {
        password = qEnvironmentVariable(kPasswordVariable);
    } else {
        if (!canAskOnTerminal())
            throw CommandFailure(QStringLiteral("no new password: set %1 or run from a terminal")
                                     .arg(QLatin1String(kPasswordVariable)));
        password = askPassword(QStringLiteral("New password of %1 in %2: ").arg(user, account));
        if (askPassword(QStringLiteral("Type it again: ")) != password)
            throw CommandFailure(QStringLiteral("the two passwords differ; the password was not changed"));
    }
    if (password.isEmpty())
        throw CommandFailure(
            QStringLiteral("the new password is empty; give '--empty' to set the empty password"));
    return password;
}

int runPasswd(const ParsedCommand& command) {
    checkEmptyOption(command);
    const QString dataDir = command.value(QStringLiteral("data"));
    const QString account = command.value(QStringLiteral("account"));
    const QString code = command.value(QStringLiteral("user"));
    requireDataFolder(dataDir);
    const EngineSettings settings = engineSettingsFromEnvironment();
    const AccountStore store(dataDir, settings);
    auto connection = openDatabase(accountDatabasePath(store, account), settings);
    ensureUserSecrets(*connection); // a folder of an earlier version keeps its hashes in AppUser

    // The user is looked up as the login looks it up: its code bound as a parameter, without regard to case.
    const std::optional<UserRecord> user = findUser(*connection, code);
    if (!user)
        throw CommandFailure(QStringLiteral("There is no user '%1' in account set '%2'.").arg(code, account));
    const QString password = newPassword(command, user->code, account);
    storePasswordHash(*connection, user->code,
                      PasswordHash::make(password, ServerSettings().passwordIterations));
    writeOut(QStringLiteral("Password of %1 in %2 changed.\n").arg(user->code, account));
    return ExitOk;
}

} // namespace

CommandSpec passwdCommand() {
    return {QStringLiteral("passwd"),
            QStringLiteral("Set a user's password in an account set's database, for example a forgotten SYS "
                           "password; also while the server runs. The new password comes from "
                           "NV_NEW_PASSWORD or is typed twice on the terminal."),
            {dataOption(),
             {QStringLiteral("account"), QStringLiteral("CODE"),
              QStringLiteral("The account set of the user."), true},
             {QStringLiteral("user"), QStringLiteral("CODE"),
              QStringLiteral("The user's code (upper or lower case alike), for example SYS."), true},
             {QStringLiteral("empty"), QString(),
              QStringLiteral("Set the empty password (as a new account set's SYS has) instead of asking."),
              false}},
            {},
            {},
            runPasswd,
            {}};
}

} // namespace nv::nvctl
