#pragma once

// CBOR encoding of requests: one map per request, its kind under "req" (docs/protocol.md).

#include "Protocol.h"

#include <QByteArrayView>

namespace nv::wire {

/// The CBOR item (a frame's payload) of a request. Throws ProtocolError when a value in it cannot
/// travel (an unsupported QVariant type).
QByteArray encodeRequest(const Request& request);

/// Reads a request from a frame's payload. Throws ProtocolError, with a message naming the problem,
/// for anything malformed: invalid or truncated CBOR, trailing bytes, an unknown "req", a missing
/// key or one of the wrong type, inconsistent change-set rows, nesting deeper than kMaxNesting.
/// Keys may come in any order; unknown keys are ignored.
Request decodeRequest(QByteArrayView payload);

/// The "req" word of a request ("hello", "open", ...), for logs and messages.
const char* requestName(const Request& request);

} // namespace nv::wire
