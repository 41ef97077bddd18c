#pragma once

// Reading the register through NvServer as a client does: a logged-in RemoteConnection opens a
// provider's query with a packet size and fetches the remaining packets with read-ahead.

#include <QString>

namespace nv::wire {
class RemoteConnection;
}

namespace nv::bench {

/// The provider the benchmark's queries run on (its query text is whatever the client sends).
inline const QString kBenchProvider = QStringLiteral("pTmp");

/// Times of one full read through the server.
struct RemoteReadTimes {
    qint64 rows = 0;
    double firstPacketMs = 0; ///< from sending open until its answer (the first packet) is decoded
    double totalMs = 0;       ///< until the packet marked last is decoded
    qint64 requests = 0;      ///< open plus fetch requests
    double clientCpuMs = 0;   ///< CPU time of the reading thread
    double processCpuMs = 0;  ///< CPU time of the whole process: the client and the in-process server
};

/// Opens `sql` on the benchmark provider with `packetRows` rows per packet and fetches every further
/// packet with fetch(provider, readAhead). Stops after `maxRows` rows or `limitMs` even when the server
/// has more (then `rows` tells how far it came).
RemoteReadTimes readThroughServer(wire::RemoteConnection& connection, const QString& sql, int packetRows,
                                  int readAhead, qint64 maxRows, qint64 limitMs);

/// The time from sending open until the first packet is decoded; the query is closed afterwards.
double firstPacketThroughServer(wire::RemoteConnection& connection, const QString& sql, int packetRows);

} // namespace nv::bench
