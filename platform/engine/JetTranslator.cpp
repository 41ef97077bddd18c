#include "JetTranslator.h"

#include "JetParser.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <optional>

namespace nv {

namespace {

/// Translations of recent statement texts. Two generations make a cheap approximation of "least
/// recently used": lookups search both and move a hit from the old generation into the current one;
/// when the current generation is full it becomes the old one and the previous old one is dropped.
/// Very long texts are not kept, so the cache stays small in memory as well as in entries.
class TranslationCache {
public:
    static constexpr qsizetype EntriesPerGeneration = 1024;
    static constexpr qsizetype CharactersPerGeneration = 4 << 20;
    static constexpr qsizetype LongestCachedText = 16 << 10;

    std::optional<QString> find(const QString& jetSql) {
        QMutexLocker lock(&m_mutex);
        if (auto it = m_current.constFind(jetSql); it != m_current.constEnd())
            return *it;
        if (auto it = m_old.constFind(jetSql); it != m_old.constEnd()) {
            const QString sql = *it;
            insertHoldingLock(jetSql, sql);
            return sql;
        }
        return std::nullopt;
    }

    void store(const QString& jetSql, const QString& sql) {
        if (jetSql.size() > LongestCachedText)
            return;
        QMutexLocker lock(&m_mutex);
        insertHoldingLock(jetSql, sql);
    }

private:
    QMutex m_mutex;
    QHash<QString, QString> m_current;
    QHash<QString, QString> m_old;
    qsizetype m_currentCharacters = 0;

    void insertHoldingLock(const QString& jetSql, const QString& sql) {
        if (m_current.size() >= EntriesPerGeneration || m_currentCharacters >= CharactersPerGeneration) {
            m_old = std::move(m_current);
            m_current = {};
            m_currentCharacters = 0;
        }
        m_current.insert(jetSql, sql);
        m_currentCharacters += jetSql.size() + sql.size();
    }
};

TranslationCache& translationCache() {
    static TranslationCache cache;
    return cache;
}

} // namespace

QString translateJetSql(const QString& jetSql, const JetTranslatorLimits& limits) {
    return JetParser(jetSql, limits).translate();
}

QString translateJetSqlCached(const QString& jetSql) {
    TranslationCache& cache = translationCache();
    if (std::optional<QString> sql = cache.find(jetSql))
        return *sql;
    QString sql = translateJetSql(jetSql);
    cache.store(jetSql, sql);
    return sql;
}

} // namespace nv
