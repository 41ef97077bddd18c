#include "HomePage.h"

#include <QDesktopServices>
#include <QUrl>

namespace nv {

namespace {
ScopedHomePageHook::Hook& currentHook() {
    static ScopedHomePageHook::Hook hook;
    return hook;
}
} // namespace

void openHomePage(const QString& address) {
    if (currentHook()) {
        currentHook()(address);
        return;
    }
    QDesktopServices::openUrl(QUrl(address));
}

ScopedHomePageHook::ScopedHomePageHook(Hook hook) : m_previous(std::move(currentHook())) {
    currentHook() = std::move(hook);
}

ScopedHomePageHook::~ScopedHomePageHook() {
    currentHook() = std::move(m_previous);
}

} // namespace nv
