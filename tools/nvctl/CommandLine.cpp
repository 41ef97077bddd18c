/*
 * Parses a command line against a CommandSpec, builds the usage and help texts from the same
 * specs, and gives every command shared helpers: UTF-8 output, engine settings from the
 * environment and the data-folder check. ParsedCommand walks the arguments once. It stores option
 * values by name and at most one positional argument, then checks the required options and the
 * argument, reporting each mistake as a UsageError. usageLine feeds commandHelp, and both read the
 * same OptionSpec fields the parser reads, so help and parsing share one option list.
 */
#include "CommandLine.h"

#include "engine/EngineError.h"
#include "schema/ArchiveSchema.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace nv::nvctl {

namespace {

// Linear search by exact, case-sensitive name; nullptr lets the caller report the option as
// unknown.
const OptionSpec* findOption(const CommandSpec& spec, const QString& name) {
    for (const OptionSpec& option : spec.options) {
        if (option.name == name)
            return &option;
    }
    return nullptr;
}

// Flags show no value name, and optional options are bracketed, so the company option of account
// create reads "[--company NAME]".
QString optionUsage(const OptionSpec& option) {
    QString text = QStringLiteral("--") + option.name;
    if (!option.valueName.isEmpty())
        text += QLatin1Char(' ') + option.valueName;
    return option.required ? text : QLatin1Char('[') + text + QLatin1Char(']');
}

void writeTo(std::FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

} // namespace

// Throws UsageError for any mistake, so a ParsedCommand that exists has every required option and,
// when the spec names one, its argument.
ParsedCommand::ParsedCommand(const CommandSpec& spec, const QStringList& arguments) : m_spec(&spec) {
    bool argumentSeen = false;
    bool onlyArguments = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments.at(i);
        // This is tested before "--" is handled, so after "--" the words "--help" and "-h" become
        // the positional argument instead.
        if (!onlyArguments && (word == QLatin1String("--help") || word == QLatin1String("-h"))) {
            m_help = true;
            return; // the help is shown whatever else the line holds
        }
        if (!onlyArguments && word == QLatin1String("--")) {
            onlyArguments = true;
            continue;
        }
        if (!onlyArguments && word.startsWith(QLatin1String("--"))) {
            // The name is the text between "--" and "=": for "--code=A1" equals is 6 and mid(2, 4)
            // gives "code"; with no '=', mid(2, -1) takes the rest of the word.
            const qsizetype equals = word.indexOf(QLatin1Char('='));
            const QString name = word.mid(2, equals < 0 ? -1 : equals - 2);
            const OptionSpec* option = findOption(spec, name);
            if (!option)
                throw UsageError(QStringLiteral("unknown option '--%1'").arg(name));
            // A flag is stored with an empty value, so isSet reports it while value() stays empty.
            if (option->valueName.isEmpty()) {
                if (equals >= 0)
                    throw UsageError(QStringLiteral("option '--%1' takes no value").arg(name));
                m_values.insert(name, QString());
            } else if (equals >= 0) {
                m_values.insert(name, word.mid(equals + 1));
            } else if (i + 1 < arguments.size()) {
                m_values.insert(name, arguments.at(++i));
            } else {
                throw UsageError(
                    QStringLiteral("option '--%1' needs a value (%2)").arg(name, option->valueName));
            }
            continue;
        }
        // A lone "-" is not refused here and can become the positional argument; "-x" is refused.
        if (!onlyArguments && word.startsWith(QLatin1Char('-')) && word.size() > 1)
            throw UsageError(QStringLiteral("unknown option '%1'").arg(word));
        if (spec.argumentName.isEmpty())
            throw UsageError(QStringLiteral("unexpected argument '%1'").arg(word));
        // A second positional word is refused, not joined, so text with spaces must arrive as one
        // quoted word.
        if (argumentSeen)
            throw UsageError(QStringLiteral("only one %1 is taken; put it in quotes").arg(spec.argumentName));
        m_argument = word;
        argumentSeen = true;
    }
    // Required options are checked only after the whole line is read, so options may come in any
    // order; a help request returns earlier and skips these checks.
    for (const OptionSpec& option : spec.options) {
        if (option.required && !m_values.contains(option.name))
            throw UsageError(QStringLiteral("missing option '--%1'").arg(option.name));
    }
    if (!spec.argumentName.isEmpty() && !argumentSeen)
        throw UsageError(QStringLiteral("missing %1").arg(spec.argumentName));
}

// A non-empty synopsis replaces the whole generated option list; the positional argument is still
// appended in quotes.
QString usageLine(const CommandSpec& spec) {
    QStringList parts{QStringLiteral("Usage: nvctl"), spec.name};
    if (!spec.synopsis.isEmpty()) {
        parts.append(spec.synopsis);
    } else {
        for (const OptionSpec& option : spec.options)
            parts.append(optionUsage(option));
    }
    if (!spec.argumentName.isEmpty())
        parts.append(QLatin1Char('"') + spec.argumentName + QLatin1Char('"'));
    return parts.join(QLatin1Char(' '));
}

QString commandHelp(const CommandSpec& spec) {
    QString text = usageLine(spec) + QStringLiteral("\n\n") + spec.summary + QStringLiteral("\n\nOptions:\n");
    QVector<QPair<QString, QString>> rows;
    for (const OptionSpec& option : spec.options) {
        QString left = QStringLiteral("--") + option.name;
        if (!option.valueName.isEmpty())
            left += QLatin1Char(' ') + option.valueName;
        rows.append({left, option.description});
    }
    rows.append({QStringLiteral("--help"), QStringLiteral("Show this help.")});
    if (!spec.argumentName.isEmpty())
        rows.append({spec.argumentName, spec.argumentDescription});
    // Each left column is padded to the longest one plus two: for "--data DIR" (10) and "--help"
    // (6), width is 10 and "--help" is padded to 12, so the descriptions line up.
    qsizetype width = 0;
    for (const auto& row : rows)
        width = qMax(width, row.first.size());
    for (const auto& row : rows)
        text += QStringLiteral("  ") + row.first.leftJustified(width + 2) + row.second + QLatin1Char('\n');
    return text;
}

QString toolHelp(const QVector<CommandSpec>& commands, const QString& only) {
    QString text = only.isEmpty()
                       ? QStringLiteral("Usage: nvctl COMMAND [options]\n\n"
                                        "Administration of a Norvik data folder.\n\nCommands:\n")
                       : QStringLiteral("Usage: nvctl %1 COMMAND [options]\n\nCommands:\n").arg(only);
    // The width is taken over all commands, including those filtered out below, so a family
    // listing aligns the same way as the full one.
    qsizetype width = 0;
    for (const CommandSpec& command : commands)
        width = qMax(width, command.name.size());
    for (const CommandSpec& command : commands) {
        // The family word must be followed by a space, so "account" matches "account list" but not
        // a command named "account" or "accounts".
        if (!only.isEmpty() && !command.name.startsWith(only + QLatin1Char(' ')))
            continue;
        text += QStringLiteral("  ") + command.name.leftJustified(width + 2) + command.summary +
                QLatin1Char('\n');
    }
    text += QStringLiteral("\nRun 'nvctl COMMAND --help' for the options of a command.\n"
                           "The database password is taken from NV_DB_PASSWORD when it is set.\n");
    return text;
}

void writeOut(const QString& text) {
    writeTo(stdout, text.toUtf8());
}

void writeOutBytes(const QByteArray& bytes) {
    writeTo(stdout, bytes);
}

// Standard output is flushed first, so that when both streams go to one terminal or file the error
// appears after everything printed before it.
void writeErr(const QString& text) {
    std::fflush(stdout);
    writeTo(stderr, text.toUtf8());
    std::fflush(stderr);
}

EngineSettings engineSettingsFromEnvironment() {
    EngineSettings settings;
    // A variable that is set but empty still replaces the default with an empty password.
    if (qEnvironmentVariableIsSet("NV_DB_PASSWORD"))
        settings.databasePassword = qEnvironmentVariable("NV_DB_PASSWORD");
    return settings;
}

void requireDataFolder(const QString& dataDir) {
    // Only checks that the system database exists as a regular file; it is not opened here.
    if (!QFileInfo(QDir(dataDir).filePath(systemDatabaseFileName())).isFile())
        throw EngineError(QStringLiteral("'%1' is not a data folder (it holds no %2); create it with "
                                         "'nvctl init --data %1'.")
                              .arg(dataDir, systemDatabaseFileName()));
}

} // namespace nv::nvctl
