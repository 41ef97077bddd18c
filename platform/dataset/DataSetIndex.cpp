// Which rows are visible and in what order: the record filter, the sort by field names or by a
// named index. The rows themselves never move; the view is a vector of row ids.

#include "DataSetImpl.h"
#include "DataSetMessages.h"
#include "PackedValue.h"
#include "ValueCompare.h"

namespace nv {

// Splits on ";", then trims each part. The second check is needed because SkipEmptyParts keeps
// blank parts: " Name ; ;City" gives "Name" and "City", and the " " part trims to nothing and is
// dropped.
QStringList splitFieldNames(const QString& names) {
    QStringList result;
    for (const QString& part : names.split(u';', Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            result.append(name);
    }
    return result;
}

// Field names win over a named index; with both empty the sort stays empty and rows keep base
// order. Every name is resolved before sortFields is replaced, so a throw for an unknown index, an
// unknown field or a calculated field leaves the previous sort in place.
void ClientDataSet::Impl::resolveSort() {
    QStringList names;
    QStringList descending;
    if (!indexFieldNames.isEmpty()) {
        names = splitFieldNames(indexFieldNames);
    } else if (!indexName.isEmpty()) {
        const auto def = std::find_if(indexDefs.begin(), indexDefs.end(), [&](const IndexDef& index) {
            return index.name.compare(indexName, Qt::CaseInsensitive) == 0;
        });
        if (def == indexDefs.end())
            throw DataSetError(dsmsg::indexNotFound(indexName));
        names = def->fields;
        descending = def->descFields;
    }
    std::vector<SortField> resolved;
    for (const QString& name : names) {
        const int field = findFieldIndex(name);
        if (field < 0)
            throw DataSetError(dsmsg::fieldNotFound(name));
        // Sorting reads packed stored values by slot, so a field without a slot (calculated)
        // cannot take part.
        const int slot = slotOfField[size_t(field)];
        if (slot < 0)
            throw DataSetError(dsmsg::calculatedInIndex(fields[size_t(field)]->displayLabel()));
        // A field is descending when its name, ignoring case, appears among the index's descending
        // names. Decimal fields compare as numbers although stored as text.
        resolved.push_back(SortField{slot, descending.contains(name, Qt::CaseInsensitive),
                                     fields[size_t(field)]->dataType() == FieldType::Decimal});
    }
    sortFields = std::move(resolved);
}

// An unposted new row (status New) always passes, so the record being inserted stays visible until
// it is posted. For the row under edit the handler reads the edit buffer rather than the stored
// values, and the guard restores the previous context even if the handler throws.
bool ClientDataSet::Impl::passesFilter(int row) {
    if (!filterActive() || store.status(row) == RowStatus::New)
        return true;
    RecordContext record;
    record.row = row;
    if (editing() && row == editRow)
        record.buffer = &editBuffer;
    ContextGuard guard(*this, &record);
    return events.onFilterRecord(q);
}

// Compares stored values, not an edit buffer. `from` lets sortRows skip the first field it has
// already compared; each field's order is negated on its own when it is descending.
int ClientDataSet::Impl::compareRows(int a, int b, size_t from) const {
    const uchar* first = store.row(a);
    const uchar* second = store.row(b);
    for (size_t i = from; i < sortFields.size(); ++i) {
        const SortField& sort = sortFields[i];
        packed::ValueRef x;
        packed::ValueRef y;
        packed::read(packed::seek(first, sort.slot), x);
        packed::read(packed::seek(second, sort.slot), y);
        const int order = packed::compare(x, y, sort.numericText);
        if (order != 0)
            return sort.descending ? -order : order;
    }
    return 0;
}

void ClientDataSet::Impl::sortRows(std::vector<int>& rows) const {
    if (sortFields.empty() || rows.size() < 2)
        return;
    // The first sort value of every row is found once; further fields are read only on ties.
    struct Keyed {
        packed::ValueRef key;
        int row;
    };
    const SortField& first = sortFields.front();
    std::vector<Keyed> items;
    items.reserve(rows.size());
    for (const int row : rows) {
        Keyed item;
        item.row = row;
        packed::read(packed::seek(store.row(row), first.slot), item.key);
        items.push_back(item);
    }
    // Ties on the first field fall through to compareRows from the second field on. stable_sort
    // keeps the incoming order among rows equal on every field.
    const bool more = sortFields.size() > 1;
    std::stable_sort(items.begin(), items.end(), [&](const Keyed& a, const Keyed& b) {
        int order = packed::compare(a.key, b.key, first.numericText);
        if (first.descending)
            order = -order;
        if (order == 0 && more)
            order = compareRows(a.row, b.row, 1);
        return order < 0;
    });
    for (size_t i = 0; i < items.size(); ++i)
        rows[i] = items[i].row;
}

// Deleted and Removed rows leave the view. The current row stays current when it is still visible;
// otherwise the old position is clamped, so an old position of 7 with 5 visible rows becomes 4.
void ClientDataSet::Impl::rebuildView() {
    const int keep = currentRow();
    const int oldPosition = cur;
    view.clear();
    view.reserve(base.size());
    for (const int row : base) {
        const RowStatus status = store.status(row);
        if (status == RowStatus::Deleted || status == RowStatus::Removed)
            continue;
        if (passesFilter(row))
            view.push_back(row);
    }
    sortRows(view);
    cur = -1;
    const int found = indexInView(keep);
    if (found >= 0)
        cur = found;
    else if (!view.empty())
        cur = std::clamp(oldPosition, 0, int(view.size()) - 1);
    if (view.empty())
        atBof = atEof = true;
    invalidateCalc();
}

// Without a sort the new rows are simply appended. With a sort they are sorted among themselves
// and merged; std::merge takes from the first range on ties, which keeps earlier rows first.
void ClientDataSet::Impl::integrateRows(const std::vector<int>& rows) {
    std::vector<int> visible;
    if (filterActive()) {
        for (const int row : rows)
            if (passesFilter(row))
                visible.push_back(row);
    } else {
        visible = rows;
    }
    if (visible.empty())
        return;
    if (sortFields.empty()) {
        view.insert(view.end(), visible.begin(), visible.end());
        return;
    }
    sortRows(visible);
    const int keep = currentRow();
    std::vector<int> merged;
    merged.reserve(view.size() + visible.size());
    // Rows received earlier come first among equals, as in a stable sort of all rows.
    std::merge(view.begin(), view.end(), visible.begin(), visible.end(), std::back_inserter(merged),
               [this](int a, int b) { return compareRows(a, b) < 0; });
    view.swap(merged);
    if (keep >= 0)
        cur = indexInView(keep);
}

// A row not in the view is left alone. A row the filter now rejects is removed, and the row after
// it becomes current: at position 3 of 4 rows, 3 rows remain and cur becomes min(3, 2) = 2.
void ClientDataSet::Impl::placeRow(int row) {
    const int position = indexInView(row);
    if (position < 0)
        return;
    if (!passesFilter(row)) {
        view.erase(view.begin() + position);
        if (view.empty()) {
            cur = -1;
            atBof = atEof = true;
        } else {
            cur = std::min(position, int(view.size()) - 1);
        }
        return;
    }
    if (sortFields.empty())
        return;
    view.erase(view.begin() + position);
    // upper_bound places the row after the rows that compare equal to it, and cur follows the row.
    const auto it = std::upper_bound(view.begin(), view.end(), row,
                                     [this](int a, int b) { return compareRows(a, b) < 0; });
    cur = int(it - view.begin());
    view.insert(it, row);
}

// On an inactive dataset the names are only stored. On an open one, a pending edit is posted or
// cancelled first, then the new sort is resolved; a failure restores both old names before
// rethrowing.
void ClientDataSet::Impl::switchSort(const QString& fieldNames, const QString& index) {
    if (!active()) {
        indexFieldNames = fieldNames;
        indexName = index;
        return;
    }
    checkBrowseMode();
    const QString oldNames = indexFieldNames;
    const QString oldIndex = indexName;
    indexFieldNames = fieldNames;
    indexName = index;
    try {
        resolveSort();
    } catch (const DataSetError&) {
        indexFieldNames = oldNames;
        indexName = oldIndex;
        throw;
    }
    rebuildView();
    notifyDataSetChanged();
}

// ---- ClientDataSet: sorting and filtering ---------------------------------------------------------------

void ClientDataSet::setIndexFieldNames(const QString& names) {
    d->switchSort(names, QString());
}

const QString& ClientDataSet::indexFieldNames() const {
    return d->indexFieldNames;
}

// A definition with the same name, ignoring case, is replaced. The rows are re-sorted only when
// this index is the sort in use, that is, when no field names override it.
void ClientDataSet::addIndexDef(const QString& name, const QString& fields, const QString& descFields) {
    IndexDef def{name, splitFieldNames(fields), splitFieldNames(descFields)};
    const auto existing = std::find_if(d->indexDefs.begin(), d->indexDefs.end(), [&](const IndexDef& index) {
        return index.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (existing != d->indexDefs.end())
        *existing = def;
    else
        d->indexDefs.push_back(def);
    if (d->active() && d->indexFieldNames.isEmpty() && d->indexName.compare(name, Qt::CaseInsensitive) == 0) {
        d->resolveSort();
        d->rebuildView();
        d->notifyDataSetChanged();
    }
}

bool ClientDataSet::hasIndexDef(const QString& name) const {
    return std::any_of(d->indexDefs.begin(), d->indexDefs.end(), [&](const IndexDef& index) {
        return index.name.compare(name, Qt::CaseInsensitive) == 0;
    });
}

// An empty name clears the index sort. An unknown name throws before anything changes.
void ClientDataSet::setIndexName(const QString& name) {
    if (!name.isEmpty() && !hasIndexDef(name))
        throw DataSetError(dsmsg::indexNotFound(name));
    d->switchSort(QString(), name);
}

const QString& ClientDataSet::indexName() const {
    return d->indexName;
}

// A pending edit is settled before the flag changes. ensureVisible(1) fetches until at least one
// row is visible or every row is in, so an empty view means no row passes.
void ClientDataSet::setFiltered(bool on) {
    if (d->active())
        d->checkBrowseMode();
    d->filtered = on;
    if (!d->active())
        return;
    d->rebuildView();
    // Like a new filter text, the dataset stands on the first visible row afterwards.
    d->ensureVisible(1);
    d->cur = d->view.empty() ? -1 : 0;
    d->atBof = true;
    d->atEof = d->view.empty();
    d->notifyDataSetChanged();
}

bool ClientDataSet::filtered() const {
    return d->filtered;
}

} // namespace nv
