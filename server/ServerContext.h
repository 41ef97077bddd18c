#pragma once

#include "ServerSettings.h"
#include "SessionRegistry.h"
#include "StatementLog.h"

namespace nv {

/// What every remote-object instance of one server shares: the settings, the statement log and the
/// registry through which a report object finds the main object of its client. Outlives all instances.
struct ServerContext {
    ServerSettings settings;
    StatementLog log;
    SessionRegistry sessions;

    explicit ServerContext(ServerSettings serverSettings) : settings(std::move(serverSettings)) {}
};

} // namespace nv
