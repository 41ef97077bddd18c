/*
 * Keeps a pointer to the latest TGlobal; a destructor clears it only while it still names that
 * object.
 */
#include "GlobalUnit.h"

namespace nv {

namespace {
TGlobal* g_instance = nullptr;
}

TGlobal::TGlobal(TData& data) : m_right(std::make_unique<TSystemFunctionRight>(data)) {
    g_instance = this;
}

TGlobal::~TGlobal() {
    if (g_instance == this)
        g_instance = nullptr;
}

TGlobal* TGlobal::instance() {
    return g_instance;
}

} // namespace nv
