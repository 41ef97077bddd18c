#pragma once

#include <QtGlobal>

namespace nv::bench {

/// Resident set size of this process now (VmRSS), in bytes; -1 when unknown.
qint64 residentBytes();
/// Peak resident set size of this process (VmHWM), in bytes; -1 when unknown.
qint64 peakResidentBytes();
/// Starts the peak over from the current size (Linux: "5" into /proc/self/clear_refs); false when
/// the system does not allow it, and the peak then includes everything before.
bool resetPeakResident();

} // namespace nv::bench
