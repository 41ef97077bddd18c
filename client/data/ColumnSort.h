#pragma once

#include <QString>

namespace nv {

class ClientDataSet;

/// The order a grid column title shows after a title click.
enum class SortDirection { Ascending, Descending };

/// The sorting step of a grid title click: when the dataset is not sorted by field names, it is sorted
/// by `fieldName` ascending; otherwise it switches to the named index "i" + fieldName (defined on
/// first use, that field descending). Successive clicks therefore alternate between ascending and
/// descending, whichever column is clicked. Returns the order now in force.
SortDirection toggleSortByField(ClientDataSet& dataSet, const QString& fieldName);

} // namespace nv
