#pragma once

#include <QString>
#include <stdexcept>

namespace nv::wire {

/// Input that does not follow the protocol: an oversized or truncated frame, invalid CBOR, a key
/// with the wrong type, an unknown request. The side that meets it answers with an error where it
/// can and closes the connection, because the byte stream can no longer be trusted.
class ProtocolError : public std::runtime_error {
public:
    explicit ProtocolError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString& message() const { return m_message; }

private:
    QString m_message;
};

/// A remote request that failed, as the client sees it: either the server's error answer, whose
/// text is carried exactly, or a connection that was lost, timed out or never opened.
class RemoteError : public std::runtime_error {
public:
    enum class Kind : quint8 {
        Request,    ///< this request failed (the server's error answer, or it could not be sent);
                    ///< the connection stays usable
        Connection, ///< no usable connection; every further request fails until a new connect
    };

    explicit RemoteError(const QString& message, Kind kind = Kind::Request)
        : std::runtime_error(message.toStdString()), m_message(message), m_kind(kind) {}

    const QString& message() const { return m_message; }
    Kind kind() const { return m_kind; }
    bool connectionLost() const { return m_kind == Kind::Connection; }

private:
    QString m_message;
    Kind m_kind;
};

} // namespace nv::wire
