#pragma once

#include "core/Error.h"

namespace nv {

/// A failure of the client's own helpers (not a server refusal, which arrives as wire::RemoteError):
/// the message is shown to the user as it stands.
class ClientError : public Error {
public:
    explicit ClientError(const QString& message) : Error(message) {}
};

} // namespace nv
