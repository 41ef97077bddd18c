#pragma once

#include "StatementRule.h"
#include "engine/Engine.h"

#include <functional>

namespace nv {

/// How a provider reaches its database: the instance's connection (opened on first use, so that a
/// missing file surfaces at the first data request), a way to open a further connection to the same
/// database for reading, and the gate its statements pass.
///
/// Open results are read on a connection of their own (one per provider): a result that is fetched in
/// packets keeps its read snapshot until its last row, and a write transaction on a connection that
/// still holds an older snapshot fails at once ("database is locked") as soon as anyone else has
/// written meanwhile. Commands, change sets and blob reads run on the instance's connection, which thus
/// never holds a pending statement between requests.
struct DatabaseAccess {
    std::function<Connection&()> connection;
    /// Opens a reading connection to the database of `connection` (opening that one first).
    std::function<std::unique_ptr<Connection>()> openReader;
    StatementGate gate{nullptr};
};

} // namespace nv
