#pragma once

// Many clients at once: each client thread has its own logged-in connection and repeats one
// transaction (a select by key, then an update by key) for a fixed time.

#include <QString>
#include <QStringList>

namespace nv::bench {

/// What one load run did.
struct LoadFigures {
    int clients = 0;
    qint64 transactions = 0; ///< select + update pairs that succeeded
    qint64 failures = 0;     ///< requests that failed (error answers, lost connections, refused logins)
    double ms = 0;           ///< the measured time
    double latencyMs = 0;    ///< average time of one transaction
    double cpuMs = -1;       ///< CPU time of this process during the run (clients and server); -1: unknown
    QString firstFailure;    ///< the message of the first failure
    QString note;            ///< anything else the run reported

    double tps() const { return ms > 0 ? double(transactions) / (ms / 1000.0) : 0; }
};

/// The statements every transaction runs, `:k` an item number picked at random for each transaction.
QString loadSelectSql();
QString loadUpdateSql();

/// `clients` threads, each with its own connection to the main object on 127.0.0.1:`port`, logged in to
/// `account`, repeat for `seconds` seconds: open the benchmark provider with loadSelectSql() (one row
/// expected) and execute loadUpdateSql() (one row expected to change), with a random key of `keys`.
/// Every request waits at most `timeoutMs`; each client also stops after a fixed number of
/// transactions, so the run ends by itself.
LoadFigures loadThroughServer(quint16 port, const QString& account, const QStringList& keys, int clients,
                              int seconds, int timeoutMs);

} // namespace nv::bench
