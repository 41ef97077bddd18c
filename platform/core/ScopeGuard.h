#pragma once

#include <utility>

namespace nv {

/// Runs a function when the scope ends, also when it ends by an exception, unless dismiss() was
/// reached first. Restores state that a failing step would otherwise leave behind:
///
///     ScopeGuard undo([&] { removeFolder(folder); });
///     ...                 // steps that may throw
///     undo.dismiss();     // all went well: keep the folder
///
/// The function runs in a destructor, so it must not throw.
template <typename Function> class [[nodiscard]] ScopeGuard {
public:
    explicit ScopeGuard(Function function) : m_function(std::move(function)) {}
    ~ScopeGuard() {
        if (m_active)
            m_function();
    }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

    /// The scope succeeded: the function will not run.
    void dismiss() noexcept { m_active = false; }

private:
    Function m_function;
    bool m_active = true;
};

} // namespace nv
