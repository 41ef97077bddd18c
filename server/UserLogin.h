#pragma once

#include "StatementRule.h"
#include "engine/Engine.h"

#include <QString>
#include <QVariantList>
#include <optional>

namespace nv {

// The statements of these functions are the server's own, not a client's: the operations pass them
// through an unlogged gate, so that nothing about passwords reaches the statement log.

/// A row of AppUser as the login needs it. The password hash never leaves the server.
struct UserRecord {
    qint64 id = 0;
    QString code;  ///< uCode as stored
    QString name;  ///< uName
    QString group; ///< gName
    QString passwordHash;
};

/// The user with this code, compared without regard to case (a row whose code matches exactly wins).
/// The code is bound as a parameter: a quote in it is just a character.
std::optional<UserRecord> findUser(Connection& connection, const StatementGate& gate, const QString& code);

/// The user with this ID, or none.
std::optional<UserRecord> findUserById(Connection& connection, const StatementGate& gate, qint64 id);

/// Code and name of every user, in the order of their IDs, as [uCode, uName] pairs.
QVariantList listUsers(Connection& connection, const StatementGate& gate);

/// Stores a new password hash for the user with this ID. Throws EngineError when no row has it.
void storePasswordHash(Connection& connection, const StatementGate& gate, qint64 id, const QString& hash);

} // namespace nv
