#pragma once

#include "engine/EngineSettings.h"

#include <QString>

namespace nv {

/// Creates the system database NvSys.mdb at `path`: the account-set table, no rows.
/// Refuses an existing file; a failed build leaves no file behind. Throws EngineError.
void buildSystemDatabase(const QString& path, const EngineSettings& settings);

/// Creates the template archive database NvData.mdb at `path`: every table and index of an archive
/// database and the initial rows, written in one transaction. Refuses an existing file; a failed build
/// leaves no file behind. Throws EngineError.
void buildTemplateDatabase(const QString& path, const EngineSettings& settings);

/// Makes sure the data folder holds the system database and the template: creates the folder and
/// whichever of the two files is missing. Existing files are never touched. Throws EngineError.
void initDataFolder(const QString& dataDir, const EngineSettings& settings);
/// Moves the user password hashes of the template and of every account set into their server-only
/// table (a no-op for files already moved). Part of initDataFolder.
void migrateUserSecrets(const QString& dataDir, const EngineSettings& settings);

} // namespace nv
