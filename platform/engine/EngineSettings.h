#pragma once

#include <QString>
#include <functional>

namespace nv {

/// Settings of the database engine that the server (or nvctl) reads from its configuration.
struct EngineSettings {
    /// The password that every database file of the system carries; checked when a file is opened.
    QString databasePassword = QStringLiteral("quorbelt");
    /// How long a statement waits for another connection's lock before failing.
    int busyTimeoutMs = 15000;
    /// Columns that statements prepared from Jet SQL (the text clients send) may not touch: a read of
    /// one gives null wherever it appears (result, expression, condition), a write is refused.
    /// Statements prepared with prepareNative (what the server builds itself) are not restricted.
    /// Empty: nothing is protected.
    std::function<bool(const QString& table, const QString& column)> protectedColumn;
    /// Confines statements prepared from Jet SQL to the tables of the opened file: no ATTACH or DETACH
    /// (so no VACUUM, which attaches), no extension loading or file functions, only read-only PRAGMAs,
    /// and no access at all (read, write, DDL, triggers) to the engine's own MSysNv* tables.
    bool confineClientSql = false;
    /// Opens files read-only: every write fails, whoever prepared the statement (the template).
    bool readOnly = false;
};

} // namespace nv
