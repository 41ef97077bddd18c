/*
 * Client end of one server connection. connectTo() opens a TCP socket, sends a HelloRequest and
 * keeps the session token. Each later request goes through exchange(): ensureOpen(), send one
 * frame, receive one frame under the same deadline, then decode it. A transport failure, a timeout
 * or an unreadable answer goes through lose(), which drops the socket, stores the message that
 * later ensureOpen() calls report, and throws a Connection error. Encoding failures and oversized
 * requests throw Request errors before anything is written, so the connection stays usable.
 * m_reader is rebuilt whenever the socket changes, so partial frame bytes never carry over to
 * another connection.
 */
#include "RemoteConnection.h"

#include "AnswerCodec.h"
#include "RequestCodec.h"

#include <QTcpSocket>

namespace nv::wire {

namespace {

// Longest wait for the server's answer to "bye" when disconnecting.
constexpr int kByeWaitMs = 2000;

QString notConnectedText() {
    return QStringLiteral("尚未连接到服务器");
}

QString cannotConnectText(const QString& where, const QString& reason) {
    return QStringLiteral("无法连接到服务器 (%1)：%2").arg(where, reason);
}

QString lostText(const QString& where) {
    return QStringLiteral("与服务器的连接已断开 (%1)").arg(where);
}

QString timeoutText(const QString& where) {
    return QStringLiteral("等待服务器应答超时，连接已断开 (%1)").arg(where);
}

QString unreadableText(const QString& where, const QString& detail) {
    return QStringLiteral("服务器的应答无法识别，连接已断开 (%1)：%2").arg(where, detail);
}

QString tooLargeText(qint64 size, qint64 limit) {
    return QStringLiteral("请求的数据有 %1 字节，超过了 %2 字节的上限").arg(size).arg(limit);
}

} // namespace

// Starting with the not-connected text makes a call before connectTo() report that message.
RemoteConnection::RemoteConnection() : m_reader(kDefaultMaxFrameSize), m_closedMessage(notConnectedText()) {}

RemoteConnection::~RemoteConnection() {
    disconnect();
}

QString RemoteConnection::where() const {
    return m_host + u':' + QString::number(m_port);
}

bool RemoteConnection::isOpen() const {
    return m_socket != nullptr;
}

void RemoteConnection::ensureOpen() const {
    if (!m_socket)
        throw RemoteError(m_closedMessage, RemoteError::Kind::Connection);
}

void RemoteConnection::dropSocket() {
    if (m_socket) {
        m_socket->abort();
        m_socket.reset();
    }
    // Rebuilding the reader discards a half-read frame and clears the failed state after a
    // ProtocolError.
    m_reader = FrameReader(m_maxFrameSize);
}

// lose() always throws, so callers may treat every call to it as leaving the function.
void RemoteConnection::lose(const QString& message) {
    dropSocket();
    m_closedMessage = message;
    throw RemoteError(message, RemoteError::Kind::Connection);
}

void RemoteConnection::send(const Request& request, QDeadlineTimer deadline) {
    QByteArray payload;
    try {
        payload = encodeRequest(request);
    } catch (const ProtocolError& e) {
        // Nothing was sent: the connection stays usable.
        throw RemoteError(e.message(), RemoteError::Kind::Request, e.code());
    }
    // The size is checked against this side's limit before anything goes out, so the stream stays
    // in step.
    if (payload.size() > m_maxFrameSize)
        throw RemoteError(tooLargeText(payload.size(), m_maxFrameSize), RemoteError::Kind::Request,
                          errc::frameTooLarge);
    if (!writeFrame(*m_socket, payload, deadline)) {
        const bool connected = m_socket->state() == QAbstractSocket::ConnectedState;
        // The failure counts as a timeout only if the socket is still connected and the deadline
        // has passed; any other failure is reported as a lost connection.
        lose(connected && deadline.hasExpired() ? timeoutText(where()) : lostText(where()));
    }
}

QByteArray RemoteConnection::receive(QDeadlineTimer deadline) {
    QByteArray payload;
    ReadStatus status = ReadStatus::Closed;
    try {
        // An oversized length prefix arrives here as a ProtocolError and is treated as an
        // unreadable answer.
        status = readFrame(*m_socket, m_reader, deadline, payload);
    } catch (const ProtocolError& e) {
        lose(unreadableText(where(), e.message()));
    }
    switch (status) {
    case ReadStatus::Frame:
        return payload;
    case ReadStatus::Timeout:
        // lose() throws, so control never reaches the Closed case from here.
        lose(timeoutText(where()));
    case ReadStatus::Closed:
        break;
    }
    // This is reached only for Closed.
    lose(lostText(where()));
}

template <typename Decode> auto RemoteConnection::decodeOrLose(const QByteArray& payload, Decode&& decode) {
    try {
        return decode(payload);
    } catch (const ProtocolError& e) {
        lose(unreadableText(where(), e.message()));
    }
}

template <typename Decode>
auto RemoteConnection::exchange(const Request& request, Decode&& decode, int timeoutMs) {
    ensureOpen();
    // One deadline bounds both the send and the receive, so timeoutMs limits the whole exchange.
    const QDeadlineTimer deadline(timeoutMs);
    send(request, deadline);
    return decodeOrLose(receive(deadline), decode);
}

void RemoteConnection::connectTo(const QString& host, quint16 port, const QString& objectName,
                                 const QString& objectGuid, int timeoutMs, const QString& mainSession) {
    // Any earlier connection is ended with its goodbye before the fields are reused.
    disconnect();
    m_host = host;
    m_port = port;
    m_session.clear();
    m_reader = FrameReader(m_maxFrameSize);

    const QDeadlineTimer deadline(timeoutMs);
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(host, port);
    // The wait uses what is left of the deadline that the hello exchange shares.
    if (!socket->waitForConnected(int(qMax<qint64>(0, deadline.remainingTime())))) {
        m_closedMessage = cannotConnectText(where(), socket->errorString());
        // m_socket is still empty here, so the failed socket is destroyed when this function
        // leaves.
        throw RemoteError(m_closedMessage, RemoteError::Kind::Connection);
    }
    // Requests and answers are small and strictly alternate: do not let them wait for ACKs.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket = std::move(socket);

    const HelloRequest hello{objectName, objectGuid, kProtocolVersion, mainSession};
    try {
        send(hello, deadline);
        m_session = decodeOrLose(receive(deadline), decodeHelloAnswer).session;
    } catch (const RemoteError& e) {
        // A refused hello leaves no object behind: the server closes its side too.
        if (!e.connectionLost()) {
            dropSocket();
            m_closedMessage = notConnectedText();
        }
        throw;
    }
}

QVariant RemoteConnection::call(const QString& name, const QVariantList& args) {
    return exchange(CallRequest{name, args}, decodeValueAnswer, m_timeoutMs);
}

OpenAnswer RemoteConnection::open(const OpenRequest& request) {
    return exchange(request, decodeOpenAnswer, m_timeoutMs);
}

FetchAnswer RemoteConnection::fetch(const QString& provider, int packets) {
    // A count of zero or less is raised to one.
    packets = qMax(1, packets);
    ensureOpen();
    // One request is answered by up to `packets` frames, and each frame gets a fresh deadline,
    // unlike in exchange().
    send(FetchRequest{provider, packets}, QDeadlineTimer(m_timeoutMs));
    // The server ends the series early after the last packet or with an error answer, which is
    // raised here: the stream stays in step either way.
    FetchAnswer result;
    for (int i = 0; i < packets; ++i) {
        FetchAnswer part = decodeOrLose(receive(QDeadlineTimer(m_timeoutMs)), decodeFetchAnswer);
        // The first packet's rows are moved rather than copied; later packets are appended to
        // them.
        if (result.rows.isEmpty())
            result.rows = std::move(part.rows);
        else
            result.rows.append(part.rows);
        result.last = part.last;
        // The loop stops at the packet marked last, because no more frames follow it.
        if (part.last)
            break;
    }
    return result;
}

QVariant RemoteConnection::fetchBlob(const BlobRequest& request) {
    return exchange(request, decodeValueAnswer, m_timeoutMs);
}

qint64 RemoteConnection::execute(const ExecuteRequest& request) {
    return exchange(request, decodeExecuteAnswer, m_timeoutMs);
}

QVector<qint64> RemoteConnection::executeBatch(const QString& provider,
                                               const QVector<ExecuteRequest>& statements) {
    QVariantList items;
    items.reserve(statements.size());
    for (const ExecuteRequest& statement : statements) {
        // Statements without parameters travel as bare SQL text; the others travel as a map with
        // "sql" and "params".
        if (statement.params.isEmpty())
            items.append(statement.sql);
        else
            items.append(QVariantMap{{QStringLiteral("sql"), statement.sql},
                                     {QStringLiteral("params"), statement.params}});
    }
    const QVariant result = call(QStringLiteral("ExecBatch"), {provider, items});
    QVector<qint64> affected;
    // Each list entry is one statement's affected-row count. A result that is not a list gives an
    // empty vector.
    for (const QVariant& rows : result.toList())
        affected.append(rows.toLongLong());
    return affected;
}

ApplyAnswer RemoteConnection::apply(const ApplyRequest& request) {
    return exchange(request, decodeApplyAnswer, m_timeoutMs);
}

ApplyAllAnswer RemoteConnection::applyAll(const ApplyAllRequest& request) {
    return exchange(request, decodeApplyAllAnswer, m_timeoutMs);
}

void RemoteConnection::close(const QString& provider) {
    exchange(CloseRequest{provider}, decodeDoneAnswer, m_timeoutMs);
}

void RemoteConnection::disconnect() {
    if (!m_socket)
        return;
    // The goodbye wait is capped at kByeWaitMs even when the request timeout is longer.
    const QDeadlineTimer deadline(qMin(m_timeoutMs, kByeWaitMs));
    try {
        // The answer confirms that the server has released the object before we return.
        if (writeFrame(*m_socket, encodeRequest(ByeRequest{}), deadline)) {
            QByteArray answer;
            // Waiting is all that matters: whatever comes, or nothing within the time, we leave.
            [[maybe_unused]] const ReadStatus confirmed = readFrame(*m_socket, m_reader, deadline, answer);
        }
    } catch (const ProtocolError&) {
        // Leaving anyway: an unreadable goodbye changes nothing.
    }
    m_socket->disconnectFromHost();
    // The wait is skipped when the socket is already unconnected.
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->waitForDisconnected(int(qMax<qint64>(0, deadline.remainingTime())));
    // Aborting also rebuilds the reader, so no bytes of this connection reach the next one.
    dropSocket();
    m_closedMessage = notConnectedText();
}

} // namespace nv::wire
