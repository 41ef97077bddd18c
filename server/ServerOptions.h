#pragma once

#include "server/ServerSettings.h"
#include "server/net/Listener.h"

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace nv {

/// A command line the server cannot run with; the message says what is wrong.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// What the command line of NvServer asks for.
struct ServerOptions {
    ServerSettings server;     ///< data folder, database password, login delay
    ListenerSettings listener; ///< address, port, limits
    bool headless = false;     ///< no window and no icon even with a desktop session
};

/// Whether the arguments ask for the window: not with --headless, and not for --help or --version,
/// which must work without a display. Looked at before the application object exists, because only
/// a desktop session may have a QApplication.
bool wantsHostWindow(const QStringList& arguments);

/// Reads the command line (the application object must exist: the default data folder lies beside
/// the program). --help and --version print their text and end the program. Throws UsageError.
ServerOptions parseServerOptions(const QStringList& arguments);

} // namespace nv
