// Reading and writing field values of the active record, blob and memo values fetched on read,
// calculated fields, and telling observers.

#include "DataSetImpl.h"
#include "DataSetMessages.h"
#include "FieldValue.h"
#include "PackedValue.h"
#include "core/ScopeGuard.h"
#include "wire/RemoteConnection.h"

namespace nv {

namespace {

/// Blob cache key: row id and slot.
quint64 blobKey(int row, int slot) {
    // Packs the row into the bits above 24 and the slot below them: row 3, slot 5 gives 3 ×
    // 16777216 + 5 = 50331653.
    return (quint64(quint32(row)) << 24) | quint64(quint32(slot));
}

/// Calculated values of rows other than the current one are kept for so many rows (a grid's page
/// and more), then forgotten.
constexpr int kCalcCacheRows = 4096;

} // namespace

// Seeks straight to the slot inside the row's packed buffer and decodes only that value; a
// deferred marker comes back as it is stored, and readField resolves it.
QVariant ClientDataSet::Impl::storedValue(int row, int slot) const {
    packed::ValueRef value;
    packed::read(packed::seek(store.row(row), slot), value);
    return packed::toVariant(value);
}

// Values are packed one after another, so each read returns where the next slot starts and the
// walk must go in slot order over exactly slotCount values.
QVector<QVariant> ClientDataSet::Impl::decodeLocation(RowStore::Location location) const {
    QVector<QVariant> values(slotCount);
    const uchar* p = store.at(location);
    packed::ValueRef value;
    for (int s = 0; s < slotCount; ++s) {
        p = packed::read(p, value);
        values[s] = packed::toVariant(value);
    }
    return values;
}

// Decodes the row's current buffer, not the original that originals keeps for a changed row.
QVector<QVariant> ClientDataSet::Impl::decodeRow(int row) const {
    return decodeLocation(store.location(row));
}

// Packs the values in slot order into one buffer and stores it; callers must pass slotCount
// values, since decodeLocation reads back exactly that many.
RowStore::Location ClientDataSet::Impl::encode(const QVector<QVariant>& values) {
    QByteArray bytes;
    for (const QVariant& value : values)
        packed::append(bytes, value);
    return store.put(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
}

// Calculated fields come from the context's calc vector, the per-row cache, or the current
// record's calc values; data fields come from the context's buffer, the edit buffer while editing,
// or the stored row. Blob and memo values may still be deferred markers here.
QVariant ClientDataSet::Impl::rawField(int field) {
    if (!active())
        return QVariant();
    const int calc = calcOfField[size_t(field)];
    if (calc >= 0) {
        if (context)
            return context->calc ? (*context->calc)[calc] : calcForRow(context->row)[calc];
        return naturalCalc()[calc];
    }
    const int slot = slotOfField[size_t(field)];
    const int row = context ? context->row : naturalRow();
    // A context without a buffer reads the stored row even while editing, so a grid reading
    // another row never sees the edit buffer.
    const QVector<QVariant>* buffer = context ? context->buffer : (editing() ? &editBuffer : nullptr);
    if (buffer)
        return (*buffer)[slot];
    return row >= 0 ? storedValue(row, slot) : QVariant();
}

// Replaces a deferred marker with the value fetched from the server for the same row and slot,
// which the blob cache then keeps.
QVariant ClientDataSet::Impl::readField(int field) {
    QVariant value = rawField(field);
    if (packed::isDeferred(value)) {
        const int row = context ? context->row : naturalRow();
        value = fetchDeferred(row, slotOfField[size_t(field)]);
    }
    return value;
}

// Gives the value as the server last sent it: an unchanged row's current buffer, or the buffer
// saved in originals for a modified or deleted row; calculated fields and inserted rows give null.
QVariant ClientDataSet::Impl::originalField(int field) {
    if (!active())
        return QVariant();
    const int slot = slotOfField[size_t(field)];
    const int row = context ? context->row : naturalRow();
    if (slot < 0 || row < 0)
        return QVariant();
    RowStore::Location location;
    switch (store.status(row)) {
    case RowStatus::Unchanged:
        location = store.location(row);
        break;
    case RowStatus::Modified:
    case RowStatus::Deleted:
        location = originals.value(row);
        break;
    default:
        return QVariant(); // inserted here: the server has never had it
    }
    packed::ValueRef stored;
    packed::read(packed::seek(store.at(location), slot), stored);
    QVariant value = packed::toVariant(stored);
    // A deferred original value is the one the server still holds; the cache keeps it once fetched.
    if (packed::isDeferred(value))
        value = fetchDeferred(row, slot);
    return value;
}

// Inside a context, only a calcFields handler may write, and only non-data fields: calculated ones
// go to its calc vector, internal-calc ones to its row buffer. Outside a context the dataset must
// be in edit or insert.
void ClientDataSet::Impl::writeField(int fieldIndex, const QVariant& value) {
    checkActive();
    Field& field = *fields[size_t(fieldIndex)];
    const FieldTarget target{field.dataType(), field.size(), field.displayLabel()};
    const int calc = calcOfField[size_t(fieldIndex)];
    const int slot = slotOfField[size_t(fieldIndex)];
    if (context) {
        // A calcFields handler writes calculated fields, and internal-calc ones before a row is stored.
        if (context->mode == RecordContext::Mode::Read || field.kind() == FieldKind::Data)
            throw DataSetError(dsmsg::notEditing());
        if (calc >= 0) {
            if (context->calc)
                (*context->calc)[calc] = coerceFieldValue(target, value);
        } else if (context->buffer) {
            (*context->buffer)[slot] = coerceFieldValue(target, value);
        }
        return;
    }
    if (!editing())
        throw DataSetError(dsmsg::notEditing());
    if (calc >= 0) {
        // Brings the current calc values up to date first, so a pending recompute does not
        // overwrite the value written next. Neither modified nor calcDirty is set, so the value
        // lasts only until the next recompute.
        naturalCalc();
        currentCalc[calc] = coerceFieldValue(target, value);
        notifyFieldChanged(&field);
        return;
    }
    // Read-only is enforced only for data fields; other kinds can be written while editing.
    if (field.isReadOnly() && field.kind() == FieldKind::Data)
        throw DataSetError(dsmsg::fieldReadOnly(field.displayLabel()));
    // Checked before anything is stored: a refused value leaves the record as it was.
    editBuffer[slot] = coerceFieldValue(target, value);
    modified = true;
    // The calculated fields depend on the edit buffer, so they are computed again on the next
    // read.
    calcDirty = true;
    notifyFieldChanged(&field);
}

// Builds the locator the server uses to find the row, from its original values. With any key
// column, only key columns are sent; without one, every column except blobs and memos. Slots
// without a column and deferred values are left out.
QVariantMap ClientDataSet::Impl::locateValues(int row) const {
    const RowStore::Location location = originals.value(row, store.location(row));
    const uchar* values = store.at(location);
    bool keyed = false;
    for (const ColumnInfo& column : columns)
        keyed = keyed || column.has(ColumnKey);
    QVariantMap locate;
    for (int s = 0; s < slotCount; ++s) {
        const int c = columnOfSlot[size_t(s)];
        if (c < 0)
            continue;
        const ColumnInfo& column = columns[c];
        if (keyed ? !column.has(ColumnKey)
                  : (column.type == FieldType::Blob || column.type == FieldType::Memo))
            continue;
        packed::ValueRef value;
        packed::read(packed::seek(values, s), value);
        if (value.kind == packed::Kind::Deferred)
            continue;
        locate.insert(column.name, packed::toVariant(value));
    }
    return locate;
}

// A hit in the blob cache costs no round trip. Without a connection or a column, null is returned
// and nothing is cached, so a later call tries again.
QVariant ClientDataSet::Impl::fetchDeferred(int row, int slot) {
    if (row < 0)
        return QVariant();
    const quint64 key = blobKey(row, slot);
    const auto cached = blobCache.constFind(key);
    if (cached != blobCache.constEnd())
        return *cached;
    const int column = columnOfSlot[size_t(slot)];
    if (!connection || column < 0)
        return QVariant();
    wire::BlobRequest request;
    request.provider = provider;
    request.column = columns[column].name;
    request.locate = locateValues(row);
    const QVariant value = connection->fetchBlob(request);
    blobCache.insert(key, value);
    return value;
}

// Recomputes when marked dirty or when the current row moved. Starting from nullCalc, a field the
// handler does not set reads as null. While inserting into an empty dataset the row is -1, but the
// handler still runs over the edit buffer.
const QVector<QVariant>& ClientDataSet::Impl::naturalCalc() {
    const int row = naturalRow();
    if (calcDirty || currentCalcRow != row) {
        currentCalc = nullCalc;
        currentCalcRow = row;
        calcDirty = false;
        if (row >= 0 || editing()) {
            RecordContext record;
            record.row = row;
            record.buffer = editing() ? &editBuffer : nullptr;
            record.calc = &currentCalc;
            record.mode = RecordContext::Mode::Calc;
            runCalc(record);
        }
    }
    return currentCalc;
}

// Rows other than the current one are cached. Once kCalcCacheRows entries are held, the whole
// cache is cleared rather than single rows evicted.
const QVector<QVariant>& ClientDataSet::Impl::calcForRow(int row) {
    if (row < 0 || calcCount == 0)
        return nullCalc;
    if (!context && row == naturalRow())
        return naturalCalc();
    if (editing() && row == editRow) {
        // The record being edited shows its edit buffer's values, also to a grid.
        ContextGuard natural(*this, nullptr);
        return naturalCalc();
    }
    const auto found = calcCache.constFind(row);
    if (found != calcCache.constEnd())
        return *found;
    if (calcCache.size() >= kCalcCacheRows)
        calcCache.clear();
    QVector<QVariant> values = nullCalc;
    RecordContext record;
    record.row = row;
    record.calc = &values;
    record.mode = RecordContext::Mode::Calc;
    runCalc(record);
    return *calcCache.insert(row, values);
}

// The calculating counter stops re-entry: a handler that reads a calculated field of another row
// gets null values instead of running itself again. The guards restore the previous context and
// the counter even when the handler throws.
void ClientDataSet::Impl::runCalc(RecordContext& record) {
    if (!events.onCalcFields || calculating > 0)
        return;
    ContextGuard guard(*this, &record);
    ++calculating;
    ScopeGuard leave([this] { --calculating; });
    events.onCalcFields(q);
}

// In InternalCalc mode the handler writes non-data fields straight into the buffer about to be
// stored. Calculated values land in a vector that is then discarded.
void ClientDataSet::Impl::computeInternalCalc(QVector<QVariant>& buffer, int row) {
    QVector<QVariant> calc = nullCalc;
    RecordContext record;
    record.row = row;
    record.buffer = &buffer;
    record.calc = &calc;
    record.mode = RecordContext::Mode::InternalCalc;
    runCalc(record);
}

// The current record's values are recomputed lazily on the next read; those of other rows are
// dropped.
void ClientDataSet::Impl::invalidateCalc() {
    calcDirty = true;
    calcCache.clear();
}

void ClientDataSet::refreshCalcFields() {
    if (!d->active())
        return;
    d->invalidateCalc();
    if (d->calcCount == 0)
        return;
    // Computed before notifying, so observers read the new values.
    d->naturalCalc();
    // Field by field: a control bound to another field keeps what the user is typing.
    for (size_t f = 0; f < d->fields.size(); ++f)
        if (d->calcOfField[f] >= 0)
            d->notifyFieldChanged(d->fields[f].get());
}

// An unset handler is skipped.
void ClientDataSet::Impl::fire(const DataSetEvents::Handler& handler) {
    if (handler)
        handler(q);
}

void ClientDataSet::Impl::notifyDataSetChanged() {
    notify([](DataSetObserver* observer) { observer->onDataSetChanged(); });
}

void ClientDataSet::Impl::notifyRecordMoved() {
    notify([](DataSetObserver* observer) { observer->onRecordMoved(); });
}

// A null field tells observers that several or all fields changed.
void ClientDataSet::Impl::notifyFieldChanged(const Field* field) {
    notify([field](DataSetObserver* observer) { observer->onFieldChanged(field); });
}

void ClientDataSet::Impl::notifyStateChanged() {
    notify([](DataSetObserver* observer) { observer->onStateChanged(); });
}

} // namespace nv
