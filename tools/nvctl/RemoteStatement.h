#pragma once

#include "ResultPrinter.h"

#include <QString>

namespace nv::wire {
class RemoteConnection;
}

namespace nv::nvctl {

/// Runs one statement through a logged-in connection to the server's main object, on its generic
/// query provider, and prints the outcome. A query (see returnsRows()) is opened and its rows are
/// fetched in packets until the last one and printed with `format`; memo and blob values, which the
/// server sends only on request, are fetched one by one, the row located by its key columns (or by its
/// other values when the result has no key). Any other statement is executed and reported as
/// "N row(s) affected". Failures raise wire::RemoteError with the server's text.
void runRemoteStatement(wire::RemoteConnection& connection, const QString& sql, ResultFormat format);

} // namespace nv::nvctl
