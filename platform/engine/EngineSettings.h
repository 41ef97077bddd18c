#pragma once

#include <QString>

namespace nv {

/// Settings of the database engine that the server (or nvctl) reads from its configuration.
struct EngineSettings {
    /// The password that every database file of the system carries; checked when a file is opened.
    QString databasePassword = QStringLiteral("quorbelt");
    /// How long a statement waits for another connection's lock before failing.
    int busyTimeoutMs = 15000;
};

} // namespace nv
