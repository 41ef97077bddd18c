/*
 * Holds the printing and parsing helpers the benchmarks share: settings come from the command line
 * or the environment with a fallback, times and rates are formatted through grouped, and ratioLine
 * sets a measured ratio beside its goal.
 */
#include "BenchOutput.h"

#include "BenchTimer.h"

#include <QFile>
#include <cmath>
#include <cstdio>

namespace nv::bench {

void say(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

int settingOf(const char* variable, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(variable, &ok);
    // Zero, negative and unparseable values all fall back.
    return ok && value > 0 ? value : fallback;
}

int itemCount(const QStringList& arguments) {
    bool ok = false;
    // Index 0 is the program name, so the count is the first real argument; a bad one falls
    // through to the environment.
    if (arguments.size() > 1) {
        const int items = arguments.at(1).toInt(&ok);
        if (ok && items > 0)
            return items;
    }
    return settingOf("NV_BENCH_ITEMS", 1000000);
}

QString msText(double ms) {
    return grouped(ms, ms < 100 ? 2 : 0) + QStringLiteral(" ms");
}

QString rateText(double count, double ms) {
    // A zero or negative time gives "n/a" instead of a division by zero; 500 rows in 250 ms give
    // "2,000".
    return ms > 0 ? grouped(count / (ms / 1000.0)) : QStringLiteral("n/a");
}

QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    const QList<QByteArray> parts = file.readAll().simplified().split(' ');
    if (parts.size() < 3)
        return QStringLiteral("?");
    return QString::fromLatin1(parts[0] + ' ' + parts[1] + ' ' + parts[2]);
}

QString ratioLine(const QString& label, double ratio, double goal, Goal kind) {
    const QString sign = kind == Goal::AtLeast ? QStringLiteral(">=") : QStringLiteral("<=");
    QString measured = QStringLiteral("n/a");
    QString verdict = QStringLiteral("not measured");
    // NaN, infinities, zero and negatives print "n/a"; 0.85 against 0.80 with AtLeast prints
    // "0.85x" and "met".
    if (std::isfinite(ratio) && ratio > 0) {
        measured = QString::number(ratio, 'f', 2) + QLatin1Char('x');
        const bool met = kind == Goal::AtLeast ? ratio >= goal : ratio <= goal;
        verdict = met ? QStringLiteral("met") : QStringLiteral("MISSED");
    }
    return QStringLiteral("  %1 %2  (goal %3 %4x: %5)")
        .arg(label.leftJustified(44), measured.rightJustified(7), sign, QString::number(goal, 'f', 2),
             verdict);
}

} // namespace nv::bench
