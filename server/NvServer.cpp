// NvServer: the application server. Takes the data folder's single-instance lock (ending an older
// server), makes sure the folder holds its databases, listens, and serves until SIGTERM/SIGINT or,
// with a desktop session, until "关闭服务器" in the notification-area icon's menu.

#include "ServerOptions.h"
#include "SingleInstance.h"
#include "engine/EngineError.h"
#include "host/Mains.h"
#include "host/TerminationSignals.h"
#include "schema/DataFolder.h"
#include "server/ServerContext.h"
#include "server/net/Listener.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QSystemTrayIcon>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>

using namespace nv;

namespace {

const char* const kTitle = "Norvik进销存服务器";

void printError(const QString& message) {
    const QByteArray text = "NvServer: " + message.toUtf8() + '\n';
    fputs(text.constData(), stderr);
    fflush(stderr);
}

QString endpointText(const QHostAddress& address, quint16 port) {
    if (address == QHostAddress::Any)
        return QStringLiteral("0.0.0.0:%1").arg(port);
    if (address.protocol() == QAbstractSocket::IPv6Protocol)
        return QStringLiteral("[%1]:%2").arg(address.toString()).arg(port);
    return QStringLiteral("%1:%2").arg(address.toString()).arg(port);
}

/// Without a desktop session the log goes to standard output, one entry as it is added. Entries come
/// from the session threads; the stream lock keeps each entry whole.
void printLogToStandardOutput(StatementLog& log) {
    log.setListener([](const QString& entry) {
        const QByteArray text = entry.toUtf8() + '\n';
        flockfile(stdout);
        fwrite(text.constData(), 1, size_t(text.size()), stdout);
        fflush(stdout);
        funlockfile(stdout);
    });
}

/// With a desktop session the log shows in the hidden window's Memo1. The listener runs on session
/// threads: it only asks the window's thread to show the log again, at most once until it has done so.
void showLogInWindow(StatementLog& log, TfrmMains& window) {
    auto pending = std::make_shared<std::atomic<bool>>(false);
    log.setListener([&log, &window, pending](const QString&) {
        if (pending->exchange(true))
            return;
        QMetaObject::invokeMethod(
            &window,
            [&log, &window, pending] {
                pending->store(false); // before reading: a later entry asks again
                window.showLogText(log.text());
            },
            Qt::QueuedConnection);
    });
    QObject::connect(&window, &TfrmMains::clearLogRequested, &window, [&log] { log.clear(); });
}

int serve(const ServerOptions& options, bool withWindow) {
    const QString dataDir = options.server.dataDir;
    if (!QDir().mkpath(dataDir)) {
        printError(QStringLiteral("cannot create the data folder %1").arg(dataDir));
        return 1;
    }
    std::optional<SingleInstance> instance;
    try {
        instance.emplace(dataDir);
    } catch (const std::exception& error) {
        printError(QString::fromStdString(error.what()));
        return 1;
    }
    if (instance->endedProcess() != 0)
        printError(QStringLiteral("ended the older server (process %1) of %2")
                       .arg(instance->endedProcess())
                       .arg(dataDir));
    try {
        initDataFolder(dataDir, options.server.engine);
    } catch (const EngineError& error) {
        printError(QStringLiteral("cannot prepare the data folder %1: %2").arg(dataDir, error.message()));
        return 1;
    }

    ServerContext context(options.server);
    Listener listener(context, options.listener);
    try {
        listener.start();
    } catch (const std::exception& error) {
        printError(QString::fromStdString(error.what()));
        return 1;
    }

    std::unique_ptr<TfrmMains> window;
    if (withWindow) {
        QApplication::setQuitOnLastWindowClosed(false); // the window is hidden; its close ends the server
        window = std::make_unique<TfrmMains>([&listener] { return listener.activeSessions(); });
        window->setWindowState(Qt::WindowMinimized); // created hidden; never shown by the program itself
        showLogInWindow(context.log, *window);
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            printError(QStringLiteral("no notification area is available: the server runs without its "
                                      "icon; stop it with SIGTERM"));
    } else {
        printLogToStandardOutput(context.log);
    }

    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, qApp, [] { QCoreApplication::quit(); });

    const QByteArray ready = QStringLiteral("NvServer listening on %1, data %2\n")
                                 .arg(endpointText(options.listener.address, listener.serverPort()), dataDir)
                                 .toUtf8();
    fputs(ready.constData(), stdout);
    fflush(stdout);

    QCoreApplication::exec();

    listener.stop(); // every session ends its connection and its thread is joined
    context.log.setListener({});
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    // An explicit zone spares the C library a look at /etc/localtime for every date it converts.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    tzset();

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // Only a desktop session may have a QApplication: without a display it would abort.
    const bool withWindow = wantsHostWindow(arguments);
    std::unique_ptr<QCoreApplication> app;
    if (withWindow)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("NvServer"));
    QCoreApplication::setApplicationVersion(QStringLiteral(NV_VERSION));
    if (withWindow)
        QGuiApplication::setApplicationDisplayName(QString::fromUtf8(kTitle));

    ServerOptions options;
    try {
        options = parseServerOptions(QCoreApplication::arguments());
    } catch (const UsageError& error) {
        printError(QString::fromStdString(error.what()) + QStringLiteral(" (see --help)"));
        return 2;
    }
    return serve(options, withWindow && !options.headless);
}
