#include "ConnectServer.h"

#include "client/data/SocketConnection.h"
#include "client/data/SystemInfo.h"
#include "client/session/SysConfig.h"
#include "widgets/MessageBox.h"
#include "wire/WireError.h"

#include <QFileInfo>

namespace nv {

bool ConnectServer(SocketConnection* connection, QWidget* parent) {
    if (!connection)
        return false;
    const QString path = sysConfigPath();
    if (!QFileInfo::exists(path))
        writeServerHost(path, GetComputerName());
    connection->setHost(readServerHost(path));
    connection->setPort(readServerPort(path));

    try {
        connection->close();
        connection->open();
    } catch (const wire::RemoteError& error) {
        if (!error.connectionLost()) {
            // The server answered but would not serve this connection (too many connections, an
            // object or protocol it does not know): the connection did not open.
            connection->close();
            showPlain(parent, QStringLiteral("连接服务器错误！"));
            return false;
        }
        showPlain(parent,
                  QStringLiteral("找不到服务器，请检查本软件包安装目录下面的SysConfig.ini配置文件！"));
        return false;
    }
    if (connection->connected())
        return true;
    connection->close();
    showPlain(parent, QStringLiteral("连接服务器错误！"));
    return false;
}

} // namespace nv
