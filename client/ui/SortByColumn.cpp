/*
 * Sorts the grid's dataset by the clicked column's field and makes that column the only one with a
 * sort mark. Bad columns, columns without a field and unknown fields change nothing.
 */
#include "SortByColumn.h"

#include "client/data/ColumnSort.h"
#include "dataset/ClientDataSet.h"
#include "widgets/DBGridEh.h"

namespace nv {

void SortByColumn(DBGridEh& grid, int column) {
    ClientDataSet* dataSet = grid.dataSet();
    if (!dataSet || column < 0 || column >= grid.columnCount())
        return;
    const QString fieldName = grid.column(column).fieldName;
    if (fieldName.isEmpty() || !dataSet->findField(fieldName))
        return;
    // The mark follows the direction the toggle reports, so it shows the order the dataset
    // actually has.
    const SortDirection direction = toggleSortByField(*dataSet, fieldName);
    grid.clearSortMarks();
    grid.setSortMark(column,
                     direction == SortDirection::Ascending ? SortMark::Ascending : SortMark::Descending);
}

} // namespace nv
