#pragma once

// The random source of the demo-data generator. The engine (mt19937) is fully defined by the C++
// standard and every draw is mapped to a range here, by hand, so a seed gives the same rows with any
// standard library; std::uniform_int_distribution would not.

#include "DemoVocabulary.h"

#include <QStringList>
#include <QVector>
#include <random>

namespace nv::demo {

class Random {
public:
    explicit Random(quint32 seed) : m_engine(seed) {}

    /// A number in [0, n); n must be positive.
    quint32 below(quint32 n) { return quint32((quint64(m_engine()) * n) >> 32); }
    /// A number in [low, high].
    int between(int low, int high) { return low + int(below(quint32(high - low + 1))); }
    /// True with the given chance in percent.
    bool percent(int chance) { return below(100) < quint32(chance); }

    template <typename T> const T& pick(const QVector<T>& values) {
        return values.at(below(quint32(values.size())));
    }
    const QString& pick(const QStringList& values) { return values.at(below(quint32(values.size()))); }

    /// The position of one entry, chosen in proportion to the weights.
    int weightedIndex(const QVector<Weighted>& values) {
        int total = 0;
        for (const Weighted& entry : values)
            total += entry.weight;
        int draw = int(below(quint32(total)));
        for (int i = 0; i < values.size(); ++i) {
            if (draw < values.at(i).weight)
                return i;
            draw -= values.at(i).weight;
        }
        return int(values.size()) - 1;
    }
    /// One value, chosen in proportion to the weights.
    const QString& pick(const QVector<Weighted>& values) { return values.at(weightedIndex(values)).value; }

private:
    std::mt19937 m_engine;
};

} // namespace nv::demo
