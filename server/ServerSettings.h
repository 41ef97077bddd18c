#pragma once

#include "engine/EngineSettings.h"

#include <QString>

namespace nv {

/// What the server core needs to know about its surroundings. The host program fills it from its
/// command line; tests fill it with a temporary data folder and short delays.
struct ServerSettings {
    /// The folder that holds NvSys.mdb, the template NvData.mdb and one folder per account set.
    QString dataDir;
    /// Engine settings, with the database password that every file of the system carries.
    EngineSettings engine;
    /// Pause after a failed login (or a wrong old password, or a wrong SYS password when deleting an
    /// account set); it grows by this much with every further consecutive failure on a connection.
    int failedLoginDelayMs = 1000;
    /// Upper bound of that pause.
    int maxFailedLoginDelayMs = 10000;
    /// PBKDF2 iterations of newly stored password hashes (stored hashes carry their own count).
    int passwordIterations = 100000;
};

} // namespace nv
