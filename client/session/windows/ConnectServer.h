#pragma once

class QWidget;

namespace nv {

class SocketConnection;

/// Connects `connection` to the server that SysConfig.ini names (host and port; when the file is
/// missing it is written first with this computer's name as host). True when the connection is open.
/// When the server refuses the connection, shows "连接服务器错误！"; when it cannot be reached (unknown
/// host, nothing listening), shows "找不到服务器，请检查本软件包安装目录下面的SysConfig.ini配置文件！";
/// both in a plain message box, returning false. Without a connection returns false. Failures to
/// read or write SysConfig.ini or the computer name pass to the caller as ClientError.
bool ConnectServer(SocketConnection* connection, QWidget* parent = nullptr);

} // namespace nv
