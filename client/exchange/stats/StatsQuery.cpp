/*
 * Builds the statistics query and its display texts. A fixed table pairs each dimension label with
 * its column. The query selects that column under the label as alias, counts rows under the count
 * label, and groups by the column. The group and percent helpers format each result row.
 */
#include "StatsQuery.h"

namespace nv {

const std::array<StatsDimension, 6>& statsDimensions() {
    // Each column text carries a space on both sides, so the query can join it to its neighbours
    // without adding separators.
    static const std::array<StatsDimension, 6> dimensions{{{"使用部门", " Depart "},
                                                           {"资产分类", " ItemType "},
                                                           {"增加方式", " IncType "},
                                                           {"使用情况", " Use "},
                                                           {"存放地点", " Area "},
                                                           {"保管人员", " BgEmpoyee "}}};
    return dimensions;
}

const QStringList& statsChartKinds() {
    static const QStringList kinds{QStringLiteral("barseries"), QStringLiteral("pieseries"),
                                   QStringLiteral("lineseries")};
    return kinds;
}

QString statsQueryText(const QString& dimensionLabel, const QString& countLabel) {
    for (const StatsDimension& dimension : statsDimensions()) {
        // The label must match exactly; no match falls through to the empty text.
        if (dimensionLabel == QString::fromUtf8(dimension.label)) {
            const QString column = QString::fromUtf8(dimension.column);
            return QStringLiteral("select ") + column + QStringLiteral(" as ") + dimensionLabel +
                   QStringLiteral(",count(*) as ") + countLabel + QStringLiteral(" from ") +
                   QStringLiteral(" zc_Item ") + QStringLiteral("group by ") + column;
        }
    }
    return QString();
}

QString statsGroupText(const QString& value, bool isNull) {
    return isNull ? QStringLiteral("（空）") : value;
}

QString statsPercentText(qint64 value, qint64 total) {
    // A total of zero or less would divide by zero.
    if (total <= 0)
        return QStringLiteral("0%");
    // For example, 1 of 3 gives 33.333…, printed as "33.3%".
    return QString::number(double(value) * 100.0 / double(total), 'f', 1) + QLatin1Char('%');
}

} // namespace nv
