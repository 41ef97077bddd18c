// The change log: building the change set of the pending rows, applying it (alone, or together with
// other datasets' changes in one transaction), reconciling failed rows, cancelling pending changes.

#include "DataSetImpl.h"
#include "DataSetMessages.h"
#include "PackedValue.h"
#include "wire/RemoteConnection.h"

#include <QSet>

namespace nv {

namespace {

// New rows count as inserts like Inserted rows; every status other than these and Deleted is
// reported as a modify.
UpdateKind updateKindOf(RowStatus status) {
    switch (status) {
    case RowStatus::Inserted:
    case RowStatus::New:
        return UpdateKind::Insert;
    case RowStatus::Deleted:
        return UpdateKind::Delete;
    default:
        return UpdateKind::Modify;
    }
}

/// The packed bytes of one value.
QByteArrayView valueBytes(const uchar* row, int slot) {
    // seek finds where the slot's value starts and skip where it ends, so the view spans exactly
    // that value's packed bytes, ready for a byte compare.
    const uchar* start = packed::seek(row, slot);
    return QByteArrayView(start, packed::skip(start) - start);
}

} // namespace

// Reads the packed slots in order, since each read returns the start of the next value; slots
// mapped to column -1 are read to advance but not kept, and columns with no slot stay default
// QVariants.
wire::Row ClientDataSet::Impl::wireRow(const uchar* row) const {
    wire::Row values(columns.size());
    packed::ValueRef value;
    const uchar* p = row;
    for (int s = 0; s < slotCount; ++s) {
        p = packed::read(p, value);
        const int column = columnOfSlot[size_t(s)];
        if (column >= 0)
            values[column] = packed::toVariant(value);
    }
    return values;
}

// Lists the change-log rows in log order, leaving out rows whose status is not Inserted, Modified
// or Deleted. A modify sends original and current values with a changed flag per column; a delete
// sends only the original.
wire::ChangeSet ClientDataSet::Impl::buildChangeSet() const {
    wire::ChangeSet changes;
    changes.provider = provider;
    changes.columns = columns;
    changes.rows.reserve(qsizetype(changeLog.size()));
    for (const int row : changeLog) {
        wire::ChangeRow change;
        switch (store.status(row)) {
        case RowStatus::Inserted:
            change.kind = wire::ChangeKind::Insert;
            change.current = wireRow(store.row(row));
            break;
        case RowStatus::Modified: {
            change.kind = wire::ChangeKind::Modify;
            // originals maps a row to the location of its unchanged values, the same location
            // revertRow restores.
            const uchar* original = store.at(originals.value(row));
            const uchar* current = store.row(row);
            change.original = wireRow(original);
            change.current = wireRow(current);
            change.changed.fill(false, columns.size());
            for (int s = 0; s < slotCount; ++s) {
                const int column = columnOfSlot[size_t(s)];
                if (column >= 0)
                    change.changed[column] = valueBytes(original, s) != valueBytes(current, s);
            }
            break;
        }
        case RowStatus::Deleted:
            change.kind = wire::ChangeKind::Delete;
            change.original = wireRow(store.at(originals.value(row)));
            break;
        default:
            continue;
        }
        changes.rows.append(change);
    }
    return changes;
}

// Makes a row's pending change final locally. Values the server assigned to an insert are written
// into their slots as 64-bit integers and the row re-encoded; modified rows lose their saved
// original; deleted rows become Removed and leave base. The change log is left to the caller.
void ClientDataSet::Impl::commitRow(int row, const QVector<wire::AssignedValue>& assigned) {
    switch (store.status(row)) {
    case RowStatus::Inserted:
        if (!assigned.isEmpty()) {
            QVector<QVariant> values = decodeRow(row);
            for (const wire::AssignedValue& value : assigned) {
                const int field = findFieldIndex(value.column);
                // Assigned columns with no field, or whose field has no slot, are ignored.
                if (field >= 0 && slotOfField[size_t(field)] >= 0)
                    values[slotOfField[size_t(field)]] = QVariant(qlonglong(value.value));
            }
            store.setLocation(row, encode(values));
        }
        store.setStatus(row, RowStatus::Unchanged);
        break;
    case RowStatus::Modified:
        store.setStatus(row, RowStatus::Unchanged);
        originals.remove(row);
        break;
    case RowStatus::Deleted:
        store.setStatus(row, RowStatus::Removed);
        originals.remove(row);
        eraseFromBase(row);
        break;
    default:
        break;
    }
}

// An inserted row becomes Removed and leaves base; a modified or deleted row points back at its
// original values. Either way the row leaves the change log.
void ClientDataSet::Impl::revertRow(int row) {
    switch (store.status(row)) {
    case RowStatus::Inserted:
        store.setStatus(row, RowStatus::Removed);
        eraseFromBase(row);
        break;
    case RowStatus::Modified:
    case RowStatus::Deleted:
        store.setLocation(row, originals.value(row));
        store.setStatus(row, RowStatus::Unchanged);
        originals.remove(row);
        break;
    default:
        break;
    }
    changeLog.erase(std::remove(changeLog.begin(), changeLog.end(), row), changeLog.end());
}

// `rows` is the change log as it was when the request was built, and the answer's row indexes are
// positions in it. Each row not reported failed is committed and leaves the log; failed rows stay
// pending. With `reconcile`, each failure is then offered to onReconcileError. Returns the count
// of failures in the answer.
int ClientDataSet::Impl::settleApply(const std::vector<int>& rows, const wire::ApplyAnswer& answer,
                                     bool reconcile) {
    QSet<int> failed;
    for (const wire::FailedRow& row : answer.failed)
        failed.insert(row.index);
    // Grouped by row index, since one row may receive several assigned values.
    QHash<int, QVector<wire::AssignedValue>> assigned;
    for (const wire::AssignedValue& value : answer.assigned)
        assigned[value.index].append(value);

    QSet<int> settled;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (failed.contains(int(i)))
            continue;
        commitRow(rows[i], assigned.value(int(i)));
        settled.insert(rows[i]);
    }
    changeLog.erase(
        std::remove_if(changeLog.begin(), changeLog.end(), [&](int row) { return settled.contains(row); }),
        changeLog.end());
    invalidateCalc();
    if (!sortFields.empty() && !answer.assigned.isEmpty())
        rebuildView(); // assigned numbers may sort elsewhere
    notifyDataSetChanged();

    if (!reconcile || !events.onReconcileError)
        return int(answer.failed.size());
    bool reverted = false;
    for (const wire::FailedRow& failure : answer.failed) {
        // Failure indexes outside the request are ignored.
        if (failure.index < 0 || size_t(failure.index) >= rows.size())
            continue;
        const int row = rows[size_t(failure.index)];
        const RowStatus status = store.status(row);
        if (status != RowStatus::Inserted && status != RowStatus::Modified && status != RowStatus::Deleted)
            continue; // the handler of an earlier row settled it already
        ReconcileAction action;
        const int position = indexInView(row);
        if (position >= 0) {
            // Positioned on the row, as the handler expects.
            fire(events.beforeScroll);
            moveTo(position);
            fire(events.afterScroll);
            action = events.onReconcileError(q, failure.message, updateKindOf(status));
        } else {
            // A deleted row is not among the visible rows: its fields read its values as deleted.
            RecordContext record;
            record.row = row;
            ContextGuard guard(*this, &record);
            action = events.onReconcileError(q, failure.message, updateKindOf(status));
        }
        // Abort skips the remaining failures; rows already reverted are still shown below.
        if (action == ReconcileAction::Abort)
            break;
        // Cancel and Refresh both revert the row; any other action leaves it pending.
        if (action == ReconcileAction::Cancel || action == ReconcileAction::Refresh) {
            revertRow(row);
            reverted = true;
        }
    }
    if (reverted) {
        invalidateCalc();
        rebuildView();
        notifyDataSetChanged();
    }
    return int(answer.failed.size());
}

wire::ChangeSet ClientDataSet::changeSet() const {
    return d->buildChangeSet();
}

// With nothing pending returns 0 without contacting the server; otherwise returns the count of
// failed rows after reconciling them.
int ClientDataSet::applyUpdates(int maxErrors) {
    d->checkActive();
    d->checkBrowseMode();
    if (d->changeLog.empty())
        return 0;
    if (!d->connection)
        throw DataSetError(dsmsg::noRemoteServer());
    // Copied before the request so settleApply maps answer indexes to the same rows.
    const std::vector<int> rows = d->changeLog;
    wire::ApplyRequest request;
    request.changes = d->buildChangeSet();
    request.maxErrors = maxErrors;
    const wire::ApplyAnswer answer = d->connection->apply(request);
    return d->settleApply(rows, answer, true);
}

// Sends the changes of each dataset that has any in one request over the first one's connection; a
// dataset on another connection throws before anything is sent.
void ClientDataSet::applyUpdatesTogether(const std::vector<ClientDataSet*>& dataSets) {
    std::vector<ClientDataSet*> pending;
    for (ClientDataSet* dataSet : dataSets) {
        dataSet->d->checkActive();
        dataSet->d->checkBrowseMode();
        if (!dataSet->d->changeLog.empty())
            pending.push_back(dataSet);
    }
    if (pending.empty())
        return;
    wire::RemoteConnection* connection = pending.front()->d->connection;
    if (!connection)
        throw DataSetError(dsmsg::noRemoteServer());
    wire::ApplyAllRequest request;
    std::vector<std::vector<int>> rows;
    for (ClientDataSet* dataSet : pending) {
        if (dataSet->d->connection != connection)
            throw DataSetError(dsmsg::differentConnections());
        rows.push_back(dataSet->d->changeLog);
        request.sets.append(dataSet->d->buildChangeSet());
    }
    const wire::ApplyAllAnswer answer = connection->applyAll(request);
    QStringList messages;
    for (size_t i = 0; i < pending.size(); ++i) {
        // A set the server did not answer counts as a failure of row 0.
        if (qsizetype(i) >= answer.sets.size()) {
            messages.append(dsmsg::failedRow(pending[i]->name(), 0, QStringLiteral("no answer")));
            continue;
        }
        const QString name = pending[i]->name().isEmpty() ? pending[i]->providerName() : pending[i]->name();
        for (const wire::FailedRow& failure : answer.sets[qsizetype(i)].failed)
            messages.append(dsmsg::failedRow(name, failure.index, failure.message));
    }
    // All or nothing: the server kept nothing, so every change stays pending.
    if (!messages.isEmpty())
        throw DataSetError(messages.join(u'\n'));
    // Reached only when no set failed, so every row commits and no reconcile handler runs.
    for (size_t i = 0; i < pending.size(); ++i)
        pending[i]->d->settleApply(rows[i], answer.sets[qsizetype(i)], false);
}

// An open edit is cancelled first; then every logged row is reverted, saved originals dropped and
// the view rebuilt.
void ClientDataSet::cancelUpdates() {
    d->checkActive();
    if (d->editing())
        cancel();
    // A copy, because revertRow erases from changeLog while this loop runs.
    const std::vector<int> rows = d->changeLog;
    for (const int row : rows)
        d->revertRow(row);
    d->changeLog.clear();
    d->originals.clear();
    d->invalidateCalc();
    d->rebuildView();
    d->notifyDataSetChanged();
}

// Accepts every pending change locally without a server: inserts and modifies become Unchanged,
// deletes become Removed.
void ClientDataSet::mergeChangeLog() {
    d->checkActive();
    d->checkBrowseMode();
    const std::vector<int> rows = d->changeLog;
    for (const int row : rows)
        d->commitRow(row, {});
    d->changeLog.clear();
    d->invalidateCalc();
    d->notifyDataSetChanged();
}

} // namespace nv
