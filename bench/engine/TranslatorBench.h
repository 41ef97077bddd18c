#pragma once

// Throughput of the Jet translator on statements of the kind clients send.

#include <QStringList>

namespace nv::bench {

/// Jet statements as the archive client writes them: register queries by category and department,
/// tree and list queries, reference counts, rights statements, lendings and returns.
const QStringList& jetCorpus();

/// Statements per second when the corpus is translated over and over for at least `minimumMs`,
/// without (translateJetSql) or with (translateJetSqlCached) the translation cache.
double translationsPerSecond(bool cached, double minimumMs);

} // namespace nv::bench
