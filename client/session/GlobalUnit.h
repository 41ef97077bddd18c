#pragma once

#include "SystemFunctionRightUnit.h"

#include <memory>

namespace nv {

class TData;

/// The session state derived at login: owns the user's data scope. The main window creates it when
/// it is created and frees it when it is destroyed; windows that need the scope reach it through
/// instance() or receive it.
class TGlobal {
public:
    explicit TGlobal(TData& data);
    ~TGlobal();
    TGlobal(const TGlobal&) = delete;
    TGlobal& operator=(const TGlobal&) = delete;

    /// The object created last and still alive, or null.
    static TGlobal* instance();

    TSystemFunctionRight& Right() { return *m_right; }

private:
    std::unique_ptr<TSystemFunctionRight> m_right;
};

} // namespace nv
