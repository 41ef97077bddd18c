// Moving through the visible rows: first, next, prior, last, record numbers, bookmarks and locate.
// Every move posts (or cancels) a record being edited first, and fetches further packets when it
// passes the last row received.

#include "DataSetImpl.h"
#include "DataSetMessages.h"
#include "FieldValue.h"
#include "PackedValue.h"

namespace nv {

// Clears both end flags, leaving callers such as first() and last() to set the one they mean
// afterwards. Observers hear of a move only when the position changes, so first() on row 0 sends
// no notice.
void ClientDataSet::Impl::moveTo(int position) {
    const int before = cur;
    cur = position;
    atBof = false;
    atEof = false;
    if (cur != before)
        notifyRecordMoved();
}

// Maps a natural row (an index into the store) to its position in the visible rows, or -1. A
// negative row, as rowOfBookmark gives for a bad bookmark, returns -1 at once.
int ClientDataSet::Impl::indexInView(int row) const {
    if (row < 0)
        return -1;
    if (cur >= 0 && cur < int(view.size()) && view[size_t(cur)] == row)
        return cur;
    const auto it = std::find(view.begin(), view.end(), row);
    return it == view.end() ? -1 : int(it - view.begin());
}

void ClientDataSet::first() {
    d->checkActive();
    d->checkBrowseMode();
    d->fire(d->events.beforeScroll);
    // The argument is a one-based record number, as setRecNo passes it: first() asks for record 1,
    // next() for cur + 2, the record after the current one.
    d->ensureVisible(1);
    d->moveTo(d->view.empty() ? -1 : 0);
    d->atBof = true;
    d->atEof = d->view.empty();
    d->fire(d->events.afterScroll);
}

void ClientDataSet::next() {
    d->checkActive();
    d->checkBrowseMode();
    d->fire(d->events.beforeScroll);
    d->ensureVisible(d->cur + 2);
    // With no row after the current one, cur stays and only eof is set, with no record-moved
    // notice.
    if (d->cur + 1 < int(d->view.size()))
        d->moveTo(d->cur + 1);
    else
        d->atEof = true;
    d->fire(d->events.afterScroll);
}

void ClientDataSet::prior() {
    d->checkActive();
    d->checkBrowseMode();
    d->fire(d->events.beforeScroll);
    // At position 0, or -1 on an empty view, only bof is set.
    if (d->cur > 0)
        d->moveTo(d->cur - 1);
    else
        d->atBof = true;
    d->fire(d->events.afterScroll);
}

void ClientDataSet::last() {
    d->checkActive();
    d->checkBrowseMode();
    d->fire(d->events.beforeScroll);
    // Rows are added only if not everything was fetched; only then are observers told, before the
    // move.
    const bool fetched = !d->allFetched;
    d->fetchToEnd();
    if (fetched)
        d->notifyDataSetChanged();
    d->moveTo(int(d->view.size()) - 1);
    d->atEof = true;
    d->atBof = d->view.empty();
    d->fire(d->events.afterScroll);
}

bool ClientDataSet::eof() const {
    // An inactive dataset is at both ends, so loops on eof() or bof() end at once.
    return !d->active() || d->atEof;
}

bool ClientDataSet::bof() const {
    return !d->active() || d->atBof;
}

int ClientDataSet::recordCount() const {
    if (!d->active())
        return 0;
    int count = int(d->view.size());
    // The record being inserted is not a row yet; valueAt() still reaches it at its position.
    if (d->state == DataSetState::Insert && d->indexInView(d->editRow) >= 0)
        --count;
    return count;
}

int ClientDataSet::recNo() const {
    return d->active() && d->cur >= 0 ? d->cur + 1 : 0;
}

void ClientDataSet::setRecNo(int recNo) {
    d->checkActive();
    d->checkBrowseMode();
    // Rows up to the asked-for number are requested before clamping. With 10 rows, recNo 25 goes
    // to position 9 and recNo 0 to position 0; if that is already current, no scroll events fire.
    d->ensureVisible(recNo);
    if (d->view.empty())
        return;
    const int position = std::clamp(recNo, 1, int(d->view.size())) - 1;
    if (position == d->cur)
        return;
    d->fire(d->events.beforeScroll);
    d->moveTo(position);
    d->fire(d->events.afterScroll);
}

bool ClientDataSet::isEmpty() const {
    // During an insert the dataset is not empty even when recordCount() is 0.
    return recordCount() == 0 && d->state != DataSetState::Insert;
}

// A bookmark id holds the generation in its high 32 bits and the natural row in its low 32:
// generation 3, row 7 is (3 << 32) | 7. A bookmark from another generation, or past the stored
// rows, gives -1.
int ClientDataSet::Impl::rowOfBookmark(const Bookmark& bookmark) const {
    if (!active() || !bookmark.isValid() || quint32(bookmark.id >> 32) != generation)
        return -1;
    const qint64 row = bookmark.id & 0xffffffff;
    return row < store.rowCount() ? int(row) : -1;
}

Bookmark ClientDataSet::bookmark() const {
    if (!d->active())
        return Bookmark();
    const int row = d->naturalRow();
    return row >= 0 ? Bookmark{d->bookmarkOf(row)} : Bookmark();
}

void ClientDataSet::gotoBookmark(const Bookmark& bookmark) {
    d->checkActive();
    d->checkBrowseMode();
    // A bookmark whose row is stored but not among the visible rows also throws.
    const int position = d->indexInView(d->rowOfBookmark(bookmark));
    if (position < 0)
        throw DataSetError(dsmsg::recordNotFound());
    d->fire(d->events.beforeScroll);
    d->moveTo(position);
    d->fire(d->events.afterScroll);
}

bool ClientDataSet::bookmarkValid(const Bookmark& bookmark) const {
    return d->indexInView(d->rowOfBookmark(bookmark)) >= 0;
}

// Reads each listed field through a temporary record context on `row`, so readField sees that row,
// or the edit buffer when it is the row being edited; the guard restores the previous context on
// return. The first mismatching field returns false.
bool ClientDataSet::Impl::rowMatches(int row, const std::vector<int>& fieldIndexes,
                                     const QVariantList& values, quint8 options) {
    RecordContext record;
    record.row = row;
    if (editing() && row == editRow)
        record.buffer = &editBuffer;
    ContextGuard guard(*this, &record);
    for (size_t i = 0; i < fieldIndexes.size(); ++i) {
        const Field& field = *fields[size_t(fieldIndexes[i])];
        const QVariant& wanted = values[qsizetype(i)];
        const QVariant actual = readField(fieldIndexes[i]);
        // An invalid and a null QVariant both count as null: two nulls match, one null against a
        // value does not.
        const bool wantedNull = !wanted.isValid() || wanted.isNull();
        const bool actualNull = !actual.isValid() || actual.isNull();
        if (wantedNull || actualNull) {
            if (wantedNull != actualNull)
                return false;
            continue;
        }
        // Strings compare as text, also a string value in a non-numeric field; LocatePartialKey
        // matches a prefix, so key "Sm" finds "Smith".
        if (field.isText() || (actual.typeId() == QMetaType::QString && !field.isNumeric())) {
            const QString text = actual.toString();
            const QString key = wanted.toString();
            const Qt::CaseSensitivity cs =
                (options & LocateCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            const bool match =
                (options & LocatePartialKey) ? text.startsWith(key, cs) : text.compare(key, cs) == 0;
            if (!match)
                return false;
            continue;
        }
        // Compare in the field's own type: the value searched for is converted as if it were written.
        const QVariant converted = coerceFieldValue({field.dataType(), 0, field.displayLabel()}, wanted);
        QByteArray a;
        QByteArray b;
        packed::append(a, actual);
        packed::append(b, converted);
        if (a != b) {
            // Integers and floats of equal value still match.
            if (!(field.isNumeric() && actual.toDouble() == converted.toDouble()))
                return false;
        }
    }
    return true;
}

// Field names come in one string split by splitFieldNames, and values pair with them by position;
// an unknown name, an empty list or a count mismatch throws.
bool ClientDataSet::locate(const QString& fieldNames, const QVariantList& values, quint8 options) {
    d->checkActive();
    d->checkBrowseMode();
    const QStringList names = splitFieldNames(fieldNames);
    std::vector<int> indexes;
    for (const QString& name : names) {
        const int index = d->findFieldIndex(name);
        if (index < 0)
            throw DataSetError(dsmsg::fieldNotFound(name));
        indexes.push_back(index);
    }
    if (indexes.empty() || qsizetype(indexes.size()) != values.size())
        throw DataSetError(dsmsg::locateValueCount());

    int found = -1;
    for (size_t i = 0; i < d->view.size() && found < 0; ++i)
        if (d->rowMatches(d->view[i], indexes, values, options))
            found = int(i);
    // Not among the rows received so far: fetch further packets and look at the new rows only.
    bool fetched = false;
    while (found < 0 && !d->allFetched) {
        // Only rows appended to base by this fetch are searched; a match that is not visible
        // leaves found at -1 and the search goes on.
        const size_t known = d->base.size();
        d->fetchPackets(d->readAhead());
        fetched = true;
        for (size_t i = known; i < d->base.size() && found < 0; ++i) {
            const int row = d->base[i];
            if (d->rowMatches(row, indexes, values, options))
                found = d->indexInView(row);
        }
    }
    // Observers hear of fetched rows even when nothing matched; a failed search fires no scroll
    // events.
    if (fetched)
        d->notifyDataSetChanged();
    if (found < 0)
        return false;
    d->fire(d->events.beforeScroll);
    d->moveTo(found);
    d->fire(d->events.afterScroll);
    return true;
}

} // namespace nv
