#pragma once

// CPU time, to go beside wall-clock figures: on a machine shared with other work the wall clock
// counts their time too, the CPU time of a side only its own.

#include <QtGlobal>

namespace nv::bench {

/// CPU time of this process so far (every thread, user and system), in milliseconds.
double processCpuMs();
/// CPU time of the calling thread so far, in milliseconds.
double threadCpuMs();
/// CPU time of another process of this machine so far (from /proc/PID/stat), in milliseconds; -1 when
/// unknown.
double otherProcessCpuMs(qint64 pid);

} // namespace nv::bench
