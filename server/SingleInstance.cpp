/*
 * Keeps one server per data folder with an exclusive flock on NvServer.lock, whose content is the
 * owner's process id. When the lock is busy, the constructor ends the recorded process if it runs
 * the same program, takes the lock and writes its own id; the destructor empties the file.
 */
#include "SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

namespace nv {

namespace {

// At most 31 bytes are read; an empty file, a failed read or non-numeric text gives 0.
qint64 readPid(int fd) {
    char buffer[32] = {};
    const ssize_t n = pread(fd, buffer, sizeof buffer - 1, 0);
    if (n <= 0)
        return 0;
    return QByteArray(buffer, int(n)).trimmed().toLongLong();
}

/// True when `pid` runs the same program file as this process: only such a process is ended.
bool runsSameProgram(qint64 pid) {
    const QString mine = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString theirs = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
    // Only file names are compared; an exited or unreadable process yields an empty path and
    // false.
    return !theirs.isEmpty() && QFileInfo(theirs).fileName() == QFileInfo(mine).fileName();
}

bool tryLock(int fd) {
    return flock(fd, LOCK_EX | LOCK_NB) == 0;
}

} // namespace

SingleInstance::SingleInstance(const QString& dataDir)
    : m_path(QDir(dataDir).filePath(QStringLiteral("NvServer.lock"))) {
    // A local owner until the lock is taken: a constructor that throws runs no destructor.
    UniqueFd fd(::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!fd)
        throw std::runtime_error("cannot open the lock file " + m_path.toStdString() + ": " +
                                 std::strerror(errno));

    if (!tryLock(fd.get())) {
        const qint64 older = readPid(fd.get());
        // The recorded id must be positive, not this process and the same program; otherwise the
        // lock is only retried once below.
        if (older > 0 && older != getpid() && runsSameProgram(older)) {
            ::kill(pid_t(older), SIGTERM);
            // SIGTERM comes first, then up to 5 s of polling every 50 ms; if the lock is still
            // busy, SIGKILL and another 5 s follow.
            QDeadlineTimer polite(5000);
            while (!tryLock(fd.get()) && !polite.hasExpired())
                QThread::msleep(50);
            if (!tryLock(fd.get())) {
                ::kill(pid_t(older), SIGKILL);
                QDeadlineTimer forced(5000);
                while (!tryLock(fd.get()) && !forced.hasExpired())
                    QThread::msleep(50);
            }
            m_ended = older;
        }
        if (!tryLock(fd.get()))
            throw std::runtime_error("another server holds " + m_path.toStdString() +
                                     " and could not be ended");
    }
    const QByteArray pid = QByteArray::number(qint64(getpid())) + '\n';
    // Truncating first leaves no digits of a longer older id behind the new one.
    if (ftruncate(fd.get(), 0) != 0 ||
        pwrite(fd.get(), pid.constData(), size_t(pid.size()), 0) != pid.size()) {
        const std::string reason = std::strerror(errno);
        throw std::runtime_error("cannot write the lock file " + m_path.toStdString() + ": " + reason);
    }
    m_fd = std::move(fd);
}

SingleInstance::~SingleInstance() {
    if (m_fd && ftruncate(m_fd.get(), 0) != 0) {
        // The lock is released when m_fd closes, whatever the content; a stale pid is harmless.
    }
}

} // namespace nv
