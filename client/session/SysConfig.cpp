#include "SysConfig.h"

#include "ClientFolder.h"
#include "IniFile.h"
#include "client/data/SocketConnection.h"

namespace nv {

QString sysConfigPath() {
    return clientHomePath(QStringLiteral("SysConfig.ini"));
}

QString firstLineValue(const QStringList& lines, const QString& name) {
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        if (line.left(equals).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1).trimmed();
    }
    return QString();
}

QString readServerHost(const QString& path) {
    return firstLineValue(readTextLines(path), QStringLiteral("HostName"));
}

quint16 readServerPort(const QString& path) {
    const QString text = firstLineValue(readTextLines(path), QStringLiteral("Port"));
    bool ok = false;
    const uint port = text.toUInt(&ok);
    return ok && port > 0 && port <= 65535 ? quint16(port) : kDefaultServerPort;
}

void writeServerHost(const QString& path, const QString& host) {
    writeIniValue(path, QStringLiteral("hostname"), QStringLiteral("hostname"), host.trimmed());
}

} // namespace nv
