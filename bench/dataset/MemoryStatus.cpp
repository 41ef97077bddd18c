/*
 * Reads the current and peak resident size from /proc/self/status and restarts the peak through
 * /proc/self/clear_refs. Every reader returns -1 when the file or the field cannot be read, as on
 * a system without /proc.
 */
#include "MemoryStatus.h"

#include <QFile>

namespace nv::bench {

namespace {

/// A "Name:   1234 kB" line of /proc/self/status, in bytes.
qint64 statusValue(const QByteArray& name) {
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = name + ':';
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.startsWith(prefix))
            continue;
        // Whitespace is collapsed before splitting, so "VmRSS:\t  1234 kB" gives "1234" and
        // 1,263,616 bytes.
        const QList<QByteArray> parts = line.mid(prefix.size()).simplified().split(' ');
        bool ok = false;
        const qint64 kilobytes = parts.value(0).toLongLong(&ok);
        return ok ? kilobytes * 1024 : -1;
    }
    return -1;
}

} // namespace

qint64 residentBytes() {
    return statusValue("VmRSS");
}

qint64 peakResidentBytes() {
    return statusValue("VmHWM");
}

bool resetPeakResident() {
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write("5") == 1;
}

} // namespace nv::bench
