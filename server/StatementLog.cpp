/*
 * Keeps the shared statement log text and passes each new entry to an optional listener.
 */
#include "StatementLog.h"

#include <QMutexLocker>

namespace nv {

void StatementLog::append(const QString& entry) {
    static const QString separator = QStringLiteral("\r\n\r\n");
    Listener listener;
    {
        QMutexLocker lock(&m_mutex);
        QString next;
        next.reserve(qMin<qsizetype>(kMaxLength, entry.size() + separator.size() + m_text.size()));
        // An entry of kMaxLength characters or more fills the whole log, dropping the separator
        // and the older text.
        next.append(entry.left(kMaxLength));
        if (next.size() < kMaxLength)
            next.append(separator.left(kMaxLength - next.size()));
        if (next.size() < kMaxLength)
            next.append(QStringView(m_text).left(kMaxLength - next.size()));
        m_text = std::move(next);
        // The listener is copied under the lock and called outside it, so it may call text() or
        // append() without deadlocking.
        listener = m_listener;
    }
    if (listener)
        listener(entry);
}

QString StatementLog::text() const {
    QMutexLocker lock(&m_mutex);
    return m_text;
}

void StatementLog::clear() {
    QMutexLocker lock(&m_mutex);
    m_text.clear();
}

void StatementLog::setListener(Listener listener) {
    QMutexLocker lock(&m_mutex);
    m_listener = std::move(listener);
}

} // namespace nv
