/*
 * Holds a database location and opens it on the first call to connection(), keeping that
 * connection until close(). openAnother gives further connections to the same file. Every open
 * goes through openWithoutPaths, which replaces engine errors that name server paths. Free
 * functions build the connection strings of the system and account databases.
 */
#include "LazyConnection.h"

#include "ServerMessages.h"
#include "engine/ConnectionString.h"

#include <QFileInfo>

namespace nv {

namespace {

QString withoutTrailingSeparators(QString dir) {
    // Stops at one character, so "/" stays "/", while "data//" becomes "data".
    while (dir.size() > 1 && (dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\'))))
        dir.chop(1);
    return dir;
}

/// Opens the database; a failure tells the client what went wrong without the server's file paths.
std::unique_ptr<Connection> openWithoutPaths(const QString& connectionString,
                                             const EngineSettings& settings) {
    try {
        return openConnection(connectionString, settings);
    } catch (const EngineError& e) {
        const QString path = ConnectionString::parse(connectionString).localPath();
        // A missing file gets the generic account-set message instead of the engine's text.
        if (!QFileInfo(path).isFile())
            throw EngineError(msg::accountSetNotFound(), errc::accountSetNotFound);
        QString message = e.message();
        // Leaves only the file name, e.g. "/srv/data/A1/NvData.mdb" in the message becomes
        // "NvData.mdb".
        message.replace(path, QFileInfo(path).fileName());
        throw EngineError(message, e.code());
    }
}

} // namespace

void LazyConnection::setConnectionString(const QString& connectionString, bool readOnly) {
    // Returning early lets the same location be assigned again even while the connection is open.
    if (connectionString == m_connectionString && readOnly == m_readOnly)
        return;
    if (m_connection)
        throw EngineError(QStringLiteral("Operation is not allowed when the object is open."));
    m_connectionString = connectionString;
    m_readOnly = readOnly;
}

EngineSettings LazyConnection::openSettings() const {
    EngineSettings settings = m_settings;
    // The instance's flag can add read-only but never lift a read-only set in the engine settings.
    settings.readOnly = settings.readOnly || m_readOnly;
    return settings;
}

Connection& LazyConnection::connection() {
    if (!m_connection) {
        if (m_connectionString.isEmpty())
            throw EngineError(msg::noAccountSetChosen(), errc::noAccountSet);
        std::unique_ptr<Connection> opened = openWithoutPaths(m_connectionString, openSettings());
        // Runs before the connection is stored, so a throwing hook discards it and the next call
        // tries again.
        if (m_openHook)
            m_openHook(*opened);
        m_connection = std::move(opened);
    }
    return *m_connection;
}

std::unique_ptr<Connection> LazyConnection::openAnother() {
    // Opening the primary first fixes the location and surfaces open errors as connection() does.
    connection();
    return openWithoutPaths(m_connectionString, openSettings());
}

QString systemConnectionString(const QString& dataDir, const QString& password) {
    return ConnectionString::forFile(withoutTrailingSeparators(dataDir) + QStringLiteral("/NvSys.mdb"),
                                     password);
}

QString accountConnectionString(const QString& dataDir, const QString& code, const QString& password) {
    return ConnectionString::forFile(withoutTrailingSeparators(dataDir) + QLatin1Char('\\') + code +
                                         QStringLiteral("\\NvData.mdb"),
                                     password);
}

} // namespace nv
