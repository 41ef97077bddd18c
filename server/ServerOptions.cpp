/*
 * Turns the server's command line into ServerOptions, and decides whether a window is wanted
 * before any application object exists. parseServerOptions registers every option and lets
 * QCommandLineParser handle help, version and unknown options. It then reads each value in turn
 * over a default-constructed ServerOptions, so an absent option keeps the struct's default. Every
 * bad value ends in a UsageError whose message names the option.
 */
#include "ServerOptions.h"

#include "core/InstallLayout.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <climits>

namespace nv {

namespace {

/// An integer option's value within [minimum, maximum], or the default when the option is absent.
qint64 integerOption(const QCommandLineParser& parser, const QString& name, qint64 fallback, qint64 minimum,
                     qint64 maximum) {
    // When the option is absent, the fallback is returned unchecked, so a default outside
    // [minimum, maximum] still passes.
    if (!parser.isSet(name))
        return fallback;
    bool ok = false;
    const qint64 value = parser.value(name).toLongLong(&ok);
    // Text that is not a whole number, such as '' or '2.5', leaves ok false; --port 70000 parses
    // but exceeds 65535 and is refused with the range in the message.
    if (!ok || value < minimum || value > maximum)
        throw UsageError(QStringLiteral("--%1 needs a whole number from %2 to %3, not '%4'")
                             .arg(name)
                             .arg(minimum)
                             .arg(maximum)
                             .arg(parser.value(name))
                             .toStdString());
    return value;
}

} // namespace

bool wantsHostWindow(const QStringList& arguments) {
    // mid(1) skips the program name; each argument must equal one of these spellings exactly.
    for (const QString& argument : arguments.mid(1))
        if (argument == QLatin1String("--headless") || argument == QLatin1String("--help") ||
            argument == QLatin1String("-h") || argument == QLatin1String("--version") ||
            argument == QLatin1String("-v"))
            return false;
    // Only whether either variable is set is checked, not its value.
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

ServerOptions parseServerOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Norvik进销存服务器: the application server of the Norvik archive system. It keeps the data "
        "folder (the system database, the template and one folder per account set) and serves NvClient "
        "and nvctl over TCP. With a desktop session it shows a notification-area icon; without one, or "
        "with --headless, it prints its statement log to standard output. SIGTERM or SIGINT stops it."));
    parser.addHelpOption();
    parser.addVersionOption();
    // A default-constructed ServerOptions supplies the defaults quoted in the help texts, so they
    // match what parsing falls back to.
    const ServerOptions defaults;
    parser.addOptions({
        {QStringLiteral("data"),
         QStringLiteral("The data folder (default: 'data' beside the program; var/lib/norvik under the "
                        "install prefix for an installed server). Created with the system "
                        "database and the template when missing."),
         QStringLiteral("DIR")},
        {QStringLiteral("port"),
         QStringLiteral("TCP port to listen on (default 211; ports below 1024 need the capability "
                        "CAP_NET_BIND_SERVICE; 0 picks a free port)."),
         QStringLiteral("N")},
        {QStringLiteral("bind"), QStringLiteral("Address to listen on (default: all addresses)."),
         QStringLiteral("ADDR")},
        {QStringLiteral("db-password"),
         QStringLiteral("The password every database file carries (default: the system's own; also "
                        "taken from NV_DB_PASSWORD)."),
         QStringLiteral("P")},
        {QStringLiteral("headless"), QStringLiteral("No window and no icon, even with a desktop session.")},
        {QStringLiteral("max-connections"),
         QStringLiteral("Most client connections served at once (default %1).")
             .arg(defaults.listener.maxConnections),
         QStringLiteral("N")},
        {QStringLiteral("idle-timeout"),
         QStringLiteral("Close a connection silent this long (default %1; 0: never).")
             .arg(defaults.listener.idleTimeoutMs / 1000),
         QStringLiteral("SECONDS")},
        {QStringLiteral("prelogin-frame-size"),
         QStringLiteral("Largest request before login, in bytes (default %1).")
             .arg(defaults.listener.preLoginFrameSize),
         QStringLiteral("BYTES")},
        {QStringLiteral("hello-timeout-ms"),
         QStringLiteral("Close a connection whose first request is not complete this soon (default %1).")
             .arg(defaults.listener.helloTimeoutMs),
         QStringLiteral("MS")},
        {QStringLiteral("login-delay-ms"),
         QStringLiteral("Pause after a failed login, growing with each further failure (default %1).")
             .arg(defaults.server.failedLoginDelayMs),
         QStringLiteral("MS")},
    });
    parser.process(arguments); // ends the program for --help, --version and unknown options

    ServerOptions options;
    // The server takes no positional arguments; only the first extra one is named in the error.
    if (!parser.positionalArguments().isEmpty())
        throw UsageError(QStringLiteral("unexpected argument '%1'")
                             .arg(parser.positionalArguments().constFirst())
                             .toStdString());

    const QString data =
        parser.isSet(QStringLiteral("data")) ? parser.value(QStringLiteral("data")) : defaultDataDir();
    // An empty folder text is refused here rather than resolved to the working folder.
    if (data.isEmpty())
        throw UsageError("--data needs a folder");
    // A relative folder is resolved against the working folder and cleaned, e.g. 'x/../data'
    // becomes '<working folder>/data'.
    options.server.dataDir = QDir::cleanPath(QDir(data).absolutePath());

    // The command line wins over NV_DB_PASSWORD; with neither, the engine settings keep their own
    // default password.
    if (parser.isSet(QStringLiteral("db-password")))
        options.server.engine.databasePassword = parser.value(QStringLiteral("db-password"));
    else if (qEnvironmentVariableIsSet("NV_DB_PASSWORD"))
        options.server.engine.databasePassword = qEnvironmentVariable("NV_DB_PASSWORD");

    options.server.failedLoginDelayMs = int(
        integerOption(parser, QStringLiteral("login-delay-ms"), options.server.failedLoginDelayMs, 0, 60000));
    // The cap is raised to at least the first pause, e.g. --login-delay-ms 20000 lifts the default
    // cap of 10000 to 20000.
    options.server.maxFailedLoginDelayMs =
        qMax(options.server.maxFailedLoginDelayMs, options.server.failedLoginDelayMs);

    // The port default is the literal 211 here, not a value taken from ListenerSettings.
    options.listener.port = quint16(integerOption(parser, QStringLiteral("port"), 211, 0, 65535));
    if (parser.isSet(QStringLiteral("bind"))) {
        // QHostAddress only parses an IP text; a host name such as 'localhost' gives a null
        // address and is refused.
        const QHostAddress address(parser.value(QStringLiteral("bind")));
        if (address.isNull())
            throw UsageError(QStringLiteral("--bind needs an IP address, not '%1'")
                                 .arg(parser.value(QStringLiteral("bind")))
                                 .toStdString());
        options.listener.address = address;
    }
    options.listener.maxConnections = int(
        integerOption(parser, QStringLiteral("max-connections"), options.listener.maxConnections, 1, 100000));
    // The option is in seconds: the default milliseconds are divided by 1000 for the fallback and
    // the result is multiplied back, e.g. 30 gives 30000; the maximum INT_MAX / 1000 keeps the
    // product within int.
    options.listener.idleTimeoutMs =
        int(integerOption(parser, QStringLiteral("idle-timeout"), options.listener.idleTimeoutMs / 1000, 0,
                          INT_MAX / 1000) *
            1000);
    options.listener.preLoginFrameSize = integerOption(parser, QStringLiteral("prelogin-frame-size"),
                                                       options.listener.preLoginFrameSize, 64, INT_MAX);
    // At least 1 ms, so 0 is refused here, unlike the idle timeout where 0 means never.
    options.listener.helloTimeoutMs = int(integerOption(parser, QStringLiteral("hello-timeout-ms"),
                                                        options.listener.helloTimeoutMs, 1, INT_MAX));
    options.headless = parser.isSet(QStringLiteral("headless"));
    return options;
}

} // namespace nv
