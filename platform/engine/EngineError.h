#pragma once

#include <QString>
#include <stdexcept>

namespace nv {

/// An error reported by the database engine or the SQL translator. The message is the text
/// that travels to the client unchanged, so it must be readable on its own.
class EngineError : public std::runtime_error {
public:
    explicit EngineError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

} // namespace nv
