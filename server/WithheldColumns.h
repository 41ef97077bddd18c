#pragma once

#include "engine/EngineSettings.h"

#include <QString>

namespace nv {

/// Whether a table's column holds values that never leave the server: the password hashes
/// (AppUser.uPwdHash). Results carry such a column as null, change sets never write it and never
/// locate rows by it, and no blob request reads it; the login and the password change read and write
/// it inside the server. Names compare without regard to case.
bool isWithheldColumn(const QString& table, const QString& column);

/// The engine settings of a connection that runs client SQL: the withheld columns are protected
/// from statements prepared from client text, so that no expression, condition or update a client
/// sends can read or change them.
EngineSettings clientSqlSettings(EngineSettings settings);

} // namespace nv
