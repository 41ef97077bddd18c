// Local edits: append, insert, edit, post, cancel, delete. Each post or delete becomes a pending
// change of its row: an inserted row stays one pending insert however often it is edited, and an
// inserted row that is deleted again leaves nothing pending.

#include "DataSetImpl.h"
#include "DataSetMessages.h"
#include "core/ScopeGuard.h"

namespace nv {

void ClientDataSet::Impl::updateRecord() {
    if (editing())
        notify([](DataSetObserver* observer) { observer->onUpdateRecord(); });
}

void ClientDataSet::Impl::checkBrowseMode() {
    if (!editing())
        return;
    // Text typed into a control but not yet written may be the record's only change.
    updateRecord();
    if (!editing())
        return;
    if (modified)
        postUpdated();
    else
        q.cancel();
}

void ClientDataSet::Impl::leaveEditState() {
    state = DataSetState::Browse;
    editRow = -1;
    editBuffer.clear();
    modified = false;
    calcDirty = true;
}

void ClientDataSet::Impl::eraseFromBase(int row) {
    const auto it = std::find(base.begin(), base.end(), row);
    if (it != base.end())
        base.erase(it);
}

void ClientDataSet::Impl::beginInsert(bool append) {
    checkActive();
    checkBrowseMode();
    fire(events.beforeInsert);
    fire(events.beforeScroll);
    insertReturnRow = currentRow();
    // The new record is a row from the start (all values null), so that grids can show it in place.
    const QByteArray nulls(slotCount, '\0');
    const int row = store.addRow(store.put(reinterpret_cast<const uchar*>(nulls.constData()), nulls.size()),
                                 RowStatus::New);
    int position = int(view.size());
    if (!append && cur >= 0 && cur < int(view.size())) {
        position = cur;
        base.insert(std::find(base.begin(), base.end(), view[size_t(cur)]), row);
    } else {
        base.push_back(row);
    }
    view.insert(view.begin() + position, row);
    cur = position;
    atBof = atEof = false;
    editRow = row;
    editBuffer = QVector<QVariant>(slotCount);
    state = DataSetState::Insert;
    modified = false;
    calcDirty = true;
    {
        // A failing new-record handler takes the new record away again.
        ScopeGuard undo([this] {
            internalCancel();
            notifyDataSetChanged();
        });
        fire(events.onNewRecord);
        undo.dismiss();
    }
    // Values set by the new-record handler do not count as changes: an untouched new record is
    // cancelled, not posted, when the user moves away.
    modified = false;
    notifyStateChanged();
    notifyDataSetChanged();
    fire(events.afterInsert);
    fire(events.afterScroll);
}

void ClientDataSet::Impl::internalPost() {
    const int row = editRow;
    if (hasInternalCalc)
        computeInternalCalc(editBuffer, row);
    if (state == DataSetState::Insert) {
        store.setLocation(row, encode(editBuffer));
        store.setStatus(row, RowStatus::Inserted);
        changeLog.push_back(row);
    } else if (modified) {
        const RowStore::Location location = encode(editBuffer);
        if (store.status(row) == RowStatus::Unchanged) {
            originals.insert(row, store.location(row));
            store.setStatus(row, RowStatus::Modified);
            changeLog.push_back(row);
        }
        store.setLocation(row, location);
    }
    leaveEditState();
    invalidateCalc();
    placeRow(row);
}

void ClientDataSet::Impl::internalCancel() {
    if (state == DataSetState::Insert) {
        const int row = editRow;
        const int returnRow = insertReturnRow;
        const int position = indexInView(row);
        store.setStatus(row, RowStatus::Removed);
        eraseFromBase(row);
        if (position >= 0)
            view.erase(view.begin() + position);
        leaveEditState();
        const int back = indexInView(returnRow);
        cur = back >= 0 ? back : std::min(position, int(view.size()) - 1);
        if (view.empty()) {
            cur = -1;
            atBof = atEof = true;
        }
    } else {
        leaveEditState();
    }
    insertReturnRow = -1;
    invalidateCalc();
}

void ClientDataSet::append() {
    d->beginInsert(true);
}

void ClientDataSet::insert() {
    d->beginInsert(false);
}

void ClientDataSet::edit() {
    d->checkActive();
    if (d->editing())
        return;
    try {
        if (d->currentRow() < 0)
            throw DataSetError(dsmsg::emptyDataSet());
    } catch (const DataSetError& error) {
        if (d->events.onEditError && d->events.onEditError(*this, error.message()))
            return;
        throw;
    }
    d->fire(d->events.beforeEdit);
    d->editRow = d->currentRow();
    d->editBuffer = d->decodeRow(d->editRow);
    d->modified = false;
    d->state = DataSetState::Edit;
    d->calcDirty = true;
    d->notifyStateChanged();
    d->fire(d->events.afterEdit);
}

void ClientDataSet::Impl::postUpdated() {
    fire(events.beforePost);
    try {
        internalPost();
    } catch (const DataSetError& error) {
        if (events.onPostError && events.onPostError(q, error.message()))
            return;
        throw;
    }
    notifyStateChanged();
    notifyDataSetChanged();
    fire(events.afterPost);
}

void ClientDataSet::post() {
    d->checkActive();
    if (!d->editing())
        return;
    // A control's refused text is no error of the post itself: it reaches the caller unhandled.
    d->updateRecord();
    if (d->editing())
        d->postUpdated();
}

void ClientDataSet::cancel() {
    d->checkActive();
    if (!d->editing())
        return;
    d->fire(d->events.beforeCancel);
    const bool inserting = d->state == DataSetState::Insert;
    d->internalCancel();
    d->notifyStateChanged();
    if (inserting)
        d->notifyDataSetChanged();
    else
        d->notifyFieldChanged(nullptr);
    d->fire(d->events.afterCancel);
}

void ClientDataSet::deleteRecord() {
    d->checkActive();
    if (d->state == DataSetState::Insert) {
        cancel();
        return;
    }
    try {
        if (d->currentRow() < 0)
            throw DataSetError(dsmsg::emptyDataSet());
    } catch (const DataSetError& error) {
        if (d->events.onDeleteError && d->events.onDeleteError(*this, error.message()))
            return;
        throw;
    }
    d->fire(d->events.beforeDelete);
    d->fire(d->events.beforeScroll);
    const bool wasEditing = d->editing();
    if (wasEditing)
        d->leaveEditState(); // the edit is dropped with the row
    const int row = d->currentRow();
    switch (d->store.status(row)) {
    case RowStatus::Inserted:
    case RowStatus::New:
        // Never sent: it simply goes.
        d->store.setStatus(row, RowStatus::Removed);
        d->changeLog.erase(std::remove(d->changeLog.begin(), d->changeLog.end(), row), d->changeLog.end());
        d->eraseFromBase(row);
        break;
    case RowStatus::Unchanged:
        d->originals.insert(row, d->store.location(row));
        d->store.setStatus(row, RowStatus::Deleted);
        d->changeLog.push_back(row);
        break;
    case RowStatus::Modified:
        d->store.setStatus(row, RowStatus::Deleted); // keeps its original values and its place in the log
        break;
    case RowStatus::Deleted:
    case RowStatus::Removed:
        break;
    }
    const bool wasLast = d->cur == int(d->view.size()) - 1;
    d->view.erase(d->view.begin() + d->cur);
    if (d->view.empty()) {
        d->cur = -1;
        d->atBof = d->atEof = true;
    } else {
        // The next row becomes current; after the last row, the one before it, at the end.
        d->cur = std::min(d->cur, int(d->view.size()) - 1);
        d->atBof = false;
        d->atEof = wasLast && d->allFetched;
    }
    d->invalidateCalc();
    if (wasEditing)
        d->notifyStateChanged();
    d->notifyDataSetChanged();
    d->fire(d->events.afterDelete);
    d->fire(d->events.afterScroll);
}

void ClientDataSet::checkBrowseMode() {
    d->checkActive();
    d->checkBrowseMode();
}

void ClientDataSet::updateRecord() {
    d->checkActive();
    d->updateRecord();
}

bool ClientDataSet::modified() const {
    return d->editing() && d->modified;
}

int ClientDataSet::changeCount() const {
    return int(d->changeLog.size());
}

} // namespace nv
