#include "LazyConnection.h"

#include "ServerMessages.h"
#include "engine/ConnectionString.h"

namespace nv {

namespace {

QString withoutTrailingSeparators(QString dir) {
    while (dir.size() > 1 && (dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\'))))
        dir.chop(1);
    return dir;
}

} // namespace

void LazyConnection::setConnectionString(const QString& connectionString) {
    if (connectionString == m_connectionString)
        return;
    if (m_connection)
        throw EngineError(QStringLiteral("Operation is not allowed when the object is open."));
    m_connectionString = connectionString;
}

Connection& LazyConnection::connection() {
    if (!m_connection) {
        if (m_connectionString.isEmpty())
            throw EngineError(msg::noAccountSetChosen(), errc::noAccountSet);
        std::unique_ptr<Connection> opened = openConnection(m_connectionString, m_settings);
        if (m_openHook)
            m_openHook(*opened);
        m_connection = std::move(opened);
    }
    return *m_connection;
}

std::unique_ptr<Connection> LazyConnection::openAnother() {
    connection();
    return openConnection(m_connectionString, m_settings);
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
