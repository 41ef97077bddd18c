/*
 * Turns the --server text into a host and port, then opens a connection to the server's main
 * object, chooses the account set and logs in. parseServerAddress checks only the form of the text
 * and throws UsageError. loginToServer makes its calls in a fixed order: connect, ConnectAct, then
 * Login.
 */
#include "ServerLogin.h"

#include "CommandLine.h"
#include "wire/RemoteConnection.h"

namespace nv::nvctl {

namespace {

quint16 portOf(const QString& text, const QString& whole) {
    bool ok = false;
    const uint port = text.toUInt(&ok);
    // An empty text fails ok, so "host:" is refused rather than getting port 0. A number out of
    // range such as "db:70000" passes ok and is refused by the bounds.
    if (!ok || port < 1 || port > 65535)
        throw UsageError(
            QStringLiteral("'--server' needs HOST:PORT with a port from 1 to 65535, not '%1'").arg(whole));
    return quint16(port);
}

} // namespace

ServerAddress parseServerAddress(const QString& text) {
    ServerAddress address;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        // The closing bracket must end the text or be followed by a colon: "[::1]:211" and "[::1]"
        // pass, and "[::1]x" is refused.
        if (close < 0 || (close + 1 < text.size() && text.at(close + 1) != QLatin1Char(':')))
            throw UsageError(
                QStringLiteral("'--server' needs [ADDRESS]:PORT for an IPv6 address, not '%1'").arg(text));
        address.host = text.mid(1, close - 1);
        if (close + 1 < text.size())
            address.port = portOf(text.mid(close + 2), text);
    } else if (text.count(QLatin1Char(':')) == 1) {
        // Exactly one colon means HOST:PORT. A text with two or more colons, such as "fe80::1",
        // falls to the bare-host branch and keeps port 211.
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        address.host = text.left(colon);
        address.port = portOf(text.mid(colon + 1), text);
    } else {
        address.host = text; // a name, an IPv4 address or a bare IPv6 address
    }
    if (address.host.trimmed().isEmpty())
        throw UsageError(QStringLiteral("'--server' needs a host name or address, not '%1'").arg(text));
    return address;
}

std::unique_ptr<wire::RemoteConnection> loginToServer(const ServerAddress& address, const QString& account,
                                                      const QString& user, const QString& password) {
    auto connection = std::make_unique<wire::RemoteConnection>();
    connection->connectTo(address.host, address.port, QLatin1String(wire::kMainObjectName),
                          QLatin1String(wire::kMainObjectGuid));
    const QVariant chosen =
        connection->call(QStringLiteral("ConnectAct"), {QString(), account, QString(), QString()});
    // ConnectAct answering 0 is taken as acceptance of the account set; any other number is a
    // refusal.
    if (chosen.toInt() != 0)
        throw CommandFailure(
            QStringLiteral(
                "the server refused the account set '%1' (account-set codes are letters and digits)")
                .arg(account));
    connection->call(QStringLiteral("Login"), {user, password});
    return connection;
}

} // namespace nv::nvctl
