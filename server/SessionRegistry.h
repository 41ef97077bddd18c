#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <memory>

namespace nv {

/// What a main-object instance lets the report object of the same client know: which account
/// database it works on and whether its user has logged in. Written on the main instance's thread,
/// read on the report instance's; thread-safe.
class MainSessionState {
public:
    struct Snapshot {
        QString accountConnectionString; ///< empty until an account set is chosen
        bool loggedIn = false;
    };

    void update(const QString& accountConnectionString, bool loggedIn);
    Snapshot snapshot() const;

private:
    mutable QMutex m_mutex;
    Snapshot m_state;
};

/// The main-object instances of the running server by their session tokens (random, unguessable
/// texts handed to the logged-in client). Thread-safe.
class SessionRegistry {
public:
    /// Registers a state under a new token and returns the token.
    QString add(std::shared_ptr<MainSessionState> state);
    void remove(const QString& token);
    /// The state registered under a token, or null.
    std::shared_ptr<MainSessionState> find(const QString& token) const;
    /// Whether any registered instance is pointed at the database of this connection string.
    bool anyUses(const QString& accountConnectionString) const;

private:
    mutable QMutex m_mutex;
    QHash<QString, std::shared_ptr<MainSessionState>> m_sessions;
};

} // namespace nv
