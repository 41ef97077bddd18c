#pragma once

#include <QString>
#include <QStringList>

namespace nv {

/// Where the client finds its server: SysConfig.ini in the client's settings folder.
QString sysConfigPath();

/// The value of the first line whose part before the first "=" is `name` (compared without regard to
/// case, blanks around it ignored), blanks around the value removed. Section headers play no part:
/// the line counts wherever it stands. A null text when no line has the name.
QString firstLineValue(const QStringList& lines, const QString& name);

/// The server host that SysConfig.ini at `path` names (its first HostName line); empty when none.
QString readServerHost(const QString& path);

/// The server port that SysConfig.ini at `path` names (its first Port line); 211 when it has none or
/// names no valid port.
quint16 readServerPort(const QString& path);

/// Writes the host, trimmed, as key "hostname" of section "hostname"; every other line stays.
void writeServerHost(const QString& path, const QString& host);

/// Writes the port as key "Port" of section "hostname"; every other line stays.
void writeServerPort(const QString& path, quint16 port);

/// A server address as typed: "host", "host:port", "[v6 address]:port" or a bare IPv6 address.
struct ServerAddress {
    QString host;      ///< trimmed, without brackets
    quint16 port = 0;  ///< 0 when the text names no port
    bool valid = true; ///< false when a port is named but is not a number from 1 to 65535
};

/// Splits the text of the address field into host and port. A text with two or more colons and no
/// brackets is an IPv6 address without a port.
ServerAddress parseServerAddress(const QString& text);

/// The address as the address field shows it: the host alone for the default port, otherwise
/// "host:port" ("[host]:port" for an IPv6 address).
QString formatServerAddress(const QString& host, quint16 port);

} // namespace nv
