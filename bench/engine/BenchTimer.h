#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QVector>

namespace nv::bench {

/// The median of measured values (the mean of the middle two for an even count); 0 for none.
double median(QVector<double> values);

/// Milliseconds since the timer started, with sub-millisecond resolution.
inline double elapsedMs(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

/// A figure with thousands separators and the given decimals ("1,234,567.8").
QString grouped(double value, int decimals = 0);

} // namespace nv::bench
