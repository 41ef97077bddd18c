// nvctl: command-line administration of a Norvik data folder. Finds the command named by the first
// words of the command line, parses its options and runs it; maps failures to exit codes.

#include "CommandLine.h"
#include "Commands.h"
#include "engine/EngineError.h"
#include "wire/WireError.h"

#include <QCoreApplication>
#include <cstdio>
#include <exception>

using namespace nv;
using namespace nv::nvctl;

namespace {

// The order of this list settles ties: when two command names match the same number of leading
// arguments, the earlier one is kept.
QVector<CommandSpec> allCommands() {
    QVector<CommandSpec> commands{initCommand()};
    commands += accountCommands();
    commands.append(sqlCommand());
    commands.append(passwdCommand());
    commands.append(demoCommand());
    return commands;
}

/// The command whose words begin the arguments (the longest such), or null.
const CommandSpec* findCommand(const QVector<CommandSpec>& commands, const QStringList& arguments,
                               int& words) {
    // `words` is written only when a command matches, so callers must read it only after a
    // non-null result.
    const CommandSpec* found = nullptr;
    for (const CommandSpec& command : commands) {
        const QStringList name = command.name.split(QLatin1Char(' '));
        // The strict `>` keeps the longest name. For example, with arguments "account list -v",
        // "account list" splits into two words, which equal the first two arguments, so it is
        // chosen with words = 2.
        if (name.size() <= arguments.size() && arguments.mid(0, name.size()) == name &&
            (!found || name.size() > words)) {
            found = &command;
            words = int(name.size());
        }
    }
    return found;
}

/// Whether a word names a family of commands ("account").
bool isFamily(const QVector<CommandSpec>& commands, const QString& word) {
    for (const CommandSpec& command : commands) {
        // Adding the space means only a whole first word counts: "acc" never matches "account
        // list", and a one-word command is never a family.
        if (command.name.startsWith(word + QLatin1Char(' ')))
            return true;
    }
    return false;
}

/// "Usage: nvctl account (list | create | delete) [options]".
QString familyUsage(const QVector<CommandSpec>& commands, const QString& family) {
    QStringList members;
    for (const CommandSpec& command : commands) {
        if (command.name.startsWith(family + QLatin1Char(' ')))
            members.append(command.name.mid(family.size() + 1));
    }
    return QStringLiteral("Usage: nvctl %1 (%2) [options]").arg(family, members.join(QStringLiteral(" | ")));
}

int usageFailure(const QString& message, const QString& usage, const QString& helpCommand) {
    writeErr(QStringLiteral("nvctl: %1\n%2\nRun '%3 --help' for more.\n").arg(message, usage, helpCommand));
    return ExitUsage;
}

int run(const QStringList& arguments) {
    const QVector<CommandSpec> commands = allCommands();
    if (arguments.isEmpty())
        return usageFailure(QStringLiteral("no command given"),
                            QStringLiteral("Usage: nvctl COMMAND [options]"), QStringLiteral("nvctl"));
    const QString& first = arguments.first();
    // Help is checked before the command lookup, so "help" as the first word never reaches a
    // command of that name.
    if (first == QLatin1String("--help") || first == QLatin1String("-h") || first == QLatin1String("help")) {
        writeOut(toolHelp(commands));
        return ExitOk;
    }

    int words = 0;
    const CommandSpec* command = findCommand(commands, arguments, words);
    if (!command) {
        // No full command name matched, but the first word begins some multi-word name. An unknown
        // or missing second word gets the family's own usage line instead of the general one.
        if (isFamily(commands, first)) {
            if (arguments.size() > 1 &&
                (arguments.at(1) == QLatin1String("--help") || arguments.at(1) == QLatin1String("-h"))) {
                writeOut(toolHelp(commands, first));
                return ExitOk;
            }
            const QString message =
                arguments.size() > 1 ? QStringLiteral("unknown command '%1 %2'").arg(first, arguments.at(1))
                                     : QStringLiteral("'%1' needs a command").arg(first);
            return usageFailure(message, familyUsage(commands, first), QStringLiteral("nvctl %1").arg(first));
        }
        return usageFailure(QStringLiteral("unknown command '%1'").arg(first),
                            QStringLiteral("Usage: nvctl COMMAND [options]"), QStringLiteral("nvctl"));
    }

    try {
        // Only the arguments after the command's words are parsed as its options. A UsageError
        // raised here or by the command is reported with this command's usage line.
        const ParsedCommand parsed(*command, arguments.mid(words));
        if (parsed.helpRequested()) {
            writeOut(commandHelp(*command));
            return ExitOk;
        }
        return command->run(parsed);
    } catch (const UsageError& error) {
        return usageFailure(error.message(), usageLine(*command),
                            QStringLiteral("nvctl %1").arg(command->name));
    } catch (const CommandFailure& error) {
        writeErr(QStringLiteral("nvctl: %1\n").arg(error.message()));
        return ExitFailure;
    } catch (const wire::RemoteError& error) {
        writeErr(QStringLiteral("nvctl: %1\n").arg(error.message())); // the server's text, as it sent it
        return ExitFailure;
    } catch (const EngineError& error) {
        writeErr(QStringLiteral("nvctl: %1\n").arg(error.message()));
        return ExitFailure;
    } catch (const std::exception& error) {
        writeErr(QStringLiteral("nvctl: %1\n").arg(QString::fromLocal8Bit(error.what())));
        return ExitFailure;
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("nvctl"));
    // The QCoreApplication must exist before arguments() is read, and mid(1) drops the program's
    // own path.
    const int code = run(QCoreApplication::arguments().mid(1));
    std::fflush(stdout);
    return code;
}
