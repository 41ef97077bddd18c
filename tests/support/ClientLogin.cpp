/*
 * Opens a data-module connection to a loopback test server, asks ConnectAct for the account set
 * and throws on any nonzero reply, then logs in as SYS with an empty password.
 */
#include "ClientLogin.h"

#include "client/data/SocketConnection.h"

#include <stdexcept>

namespace nv::test {

void connectAsSys(SocketConnection& connection, quint16 port, const QString& account) {
    connection.setHost(QStringLiteral("127.0.0.1"));
    connection.setPort(port);
    connection.open();
    if (connection.call(QStringLiteral("ConnectAct"), {QString(), account, QString(), QString()}).toInt() !=
        0)
        throw std::runtime_error("ConnectAct refused the account set " + account.toStdString());
    connection.call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});
}

} // namespace nv::test
