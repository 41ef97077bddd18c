#pragma once

// The command table of nvctl, its parsing and help texts, and what every command shares: output in
// UTF-8, the engine settings taken from the environment, and the check of the data folder.

#include "engine/EngineSettings.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <stdexcept>

namespace nv::nvctl {

/// Exit codes of the tool.
enum ExitCode : int {
    ExitOk = 0,
    ExitFailure = 1, ///< the engine, the account-set store or the server refused or failed
    ExitUsage = 2,   ///< unknown command, unknown or missing option, bad option value
};

/// A mistake in the command line; the message says which, and the usage of the command follows it.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

/// A command that cannot do what it was asked (no password, passwords that differ, an unknown user);
/// the message says why, and the tool ends with ExitFailure.
class CommandFailure : public std::runtime_error {
public:
    explicit CommandFailure(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

/// One option of a command: "--name VALUE", or a flag when `valueName` is empty.
struct OptionSpec {
    QString name;
    QString valueName;
    QString description;
    bool required = false;
};

class ParsedCommand;

/// One command: its words ("account create"), a one-line summary, its options, an optional
/// positional argument (name and description) and the function that runs it.
struct CommandSpec {
    QString name;
    QString summary;
    QVector<OptionSpec> options;
    QString argumentName;
    QString argumentDescription;
    int (*run)(const ParsedCommand&) = nullptr;
    /// The options as the usage line shows them, when the generated form would mislead (options that
    /// stand for each other); empty: generated from `options`.
    QString synopsis;
};

/// The options and argument given to one command, checked against its spec.
class ParsedCommand {
public:
    /// Parses the arguments after the command's words. Throws UsageError for an unknown option, a
    /// missing value or required option, and a missing or extra argument.
    ParsedCommand(const CommandSpec& spec, const QStringList& arguments);

    const CommandSpec& spec() const { return *m_spec; }
    bool helpRequested() const { return m_help; }
    bool isSet(const QString& option) const { return m_values.contains(option); }
    QString value(const QString& option) const { return m_values.value(option); }
    /// The positional argument (empty when the command takes none).
    QString argument() const { return m_argument; }

private:
    const CommandSpec* m_spec;
    QHash<QString, QString> m_values;
    QString m_argument;
    bool m_help = false;
};

/// "Usage: nvctl account create --data DIR --code CODE --name NAME [--company NAME]".
QString usageLine(const CommandSpec& spec);
/// The usage line, the summary and a description of every option.
QString commandHelp(const CommandSpec& spec);
/// The tool's own help: every command with its summary. `only` limits it to the commands whose name
/// starts with that word (the help of a command family such as "account").
QString toolHelp(const QVector<CommandSpec>& commands, const QString& only = QString());

/// Writes text to standard output or standard error as UTF-8, whatever the locale says.
void writeOut(const QString& text);
void writeOutBytes(const QByteArray& bytes);
void writeErr(const QString& text);

/// The engine settings of the tool: the database password from NV_DB_PASSWORD when it is set,
/// otherwise the default.
EngineSettings engineSettingsFromEnvironment();

/// Throws EngineError when `dataDir` holds no system database, naming the command that creates one.
void requireDataFolder(const QString& dataDir);

} // namespace nv::nvctl
