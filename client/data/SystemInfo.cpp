#include "SystemInfo.h"

#include "ClientError.h"

#include <QSysInfo>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace nv {

QString GetComputerName() {
    const QString name = QSysInfo::machineHostName();
    if (!name.isEmpty())
        return name;
    // Ask the system call directly so that the error carries the system's own message.
    char buffer[256] = {};
    errno = 0;
    const int rc = ::gethostname(buffer, sizeof buffer - 1);
    const int error = errno;
    if (rc == 0 && buffer[0] != '\0')
        return QString::fromLocal8Bit(buffer);
    throw ClientError(QString::fromLocal8Bit(std::strerror(error != 0 ? error : ENOENT)));
}

} // namespace nv
