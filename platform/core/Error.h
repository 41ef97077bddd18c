#pragma once

#include <QLatin1StringView>
#include <QString>
#include <stdexcept>

namespace nv {

/// The common base of the system's exceptions (engine, wire, dataset and client errors). It carries
/// the readable message as a QString and, for errors a client may act on, a short stable code
/// (one of the errc names below; empty when the error has none). Decisions are made on the code;
/// the message is for people and may change wording.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message, QString code = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_code(std::move(code)) {}

    const QString& message() const noexcept { return m_message; }
    /// The stable code, or an empty string.
    const QString& code() const noexcept { return m_code; }
    bool hasCode(QLatin1StringView code) const noexcept { return m_code == code; }

private:
    QString m_message;
    QString m_code;
};

/// Error codes that travel in the "code" field of an error answer. Their spelling is part of the
/// protocol: never rename one; add new ones instead. A peer ignores codes it does not know and
/// falls back to showing the message.
namespace errc {

inline constexpr QLatin1StringView loginRequired{"login-required"};
inline constexpr QLatin1StringView unknownUser{"unknown-user"};
inline constexpr QLatin1StringView wrongPassword{"wrong-password"};
inline constexpr QLatin1StringView wrongOldPassword{"wrong-old-password"};
inline constexpr QLatin1StringView noAccountSet{"no-account-set"};
inline constexpr QLatin1StringView accountSetNotFound{"account-set-not-found"};
inline constexpr QLatin1StringView accountSetInUse{"account-set-in-use"};
inline constexpr QLatin1StringView wrongSysPassword{"wrong-sys-password"};
inline constexpr QLatin1StringView recordChanged{"record-changed"};
inline constexpr QLatin1StringView statementRefused{"statement-refused"};
/// Client SQL that would reach beyond its account set's own tables (ATTACH, VACUUM, file functions,
/// PRAGMAs that change settings, the engine's own tables).
inline constexpr QLatin1StringView notAuthorized{"not-authorized"};
inline constexpr QLatin1StringView unknownProvider{"unknown-provider"};
inline constexpr QLatin1StringView providerUnavailable{"provider-unavailable"};
inline constexpr QLatin1StringView unknownName{"unknown-name"};
inline constexpr QLatin1StringView datasetClosed{"dataset-closed"};
inline constexpr QLatin1StringView rowTooLarge{"row-too-large"};
inline constexpr QLatin1StringView frameTooLarge{"frame-too-large"};
inline constexpr QLatin1StringView protocolError{"protocol-error"};
inline constexpr QLatin1StringView helloRequired{"hello-required"};
inline constexpr QLatin1StringView unsupportedVersion{"unsupported-version"};
inline constexpr QLatin1StringView serverBusy{"server-busy"};
inline constexpr QLatin1StringView outOfMemory{"out-of-memory"};
inline constexpr QLatin1StringView internalError{"internal-error"};

} // namespace errc

} // namespace nv
