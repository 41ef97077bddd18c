/*
 * Runs the server's Listener inside the test process on a thread of its own, bound to localhost on
 * a port the system picks, and hands tests client connections to it. Every touch of the listener
 * goes through onServerThread, which blocks until the work has run on that thread through an
 * anchor object living there. A start failure is kept in m_error instead of being thrown.
 * databaseFingerprint hashes the names and rows of every table of every database file, so two
 * fingerprints differ when any stored value changed.
 */
#include "NetServer.h"

#include <QCryptographicHash>
#include <QDirIterator>

namespace nv::test {

NetServer::NetServer(ServerFixture& fixture, ListenerSettings settings) {
    settings.address = QHostAddress::LocalHost;
    settings.port = 0;
    m_thread.setObjectName(QStringLiteral("NetServer"));
    m_thread.start();
    // Has no parent and is moved to the server thread, so invokeMethod on it runs work there; the
    // destructor deletes it on that thread too.
    m_anchor = new QObject;
    m_anchor->moveToThread(&m_thread);
    // Capturing by reference is sound here because the blocking call returns only after the lambda
    // has run.
    onServerThread([&] {
        m_listener = new Listener(fixture.context(), settings);
        try {
            m_listener->start();
            // With port 0 the listener binds a free port; serverPort reads the one actually taken,
            // which connect() then uses.
            m_port = m_listener->serverPort();
        } catch (const std::exception& error) {
            m_error = QString::fromStdString(error.what());
        }
    });
}

NetServer::~NetServer() {
    // The listener is deleted on the thread it was created on, and only then is the thread stopped
    // and joined.
    onServerThread([&] {
        delete m_listener;
        m_listener = nullptr;
        delete m_anchor;
    });
    m_thread.quit();
    m_thread.wait();
}

void NetServer::onServerThread(const std::function<void()>& work) {
    // Waits for the work to finish; calling it from the server thread itself would deadlock under
    // a blocking queued connection.
    QMetaObject::invokeMethod(m_anchor, work, Qt::BlockingQueuedConnection);
}

void NetServer::stop() {
    onServerThread([&] { m_listener->stop(); });
}

std::unique_ptr<wire::RemoteConnection> NetServer::connect() const {
    auto connection = std::make_unique<wire::RemoteConnection>();
    connection->setTimeout(20000);
    connection->connectTo(QStringLiteral("127.0.0.1"), m_port, QLatin1String(wire::kMainObjectName),
                          QLatin1String(wire::kMainObjectGuid), 20000);
    return connection;
}

std::unique_ptr<wire::RemoteConnection> NetServer::loginAsSys(const QString& account) const {
    auto connection = connect();
    if (connection->call(QStringLiteral("ConnectAct"), {QString(), account, QString(), QString()}).toInt() !=
        0)
        throw EngineError(QStringLiteral("ConnectAct refused %1").arg(account));
    // Sends the empty password, so this works only for account sets whose SYS still has it.
    connection->call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});
    return connection;
}

std::unique_ptr<wire::RemoteConnection> NetServer::connectReport(const wire::RemoteConnection& main) const {
    auto connection = std::make_unique<wire::RemoteConnection>();
    connection->setTimeout(20000);
    connection->connectTo(QStringLiteral("127.0.0.1"), m_port, QLatin1String(wire::kReportObjectName),
                          QLatin1String(wire::kReportObjectGuid), 20000, main.session());
    return connection;
}

wire::OpenRequest netOpen(const QString& provider, const QString& sql, int packetRows) {
    wire::OpenRequest request;
    request.provider = provider;
    request.sql = sql;
    request.packetRows = packetRows;
    return request;
}

QByteArray databaseFingerprint(ServerFixture& fixture) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QStringList files;
    QDirIterator it(fixture.dataDir(), {QStringLiteral("*.mdb")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    // Sorting makes the hash independent of the order the directory iterator yields files in.
    files.sort();
    for (const QString& file : std::as_const(files)) {
        hash.addData(file.toUtf8());
        auto db = openDatabase(file, fixture.context().settings.engine);
        QStringList tables;
        QStringList withoutRowid; // the full-text index keeps some of its tables without rowid
        auto list = db->prepareNative(
            QStringLiteral("select name, sql from sqlite_master where type = 'table' order by name"));
        while (list->step()) {
            tables.append(list->value(0).toString());
            if (list->value(1).toString().contains(QLatin1String("WITHOUT ROWID"), Qt::CaseInsensitive))
                withoutRowid.append(list->value(0).toString());
        }
        for (const QString& table : std::as_const(tables)) {
            hash.addData(table.toUtf8());
            // Tables without rowid are ordered by their first column, all others by rowid, so each
            // table's rows feed the hash in a stable order.
            const QString order = withoutRowid.contains(table) ? QStringLiteral("1") : QStringLiteral("rowid");
            auto rows = db->prepareNative(QStringLiteral("select * from \"%1\" order by %2").arg(table, order));
            while (rows->step())
                for (int i = 0; i < rows->columnCount(); ++i)
                    hash.addData((rows->value(i).toString() + QLatin1Char('|')).toUtf8());
        }
    }
    return hash.result();
}

} // namespace nv::test
