#pragma once

#include "core/Error.h"

namespace nv::wire {

/// Input that does not follow the protocol: an oversized or truncated frame, invalid CBOR, a key
/// with the wrong type, an unknown request. The side that meets it answers with an error where it
/// can and closes the connection, because the byte stream can no longer be trusted. Its code is
/// errc::protocolError unless a more precise one is given (errc::frameTooLarge).
class ProtocolError : public Error {
public:
    explicit ProtocolError(const QString& message, QString code = errc::protocolError)
        : Error(message, std::move(code)) {}
};

/// A remote request that failed, as the client sees it: either the server's error answer, whose
/// text and code are carried exactly, or a connection that was lost, timed out or never opened
/// (no code unless the local check that refused it gives one).
class RemoteError : public Error {
public:
    enum class Kind : quint8 {
        Request,    ///< this request failed (the server's error answer, or it could not be sent);
                    ///< the connection stays usable
        Connection, ///< no usable connection; every further request fails until a new connect
    };

    explicit RemoteError(const QString& message, Kind kind = Kind::Request, QString code = QString())
        : Error(message, std::move(code)), m_kind(kind) {}

    Kind kind() const { return m_kind; }
    bool connectionLost() const { return m_kind == Kind::Connection; }

private:
    Kind m_kind;
};

} // namespace nv::wire
