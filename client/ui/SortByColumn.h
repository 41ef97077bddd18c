#pragma once

namespace nv {

class DBGridEh;

/// The grid title click of the list windows: sorts the grid's dataset by the clicked column's field,
/// alternating between ascending (by field names) and descending (the named index "i" + field) with
/// every click, whichever column is clicked, and shows the order as the column title's sort mark (the
/// other columns lose theirs). Does nothing for a column without field or while the dataset is closed.
void SortByColumn(DBGridEh& grid, int column);

} // namespace nv
