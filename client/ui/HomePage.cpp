/*
 * Opens an address with the desktop's handler unless a hook replaces it. ScopedHomePageHook keeps
 * that hook in one function-local static and puts the previous hook back when it ends, so nested
 * scopes unwind in reverse order.
 */
#include "HomePage.h"

#include "widgets/MessageBox.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace nv {

namespace {
ScopedHomePageHook::Hook& currentHook() {
    static ScopedHomePageHook::Hook hook;
    return hook;
}
} // namespace

QString noBrowserMessage(const QString& address) {
    const QUrl url(address);
    const QString where = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : address;
    return QStringLiteral("没有找到可以打开主页的浏览器。\n用户手册在：\n%1").arg(where);
}

void openHomePage(const QString& address, QWidget* parent) {
    if (currentHook()) {
        currentHook()(address);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl(address)))
        showInformation(parent, noBrowserMessage(address));
}

// The outer hook is moved aside before the new one is installed, and the destructor moves it back.
ScopedHomePageHook::ScopedHomePageHook(Hook hook) : m_previous(std::move(currentHook())) {
    currentHook() = std::move(hook);
}

ScopedHomePageHook::~ScopedHomePageHook() {
    currentHook() = std::move(m_previous);
}

} // namespace nv
