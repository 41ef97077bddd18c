#pragma once

// The way into a running NvServer for nvctl: the address given on the command line, the connection to
// the main object, the choice of the account set and the login.

#include <QString>
#include <memory>

namespace nv::wire {
class RemoteConnection;
}

namespace nv::nvctl {

/// Where a server listens.
struct ServerAddress {
    QString host;
    quint16 port = 211; ///< the server's default port
};

/// Reads "HOST:PORT", "HOST" (port 211) or "[IPv6 address]:PORT" (a bare IPv6 address takes port 211).
/// Throws UsageError for an empty host or a port that is not a number from 1 to 65535.
ServerAddress parseServerAddress(const QString& text);

/// A connection to the server's main object, with the account set `account` chosen (ConnectAct) and
/// logged in as `user`. Throws wire::RemoteError with the server's own text when the server cannot be
/// reached or refuses the login ("无效的密码, 请重新输入!"), and CommandFailure when it refuses the
/// account-set code.
std::unique_ptr<wire::RemoteConnection> loginToServer(const ServerAddress& address, const QString& account,
                                                      const QString& user, const QString& password);

} // namespace nv::nvctl
