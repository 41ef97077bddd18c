#pragma once

// CBOR encoding of change sets: {"provider", "columns", "rows": [{"kind", "original", "current",
// "changed"}]}; a row carries only the parts its kind uses.

#include "Protocol.h"

#include <QCborStreamWriter>

namespace nv::wire {

class CborInput;

void writeChangeSet(QCborStreamWriter& out, const ChangeSet& set);
/// Reads a change set and checks that every row fits its kind and the column count (an Insert has
/// current values only, a Delete original values only, a Modify both and one changed flag per
/// column). Throws ProtocolError otherwise.
ChangeSet readChangeSet(CborInput& in);

} // namespace nv::wire
