#pragma once

namespace nv {

/// Slows down guessing on one connection: every failed password check waits, a little longer with
/// every further consecutive failure, up to a limit. A success starts the count again.
class LoginThrottle {
public:
    LoginThrottle(int stepMs, int maxMs) : m_stepMs(stepMs), m_maxMs(maxMs) {}

    /// Counts a failure and waits (on the calling connection's thread) before returning.
    void failed();
    void succeeded() { m_failures = 0; }
    int failures() const { return m_failures; }
    /// The wait after the current number of failures.
    int delayMs() const;

private:
    int m_stepMs;
    int m_maxMs;
    int m_failures = 0;
};

} // namespace nv
