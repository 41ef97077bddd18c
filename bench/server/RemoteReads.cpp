/*
 * Times reading a query through a RemoteConnection: one open returns the first packet, then
 * fetches with read-ahead go on until a packet is marked last or a row or time limit is reached.
 * Thread and process CPU are sampled around the read. A query left unfinished is closed after the
 * timing.
 */
#include "RemoteReads.h"

#include "BenchTimer.h"
#include "CpuTime.h"
#include "wire/RemoteConnection.h"

#include <QElapsedTimer>

namespace nv::bench {

RemoteReadTimes readThroughServer(wire::RemoteConnection& connection, const QString& sql, int packetRows,
                                  int readAhead, qint64 maxRows, qint64 limitMs) {
    RemoteReadTimes times;
    const double processBefore = processCpuMs();
    const double clientBefore = threadCpuMs();
    QElapsedTimer timer;
    timer.start();
    const wire::OpenAnswer open = connection.open({kBenchProvider, sql, {}, packetRows});
    times.firstPacketMs = elapsedMs(timer);
    times.rows = open.rows.size();
    times.requests = 1;
    bool last = open.last;
    // The limits are checked only between requests, so `rows` can pass `maxRows` by up to one
    // answer's rows.
    while (!last && times.rows < maxRows && !timer.hasExpired(limitMs)) {
        const wire::FetchAnswer answer = connection.fetch(kBenchProvider, readAhead);
        times.rows += answer.rows.size();
        ++times.requests;
        last = answer.last;
    }
    times.totalMs = elapsedMs(timer);
    times.clientCpuMs = threadCpuMs() - clientBefore;
    times.processCpuMs = processCpuMs() - processBefore;
    // Only a read stopped by a limit still has an open query; it is closed after the times are
    // taken, so the close is never counted.
    if (!last)
        connection.close(kBenchProvider);
    return times;
}

double firstPacketThroughServer(wire::RemoteConnection& connection, const QString& sql, int packetRows) {
    QElapsedTimer timer;
    timer.start();
    const wire::OpenAnswer open = connection.open({kBenchProvider, sql, {}, packetRows});
    // The time is taken before any close, so only the open is measured.
    const double ms = elapsedMs(timer);
    if (!open.last)
        connection.close(kBenchProvider);
    return ms;
}

} // namespace nv::bench
