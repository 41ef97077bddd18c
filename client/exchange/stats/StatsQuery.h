#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace nv {

/// One attribute of zc_Item the statistics window counts by: its label (also the column alias in the
/// query and the chart's label source) and the column text as it stands in the query.
struct StatsDimension {
    const char* label;
    const char* column;
};

/// The six dimensions in the order of the choice group.
const std::array<StatsDimension, 6>& statsDimensions();

/// The chart kinds in the order of the choice group: "barseries", "pieseries", "lineseries".
const QStringList& statsChartKinds();

/// "select <column> as <label>,count(*) as <countLabel> from  zc_Item group by <column>"; an unknown
/// label gives an empty text.
QString statsQueryText(const QString& dimensionLabel, const QString& countLabel);

/// The text a group shows in chart and table: the value, or "（空）" for the rows without one.
QString statsGroupText(const QString& value, bool isNull);

/// Percentage text of a pie slice, one decimal: 25 of 200 gives "12.5%".
QString statsPercentText(qint64 value, qint64 total);

} // namespace nv
