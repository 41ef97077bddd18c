#pragma once

#include "engine/Engine.h"

#include <QString>
#include <functional>
#include <memory>

namespace nv {

/// A connection that is pointed at a database by its connection string and opens on first use, as
/// the instance's connections Cn and conAccounts do: assigning a location opens nothing, so that a
/// missing file surfaces at the first data request. Once open, it stays open for the instance's life.
class LazyConnection {
public:
    explicit LazyConnection(EngineSettings settings) : m_settings(std::move(settings)) {}

    const QString& connectionString() const { return m_connectionString; }
    /// Points the connection at another database. Throws EngineError when the connection is open and
    /// the string differs (the open database stays in use); an equal string changes nothing.
    /// `readOnly` opens the database so that no statement can write it (the template).
    void setConnectionString(const QString& connectionString, bool readOnly = false);

    bool isOpen() const { return m_connection != nullptr; }
    /// The open connection; opens it first when needed. Throws EngineError with the engine's message
    /// (for example "Could not find file '…'.") or when no location has been assigned.
    Connection& connection();
    /// A further connection to the same database, opening this one first (so that the location is
    /// fixed from then on, as with any data request). Throws EngineError as connection() does.
    std::unique_ptr<Connection> openAnother();
    /// Runs once on each newly opened connection, before it is used (an exception fails the open).
    void setOpenHook(std::function<void(Connection&)> hook) { m_openHook = std::move(hook); }
    /// Closes the connection (its location stays).
    void close() { m_connection.reset(); }

private:
    EngineSettings m_settings;
    QString m_connectionString;
    bool m_readOnly = false;
    std::unique_ptr<Connection> m_connection;
    std::function<void(Connection&)> m_openHook;

    EngineSettings openSettings() const;
};

/// Connection strings of the data folder's databases.
/// The system database: data folder + "/NvSys.mdb".
QString systemConnectionString(const QString& dataDir, const QString& password);
/// An account set's archive database: data folder + "\" + code + "\NvData.mdb" (an empty code names the
/// template that lies directly in the data folder).
QString accountConnectionString(const QString& dataDir, const QString& code, const QString& password);

} // namespace nv
