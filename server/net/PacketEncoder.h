#pragma once

#include "core/ColumnInfo.h"
#include "engine/Engine.h"

#include <QtGlobal>

namespace nv {

class ProviderCursor;

namespace wire {
class PacketWriter;
}

/// Writes one stored value as the wire carries a column of `type`: yes/no columns as booleans, dates
/// and date-times tagged, decimals as text with two decimals, texts, numbers and bytes as they are
/// stored. A value whose storage does not fit its column (the database does not enforce types)
/// travels as it is stored, so that nothing is lost.
void writeStoredValue(wire::PacketWriter& writer, const RawValue& value, FieldType type);

/// Reads rows of an open result straight into a packet: up to `maxRows` rows (-1: no count limit),
/// and no further row once the packet holds `byteBudget` bytes, so that a packet ends early rather
/// than grow past the frame limit. Deferred blob and memo values are written as deferred, withheld
/// columns (the cursor's withheldMask()) as null. Returns
/// the number of rows written; the cursor stands on the next row (or at its end).
int writeCursorRows(ProviderCursor& cursor, wire::PacketWriter& writer, int maxRows, qsizetype byteBudget);

} // namespace nv
