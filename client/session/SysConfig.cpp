/*
 * Reads and writes the server host and port in SysConfig.ini and converts between the address
 * field's text and a host and port. Reading takes the first HostName or Port line anywhere in the
 * file. Writing puts hostname and Port into section hostname through writeIniValue, so a read sees
 * the written value only when no earlier line names that key.
 */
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
        // Lines without "=" (section headers, blank lines) are skipped.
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
    // Zero, out-of-range or non-numeric text falls back to kDefaultServerPort; for example "70000"
    // gives the default.
    return ok && port > 0 && port <= 65535 ? quint16(port) : kDefaultServerPort;
}

void writeServerHost(const QString& path, const QString& host) {
    // Section and key are both "hostname"; readServerHost still finds it, since names compare
    // without regard to case.
    writeIniValue(path, QStringLiteral("hostname"), QStringLiteral("hostname"), host.trimmed());
}

void writeServerPort(const QString& path, quint16 port) {
    writeIniValue(path, QStringLiteral("hostname"), QStringLiteral("Port"), QString::number(port));
}

namespace {

/// The port named by `text` (digits only), or 0 when it names none from 1 to 65535.
quint16 portNumber(const QString& text) {
    // Only digits count, so a sign or an inner blank gives 0; empty text fails toUInt and also
    // gives 0.
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    bool ok = false;
    const uint port = text.toUInt(&ok);
    return ok && port <= 65535 ? quint16(port) : 0;
}

ServerAddress withPort(const QString& host, const QString& portText) {
    ServerAddress address{host.trimmed(), portNumber(portText.trimmed()), true};
    // A named port of 0 or above 65535 leaves the address invalid; for example "host:abc" gives
    // port 0 and valid false.
    address.valid = address.port != 0;
    return address;
}

} // namespace

ServerAddress parseServerAddress(const QString& text) {
    const QString address = text.trimmed();
    if (address.startsWith(QLatin1Char('['))) {
        const qsizetype close = address.indexOf(QLatin1Char(']'));
        // An unclosed bracket is invalid, and the whole text is kept as the host.
        if (close < 0)
            return {address, 0, false};
        const QString host = address.mid(1, close - 1);
        const QString rest = address.mid(close + 1);
        // "[::1]" gives host ::1 with no port, still valid.
        if (rest.isEmpty())
            return {host.trimmed(), 0, true};
        // Anything after the bracket other than a colon, as in "[::1]x", is invalid.
        if (!rest.startsWith(QLatin1Char(':')))
            return {host.trimmed(), 0, false};
        return withPort(host, rest.mid(1));
    }
    // No colon means a plain host; two or more mean a bare IPv6 address, so "fe80::1" stays whole
    // with port 0.
    if (address.count(QLatin1Char(':')) != 1)
        return {address, 0, true};
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    return withPort(address.left(colon), address.mid(colon + 1));
}

QString formatServerAddress(const QString& host, quint16 port) {
    // Port 0 or the default is left out, so the field shows the bare host.
    if (port == kDefaultServerPort || port == 0)
        return host;
    // Brackets keep an IPv6 host's colons apart from the port's colon, matching what
    // parseServerAddress expects.
    const QString shown = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return shown + QLatin1Char(':') + QString::number(port);
}

} // namespace nv
