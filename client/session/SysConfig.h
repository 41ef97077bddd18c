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

} // namespace nv
