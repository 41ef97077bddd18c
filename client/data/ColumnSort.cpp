/*
 * Switches a dataset between a sort by field names and a descending named index, one step per
 * call.
 */
#include "ColumnSort.h"

#include "dataset/ClientDataSet.h"

namespace nv {

SortDirection toggleSortByField(ClientDataSet& dataSet, const QString& fieldName) {
    // After a switch to the named index the field names are empty, so the next call returns to
    // ascending.
    if (dataSet.indexFieldNames().isEmpty()) {
        dataSet.setIndexName(QString());
        dataSet.setIndexFieldNames(fieldName);
        return SortDirection::Ascending;
    }
    // The field "Name" gives the index "iName", which is defined once and reused on later clicks.
    const QString indexName = QStringLiteral("i") + fieldName;
    if (!dataSet.hasIndexDef(indexName))
        dataSet.addIndexDef(indexName, fieldName, fieldName);
    dataSet.setIndexFieldNames(QString());
    dataSet.setIndexName(indexName);
    return SortDirection::Descending;
}

} // namespace nv
