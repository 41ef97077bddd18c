#pragma once

// Logging a client's data-module connection in to a test server.

#include <QString>
#include <QtGlobal>

namespace nv {
class SocketConnection;
}

namespace nv::test {

/// Points `connection` at the server on loopback `port`, opens it, chooses the account set and logs
/// in as SYS (empty password). Throws std::runtime_error when the account set is refused,
/// wire::RemoteError when the server cannot be reached.
void connectAsSys(SocketConnection& connection, quint16 port, const QString& account);

} // namespace nv::test
