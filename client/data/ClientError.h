#pragma once

#include <QString>
#include <stdexcept>

namespace nv {

/// A failure of the client's own helpers (not a server refusal, which arrives as wire::RemoteError):
/// the message is shown to the user as it stands.
class ClientError : public std::runtime_error {
public:
    explicit ClientError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

} // namespace nv
