/*
 * Each failure raises the count, capped at a million, then sleeps step × failures.
 */
#include "LoginThrottle.h"

#include <QThread>
#include <algorithm>

namespace nv {

int LoginThrottle::delayMs() const {
    if (m_stepMs <= 0 || m_failures <= 0)
        return 0;
    const qint64 delay = qint64(m_stepMs) * m_failures;
    // The cap is at least one step. For example, step 500, max 2000 and 6 failures give 3000,
    // capped to 2000.
    return int(std::min<qint64>(delay, std::max(m_maxMs, m_stepMs)));
}

void LoginThrottle::failed() {
    if (m_failures < 1'000'000)
        ++m_failures;
    const int delay = delayMs();
    if (delay > 0)
        QThread::msleep(static_cast<unsigned long>(delay));
}

} // namespace nv
