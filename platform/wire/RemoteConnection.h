#pragma once

// The client side of the protocol: one connection to a server object, used with blocking calls
// from one thread (the client's user-interface thread, nvctl, tests).

#include "Frame.h"
#include "Protocol.h"
#include "WireError.h"

#include <QString>
#include <QVariant>
#include <memory>

class QTcpSocket;

namespace nv::wire {

/// Waiting time for an answer unless set otherwise (30 s).
inline constexpr int kDefaultTimeoutMs = 30000;

/// A connection to one instance of a server object. Every request blocks until its answer is
/// in, with a timeout; no event loop is needed. An error answer raises RemoteError with the
/// server's text, exactly, and the connection stays usable. A lost connection, a timeout or an
/// unreadable answer raises RemoteError (connectionLost()) naming host:port and closes the
/// connection for good: there is no silent reconnect, and every later request fails at once with
/// the same message until connectTo() is called again. Not thread-safe: use it from one thread.
class RemoteConnection {
public:
    RemoteConnection();
    /// Sends "bye" if still connected.
    ~RemoteConnection();
    RemoteConnection(const RemoteConnection&) = delete;
    RemoteConnection& operator=(const RemoteConnection&) = delete;

    /// Time allowed for each answer (and for sending each request), in milliseconds.
    void setTimeout(int ms) { m_timeoutMs = ms; }
    int timeout() const { return m_timeoutMs; }
    /// Largest frame accepted from the server and sent to it.
    void setMaxFrameSize(qint64 bytes) { m_maxFrameSize = bytes; }
    qint64 maxFrameSize() const { return m_maxFrameSize; }

    /// Connects and names the object ("hello"). `timeoutMs` limits the connect and the answer to
    /// hello. For the report object, `mainSession` is session() of the same client's main
    /// connection. A refusal raises RemoteError with the server's text and leaves the connection
    /// closed. An open connection is closed first.
    void connectTo(const QString& host, quint16 port, const QString& objectName, const QString& objectGuid,
                   int timeoutMs = kDefaultTimeoutMs, const QString& mainSession = QString());
    /// Open as far as this side knows: false before connectTo(), after disconnect(), after a
    /// refused hello and after a request noticed a lost connection or timed out.
    bool isOpen() const;
    /// The session token the server gave this connection.
    QString session() const { return m_session; }
    QString host() const { return m_host; }
    quint16 port() const { return m_port; }

    /// Late-bound call of an operation of the object; returns its result.
    QVariant call(const QString& name, const QVariantList& args = {});
    /// Opens a provider's query: column descriptions and the first packet.
    OpenAnswer open(const OpenRequest& request);
    /// The next packet of the provider's open query. With `packets` > 1 the server sends up to
    /// that many packets back to back (read-ahead, one round trip); their rows are returned
    /// together and `last` is that of the final one.
    FetchAnswer fetch(const QString& provider, int packets = 1);
    /// A blob or memo value of one row.
    QVariant fetchBlob(const BlobRequest& request);
    /// Runs a statement that returns no rows; returns the rows it affected.
    qint64 execute(const ExecuteRequest& request);
    ApplyAnswer apply(const ApplyRequest& request);
    /// Runs several statements on the provider's database in one transaction (the call ExecBatch):
    /// all are committed or none. The `provider` member of each statement is not used. Returns the
    /// rows each statement affected; the first failure raises RemoteError with that statement's
    /// error, and nothing of the batch stays.
    QVector<qint64> executeBatch(const QString& provider, const QVector<ExecuteRequest>& statements);
    ApplyAllAnswer applyAll(const ApplyAllRequest& request);
    /// Closes a provider's query on the server.
    void close(const QString& provider);
    /// Says "bye" and closes the connection. Never throws; does nothing when not connected.
    void disconnect();

private:
    QString where() const;
    void ensureOpen() const;
    void send(const Request& request, QDeadlineTimer deadline);
    QByteArray receive(QDeadlineTimer deadline);
    template <typename Decode> auto decodeOrLose(const QByteArray& payload, Decode&& decode);
    template <typename Decode> auto exchange(const Request& request, Decode&& decode, int timeoutMs);
    [[noreturn]] void lose(const QString& message);
    void dropSocket();

    std::unique_ptr<QTcpSocket> m_socket;
    FrameReader m_reader;
    QString m_host;
    quint16 m_port = 0;
    QString m_session;
    QString m_closedMessage; // why the connection is not open; raised by every request until a connect
    int m_timeoutMs = kDefaultTimeoutMs;
    qint64 m_maxFrameSize = kDefaultMaxFrameSize;
};

} // namespace nv::wire
