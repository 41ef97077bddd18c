#pragma once

namespace nv {

/// Shows the hourglass (wait) cursor over the whole application while it lives and restores the
/// cursor that was shown before when it is destroyed. Guards nest: each restores exactly what it
/// replaced.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    /// Restores the previous cursor now (for example before a modal window is shown); the
    /// destructor then does nothing.
    void restore();

private:
    bool m_active = false;
};

} // namespace nv
