#pragma once

#include "engine/Engine.h"

#include <QString>

namespace nv {

/// The server-only table of user password hashes in every archive database. Statements prepared from
/// client text cannot read, change, alter, index, drop or put triggers on it (the engine refuses every
/// MSysNv* table to them), so no client SQL reaches a hash, and the server's own statements on it
/// fire nothing a client created. One row per user code, compared without regard to case; a user with
/// no row has the empty password, as an empty hash stood for it before.
inline constexpr const char* kUserSecretTable = "MSysNvSecret";

/// Creates the table when it is missing. The first time, it takes over the hashes that earlier versions
/// kept in AppUser.uPwdHash (every password keeps working) and clears that column in the same
/// transaction. Returns whether the table was created.
bool ensureUserSecrets(Connection& connection);

/// The stored hash of the user with this code ("" for none: the empty password).
QString userSecret(Connection& connection, const QString& code);
/// Stores a new hash for the user with this code.
void storeUserSecret(Connection& connection, const QString& code, const QString& hash);

} // namespace nv
