#pragma once

#include <QString>

namespace nv {

/// The kinds of request a connection sends.
enum class RequestKind { Hello, Call, Open, Fetch, Blob, Execute, Apply, ApplyAll, Close, Bye };

/// Whether a request may run before the connection's user has logged in: naming the object, listing,
/// creating and deleting account sets, choosing one, the server's date, the user list of the login box
/// and the login itself, and reading (and renaming in) the account-set list. `name` is the operation's
/// or the provider's name (compared without regard to case); unused for Hello and Bye.
bool allowedBeforeLogin(RequestKind kind, const QString& name);

} // namespace nv
