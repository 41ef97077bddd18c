/*
 * Keeps the session tokens of main-object instances, each mapped to a shared state that a report
 * instance reads; every member takes its own mutex, so both classes are used across threads.
 */
#include "SessionRegistry.h"

#include <QMutexLocker>
#include <QRandomGenerator>

namespace nv {

void MainSessionState::update(const QString& accountConnectionString, bool loggedIn) {
    QMutexLocker lock(&m_mutex);
    m_state.accountConnectionString = accountConnectionString;
    m_state.loggedIn = loggedIn;
}

MainSessionState::Snapshot MainSessionState::snapshot() const {
    QMutexLocker lock(&m_mutex);
    return m_state;
}

QString SessionRegistry::add(std::shared_ptr<MainSessionState> state) {
    QMutexLocker lock(&m_mutex);
    QString token;
    do {
        // Sixteen bytes from the system generator, filled as four 32-bit words, become a
        // 32-character hex token; a token already in use is drawn again.
        QByteArray bytes(16, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
        token = QString::fromLatin1(bytes.toHex());
    } while (m_sessions.contains(token));
    m_sessions.insert(token, std::move(state));
    return token;
}

void SessionRegistry::remove(const QString& token) {
    QMutexLocker lock(&m_mutex);
    m_sessions.remove(token);
}

std::shared_ptr<MainSessionState> SessionRegistry::find(const QString& token) const {
    QMutexLocker lock(&m_mutex);
    return m_sessions.value(token);
}

bool SessionRegistry::anyUses(const QString& accountConnectionString) const {
    QMutexLocker lock(&m_mutex);
    // Holds the registry lock while each state's snapshot takes that state's own lock.
    for (const auto& state : m_sessions)
        if (state->snapshot().accountConnectionString == accountConnectionString)
            return true;
    return false;
}

} // namespace nv
