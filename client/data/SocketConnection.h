#pragma once

#include "wire/RemoteConnection.h"

#include <QString>
#include <QVariant>

namespace nv {

/// The port the server listens on unless configured otherwise.
inline constexpr quint16 kDefaultServerPort = 211;

/// A client's connection to one server object: where the server is (host and port, settable before
/// connecting) and which object to create there (name and GUID), around the blocking remote
/// connection that the datasets use. Connecting again after a lost connection is always explicit.
class SocketConnection {
public:
    SocketConnection(QString serverName, QString serverGuid, QString host = QStringLiteral("127.0.0.1"),
                     quint16 port = kDefaultServerPort);

    void setHost(const QString& host) { m_host = host; }
    const QString& host() const { return m_host; }
    void setPort(quint16 port) { m_port = port; }
    quint16 port() const { return m_port; }
    const QString& serverName() const { return m_serverName; }
    const QString& serverGuid() const { return m_serverGuid; }

    /// Connects to host:port and creates the server object for this connection; a report object
    /// joins the session of the same client's main connection. Closes an open connection first.
    /// Throws wire::RemoteError (unknown host, no server, refused object).
    void open(const QString& mainSession = QString());
    /// Says goodbye to the server and closes; does nothing when not connected.
    void close();
    bool connected() const { return m_remote.isOpen(); }

    /// Late-bound call of an operation of the server object (ConnectAct, GetServerDate, Login, ...).
    QVariant call(const QString& name, const QVariantList& args = {}) { return m_remote.call(name, args); }

    /// The connection the remote datasets are bound to.
    wire::RemoteConnection& remote() { return m_remote; }
    const wire::RemoteConnection& remote() const { return m_remote; }

private:
    QString m_serverName;
    QString m_serverGuid;
    QString m_host;
    quint16 m_port;
    wire::RemoteConnection m_remote;
};

} // namespace nv
