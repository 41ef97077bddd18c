#pragma once

#include "engine/Engine.h"

#include <QString>
#include <QVariantList>
#include <optional>

namespace nv {

// The statements of these functions are the server's own, not a client's: they are not written to the
// statement log, so that nothing about passwords ever reaches it.

/// A row of AppUser as the login needs it, with the hash from the server-only secret table. The
/// password hash never leaves the server.
struct UserRecord {
    qint64 id = 0;
    QString code;  ///< uCode as stored
    QString name;  ///< uName
    QString group; ///< gName
    QString passwordHash;
};

/// The user with this code, compared without regard to case (a row whose code matches exactly wins).
/// The code is bound as a parameter: a quote in it is just a character.
std::optional<UserRecord> findUser(Connection& connection, const QString& code);

/// The user with this ID, or none.
std::optional<UserRecord> findUserById(Connection& connection, qint64 id);

/// Code and name of every user, in the order of their IDs, as [uCode, uName] pairs.
QVariantList listUsers(Connection& connection);

/// Stores a new password hash for the user with this code, in the server-only secret table.
void storePasswordHash(Connection& connection, const QString& code, const QString& hash);

} // namespace nv
