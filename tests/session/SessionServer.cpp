/*
 * Runs a real server for the session tests. The constructor builds a temporary data folder holding
 * two account sets, then creates and starts the listener on its own thread through an anchor
 * object that lives there. The destructor deletes the listener on that same thread before stopping
 * the thread. Failures are stored in m_error rather than thrown, so callers check isValid first.
 * The seeding helpers open the account databases directly with the server's engine settings and
 * hash passwords with the same iteration count the server is given.
 */
#include "SessionServer.h"

#include "schema/AccountStore.h"
#include "schema/DataFolder.h"
#include "server/PasswordHash.h"
#include "server/UserLogin.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace nv::test {

namespace {

// Posts work to the anchor's thread and blocks until it has run, so the caller sees every member
// it set; calling it from the anchor's own thread would deadlock.
void runOn(QObject* anchor, const std::function<void()>& work) {
    QMetaObject::invokeMethod(anchor, work, Qt::BlockingQueuedConnection);
}

// Shared by the server settings and by the hashes that addUser and setPassword write directly.
constexpr int kIterations = 1000; // cheap hashes keep the tests quick

} // namespace

SessionServer::SessionServer(ListenerSettings settings) {
    // Without the temporary folder nothing is built: m_anchor stays null, so the destructor has
    // nothing to stop, and port() stays 0.
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    ServerSettings server;
    server.dataDir = dataDir();
    server.engine.busyTimeoutMs = 5000;
    server.failedLoginDelayMs = 0;
    server.passwordIterations = kIterations;
    m_context = std::make_unique<ServerContext>(server);
    try {
        // Folder setup and account-set creation run in the caller's thread before the thread
        // starts; an exception here leaves m_anchor null.
        initDataFolder(server.dataDir, server.engine);
        AccountStore store(server.dataDir, server.engine);
        store.create(
            {QString(), QStringLiteral("T1"), QStringLiteral("测试帐套"), QStringLiteral("测试单位")});
        store.create({QString(), QStringLiteral("T2"), QStringLiteral("第二帐套"), QString()});
    } catch (const std::exception& error) {
        m_error = QString::fromUtf8(error.what());
        return;
    }

    // The thread must be running before the blocking call below, or the queued work would never
    // run and the constructor would hang.
    m_thread.start();
    m_anchor = new QObject;
    m_anchor->moveToThread(&m_thread);
    // settings is captured by value in a mutable lambda so its copy can be changed; port 0 lets
    // the system choose a free port, which serverPort reads back after start.
    runOn(m_anchor, [this, settings]() mutable {
        settings.address = QHostAddress::LocalHost;
        settings.port = 0;
        // Created on the server thread so the listener belongs to that thread's event loop; if
        // start throws, it stays in m_listener until the destructor deletes it.
        m_listener = new Listener(*m_context, settings);
        try {
            m_listener->start();
            m_port = m_listener->serverPort();
        } catch (const std::exception& error) {
            m_error = QString::fromUtf8(error.what());
        }
    });
}

SessionServer::~SessionServer() {
    if (!m_anchor)
        return;
    // The listener is deleted on its own thread while that thread still runs; only then is the
    // thread quit and joined, and the anchor deleted after it.
    runOn(m_anchor, [this] {
        delete m_listener;
        m_listener = nullptr;
    });
    m_thread.quit();
    m_thread.wait();
    delete m_anchor;
}

QString SessionServer::dataDir() const {
    return m_dir.filePath(QStringLiteral("data"));
}

// For code T1 this opens <dataDir>/T1/NvData.mdb beside the running server, with the server's
// engine settings.
std::unique_ptr<Connection> SessionServer::openAccount(const QString& code) const {
    return openDatabase(QDir(dataDir()).filePath(code + QStringLiteral("/NvData.mdb")),
                        m_context->settings.engine);
}

void SessionServer::addUser(const QString& account, int id, const QString& code, const QString& name,
                            const QString& group, const QString& password) const {
    auto db = openAccount(account);
    // The user row is inserted with native SQL, and the password hash is stored separately
    // afterwards under the same id.
    auto insert = db->prepareNative(
        QStringLiteral("insert into AppUser (ID, uCode, uName, gName) values (?, ?, ?, ?)"));
    insert->bind(1, id);
    insert->bind(2, code);
    insert->bind(3, name);
    insert->bind(4, group);
    insert->step();
    storePasswordHash(*db, id, PasswordHash::make(password, kIterations));
}

void SessionServer::setPassword(const QString& account, const QString& code, const QString& password) const {
    auto db = openAccount(account);
    const std::optional<UserRecord> user = findUser(*db, code);
    // An unknown user code throws rather than silently doing nothing.
    if (!user)
        throw std::runtime_error("no such user");
    storePasswordHash(*db, user->id, PasswordHash::make(password, kIterations));
}

bool SessionServer::passwordIs(const QString& account, const QString& code, const QString& password) const {
    auto db = openAccount(account);
    const std::optional<UserRecord> user = findUser(*db, code);
    // False both for an unknown user and for a wrong password.
    return user && PasswordHash::verify(user->passwordHash, password);
}

QMap<QString, QString> SessionServer::accounts() const {
    QMap<QString, QString> result;
    // Reads Act_NVSys from NvSys.mdb; QMap keeps its keys sorted, so keys() comes back in code
    // order.
    auto db = openDatabase(QDir(dataDir()).filePath(QStringLiteral("NvSys.mdb")), m_context->settings.engine);
    auto rows = db->prepareNative(QStringLiteral("select AccountNo, AccountName from Act_NVSys"));
    while (rows->step())
        result.insert(rows->value(0).toString(), rows->value(1).toString());
    return result;
}

ClientHome::ClientHome() : m_previous(qgetenv("NV_CLIENT_HOME")) {
    qputenv("NV_CLIENT_HOME", m_dir.path().toLocal8Bit());
}

ClientHome::~ClientHome() {
    if (m_previous.isEmpty())
        qunsetenv("NV_CLIENT_HOME");
    else
        qputenv("NV_CLIENT_HOME", m_previous);
}

void ClientHome::writeSysConfig(const QStringList& lines) const {
    QFile file(filePath(QStringLiteral("SysConfig.ini")));
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write SysConfig.ini");
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

// Uses the port the server chose, so the file names port 0 if the listener never started.
void ClientHome::pointAt(const SessionServer& server) const {
    writeSysConfig({QStringLiteral("[hostname]"), QStringLiteral("hostname=127.0.0.1"),
                    QStringLiteral("Port=%1").arg(server.port())});
}

void ClientHome::markNotFirstRun() const {
    QDir(path()).mkpath(QStringLiteral("System"));
}

} // namespace nv::test
