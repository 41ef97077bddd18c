#pragma once

// Printing for the benchmarks: lines to standard output at once, figures with separators,
// ratios beside the goal they are measured against, and the machine's load.

#include <QString>
#include <QStringList>

namespace nv::bench {

/// The seed of the generated demo register: the same in every benchmark, so that their figures compare.
inline constexpr quint32 kDemoSeed = 20260630;
/// The register read by the benchmarks: every item, ordered by category and item number.
inline const QString kRegisterQuery = QStringLiteral("select * from zc_Item order by ItemType,ItemNO");

/// Prints one line and flushes, so that a long run shows its progress.
void say(const QString& line);
/// A positive integer from the environment, or `fallback`.
int settingOf(const char* variable, int fallback);
/// The item count: the first argument, else NV_BENCH_ITEMS, else 1,000,000.
int itemCount(const QStringList& arguments);
/// "12.34 ms" below 100 ms, "1,234 ms" above.
QString msText(double ms);
/// Rows (or requests) per second, grouped.
QString rateText(double count, double ms);
/// The three load averages of /proc/loadavg ("1.23 0.98 0.75"), or "?" when unknown.
QString loadAverage();

/// How a measured ratio is compared with its goal.
enum class Goal : quint8 {
    AtLeast, ///< the ratio should be at least the goal
    AtMost,  ///< the ratio should be at most the goal (times: lower is better)
};

/// "  NvServer / direct SQLite          0.85x  (goal >= 0.80x: met)". A ratio that cannot be computed
/// (a zero on either side) prints "n/a".
QString ratioLine(const QString& label, double ratio, double goal, Goal kind);

} // namespace nv::bench
