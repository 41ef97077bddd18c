#pragma once

#include "core/Error.h"

namespace nv {

/// An error reported by the database engine or the SQL translator, and the server's refusals built
/// on it. The message is the text that travels to the client unchanged, so it must be readable on
/// its own; a refusal a client may act on also carries an errc code.
class EngineError : public Error {
public:
    using Error::Error;
};

} // namespace nv
