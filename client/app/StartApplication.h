#pragma once

#include <memory>

namespace nv {

class TData;
struct SessionInfo;

/// How long the splash window stands alone before the first dialog, in milliseconds.
inline constexpr int kSplashMs = 2500;

/// The client's start-up: the splash window, the data module, the server-address dialog, the
/// account-set chooser (which connects to the server) and the login dialog, in this order. Any
/// cancelled dialog, failed connection, unopened account set or error ends the start-up without a
/// message of its own (the dialogs have shown theirs). Returns the data module, connected and logged
/// in, when the user logged in (the main window takes it over); null otherwise. The splash window is
/// gone when it returns.
std::unique_ptr<TData> StartApplication(SessionInfo& session, int splashMs = kSplashMs);

} // namespace nv
