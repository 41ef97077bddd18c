/*
 * Holds a server's address and object identity, and opens or closes the wrapped remote connection
 * with them.
 */
#include "SocketConnection.h"

namespace nv {

SocketConnection::SocketConnection(QString serverName, QString serverGuid, QString host, quint16 port)
    : m_serverName(std::move(serverName)), m_serverGuid(std::move(serverGuid)), m_host(std::move(host)),
      m_port(port) {}

void SocketConnection::open(const QString& mainSession) {
    // Passes the connection's own current timeout back in.
    m_remote.connectTo(m_host, m_port, m_serverName, m_serverGuid, m_remote.timeout(), mainSession);
}

void SocketConnection::close() {
    m_remote.disconnect();
}

} // namespace nv
