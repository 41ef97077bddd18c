#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace nv {

/// Opens an address (the home page: the user manual) with the desktop's default handler, or hands it
/// to the installed hook instead. When the desktop has no handler (no browser registered), a box over
/// `parent` says so and names where the manual is, so that it can be opened by hand.
void openHomePage(const QString& address, QWidget* parent = nullptr);

/// The text of that box for `address`: a local file is named by its path.
QString noBrowserMessage(const QString& address);

/// Takes the place of the desktop's handler while it lives (tests, scripted runs); the previous hook
/// comes back when it is destroyed.
class ScopedHomePageHook {
public:
    using Hook = std::function<void(const QString&)>;
    explicit ScopedHomePageHook(Hook hook);
    ~ScopedHomePageHook();
    ScopedHomePageHook(const ScopedHomePageHook&) = delete;
    ScopedHomePageHook& operator=(const ScopedHomePageHook&) = delete;

private:
    Hook m_previous;
};

} // namespace nv
