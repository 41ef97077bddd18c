#pragma once

#include "core/UniqueFd.h"

#include <QString>

namespace nv {

/// One running server per data folder. The lock file in the data folder records the running
/// server's process; a newly started server ends the older one (first politely, then by force)
/// and takes the lock. The lock is an advisory file lock, so it is released even when a server
/// dies without cleaning up.
class SingleInstance {
public:
    /// Takes the lock of `dataDir`, ending an older server that holds it.
    /// Throws std::runtime_error when the lock cannot be taken.
    explicit SingleInstance(const QString& dataDir);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    /// Process id of the older server that was ended, or 0.
    qint64 endedProcess() const { return m_ended; }
    QString lockPath() const { return m_path; }

private:
    QString m_path;
    UniqueFd m_fd; ///< the locked file; closing it releases the lock
    qint64 m_ended = 0;
};

} // namespace nv
