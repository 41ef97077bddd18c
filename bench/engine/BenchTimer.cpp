/*
 * Takes the median of a sorted copy and formats figures with English thousands separators.
 */
#include "BenchTimer.h"

#include <QLocale>
#include <algorithm>

namespace nv::bench {

double median(QVector<double> values) {
    if (values.isEmpty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    // {4,1,3,2} sorts to 1,2,3,4 with middle 2, giving (2+3)/2 = 2.5.
    return values.size() % 2 ? values.at(middle) : (values.at(middle - 1) + values.at(middle)) / 2.0;
}

QString grouped(double value, int decimals) {
    return QLocale(QLocale::English).toString(value, 'f', decimals);
}

} // namespace nv::bench
