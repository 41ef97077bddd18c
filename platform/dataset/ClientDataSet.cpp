// Binding, opening and closing, packets fetched on demand, fields, observers.

#include "ClientDataSet.h"

#include "DataSetImpl.h"
#include "DataSetMessages.h"
#include "FieldValue.h"
#include "PackedValue.h"
#include "core/ScopeGuard.h"
#include "wire/RemoteConnection.h"

namespace nv {

namespace {

/// Rows asked for per round trip when many rows are wanted (to the end, or a locate).
constexpr int kRowsPerRoundTrip = 4000;
// Caps the packets in one request when packets are small. For example, packetRows 10 gives 4000/10
// = 400, which is clamped to 200.
constexpr int kMaxReadAheadPackets = 200;

} // namespace

// ---- Impl: fields, rows and packets ---------------------------------------------------------------

void ClientDataSet::Impl::checkActive() const {
    if (!active())
        throw DataSetError(dsmsg::closedDataSet());
}

// Case-insensitive linear search over declared and result-added fields. The first match wins, and
// -1 means none.
int ClientDataSet::Impl::findFieldIndex(const QString& name) const {
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i]->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Declared fields keep indices 0..declaredCount-1. Each declared Data field is bound to a result
// column by name, and in a remote result each unbound column becomes a new field. A local build
// makes its columns from the declared Data fields. The slot tables are then rebuilt from scratch.
void ClientDataSet::Impl::buildFields(const ColumnList& resultColumns, bool local) {
    fields.resize(size_t(declaredCount));
    columns.clear();
    std::vector<int> columnOfField(size_t(declaredCount), -1);
    if (local) {
        for (int i = 0; i < declaredCount; ++i) {
            const FieldDef& def = fields[size_t(i)]->def();
            if (def.kind != FieldKind::Data)
                continue;
            columnOfField[size_t(i)] = int(columns.size());
            columns.append(ColumnInfo{def.name, def.type, def.size, 0});
        }
    } else {
        columns = resultColumns;
        std::vector<bool> used(size_t(columns.size()), false);
        for (int i = 0; i < declaredCount; ++i) {
            const FieldDef& def = fields[size_t(i)]->def();
            if (def.kind != FieldKind::Data)
                continue;
            int found = -1;
            // `used` keeps two declared fields of the same name from binding to one column; each
            // takes the next unbound match.
            for (int c = 0; c < columns.size() && found < 0; ++c)
                if (!used[size_t(c)] && columns[c].name.compare(def.name, Qt::CaseInsensitive) == 0)
                    found = c;
            // Thrown inside open's guard, so the dataset stays closed.
            if (found < 0)
                throw DataSetError(dsmsg::fieldNotFound(def.name));
            used[size_t(found)] = true;
            columnOfField[size_t(i)] = found;
        }
        for (int c = 0; c < columns.size(); ++c) {
            if (used[size_t(c)])
                continue;
            // A second column of the same name (a join) is told apart by a suffix, as "ID_1".
            QString name = columns[c].name;
            // With ID and ID_1 already taken, a third ID column becomes ID_2.
            for (int n = 1; findFieldIndex(name) >= 0; ++n)
                name = columns[c].name + QStringLiteral("_%1").arg(n);
            FieldDef def;
            def.name = name;
            def.type = columns[c].type;
            def.size = columns[c].size;
            const int index = int(fields.size());
            fields.push_back(std::make_unique<Field>(q, def, index));
            columnOfField.push_back(c);
        }
    }
    if (local)
        columnOfField.resize(fields.size(), -1);

    // Each non-calculated field gets a storage slot in field order, and each Calculated field gets
    // a position in the calc vector; -1 marks the one it lacks.
    slotOfField.assign(fields.size(), -1);
    calcOfField.assign(fields.size(), -1);
    fieldOfSlot.clear();
    columnOfSlot.clear();
    convertSlot.clear();
    slotCount = 0;
    calcCount = 0;
    hasInternalCalc = false;
    for (size_t f = 0; f < fields.size(); ++f) {
        const Field& field = *fields[f];
        if (field.kind() == FieldKind::Calculated) {
            calcOfField[f] = calcCount++;
            continue;
        }
        slotOfField[f] = slotCount++;
        fieldOfSlot.push_back(int(f));
        // A slot of a non-Data field has no column and stays null when rows arrive.
        columnOfSlot.push_back(field.kind() == FieldKind::Data ? columnOfField[f] : -1);
        const int column = columnOfSlot.back();
        // Marks a column whose server type differs from the field's type; receiveRows converts
        // those values.
        convertSlot.push_back(column >= 0 && columns[column].type != field.dataType());
        hasInternalCalc = hasInternalCalc || field.kind() == FieldKind::InternalCalc;
    }
    // Identity holds when slot s is column s for every slot and nothing is converted. Three
    // undeclared columns are identity, but declaring the third column as the only field is not,
    // because slot 0 would map to column 2.
    identityLayout = slotCount == columns.size();
    for (int s = 0; s < slotCount && identityLayout; ++s)
        identityLayout = columnOfSlot[size_t(s)] == s && !convertSlot[size_t(s)];
    nullCalc = QVector<QVariant>(calcCount);
    currentCalc = nullCalc;
}

// Drops every row, the change log and the edit buffer, and leaves the cursor before an empty view.
// shrink_to_fit hands back the capacity that clear keeps.
void ClientDataSet::Impl::resetRows() {
    ++generation;
    store.clear();
    base.clear();
    base.shrink_to_fit();
    view.clear();
    view.shrink_to_fit();
    cur = -1;
    atBof = atEof = true;
    changeLog.clear();
    originals.clear();
    blobCache.clear();
    editBuffer.clear();
    editRow = -1;
    modified = false;
    insertReturnRow = -1;
    invalidateCalc();
}

// Packs each wire row into the store, appends its id to base and passes the new ids to
// integrateRows. It returns them in arrival order. The caller's vector ends up empty.
std::vector<int> ClientDataSet::Impl::receiveRows(QVector<wire::Row>& rows) {
    std::vector<int> added;
    added.reserve(size_t(rows.size()));
    QByteArray packed;
    QVector<QVariant> values;
    const bool simple = identityLayout && !hasInternalCalc;
    for (wire::Row& row : rows) {
        packed.clear();
        // Fast path: a row with one value per slot is already in slot order. A row of another
        // length takes the slow path, where missing columns stay null and extra ones are ignored.
        if (simple && row.size() == slotCount) {
            for (const QVariant& value : std::as_const(row))
                packed::append(packed, value);
        } else {
            values = QVector<QVariant>(slotCount);
            for (int s = 0; s < slotCount; ++s) {
                const int column = columnOfSlot[size_t(s)];
                if (column < 0 || column >= row.size())
                    continue;
                QVariant value = row[column];
                // A value that packed::isDeferred reports is stored without conversion.
                if (convertSlot[size_t(s)] && !packed::isDeferred(value)) {
                    const Field& field = *fields[size_t(fieldOfSlot[size_t(s)])];
                    try {
                        value = coerceFieldValue({field.dataType(), 0, field.displayLabel()}, value);
                    } catch (const DataSetError&) {
                        // A value the declared type cannot hold is kept as the server sent it.
                    }
                }
                values[s] = value;
            }
            // InternalCalc slots are filled before packing, so their values are stored with the
            // row.
            if (hasInternalCalc)
                computeInternalCalc(values, -1);
            for (const QVariant& value : std::as_const(values))
                packed::append(packed, value);
        }
        row = wire::Row(); // the QVariants go as soon as the row is packed
        const RowStore::Location location =
            store.put(reinterpret_cast<const uchar*>(packed.constData()), packed.size());
        const int id = store.addRow(location, RowStatus::Unchanged);
        base.push_back(id);
        added.push_back(id);
    }
    rows.clear();
    rows.squeeze();
    integrateRows(added);
    return added;
}

// Packets that make about 4000 rows. packetRows 100 gives 40, 5000 gives 0 raised to 1, and -1
// asks for one packet.
int ClientDataSet::Impl::readAhead() const {
    if (packetRows <= 0)
        return 1;
    return std::clamp(kRowsPerRoundTrip / packetRows, 1, kMaxReadAheadPackets);
}

// One round trip; it returns the rows received, or 0 once everything is in or the dataset is
// closed. It sends no dataset-changed notice itself; fetchMore and fetchAll do.
int ClientDataSet::Impl::fetchPackets(int packets) {
    if (allFetched || !active())
        return 0;
    // Without a connection nothing more can come, so the result counts as complete.
    if (!connection) {
        allFetched = true;
        return 0;
    }
    fire(events.beforeGetRecords);
    // At least one packet is requested, even for 0 or a negative count.
    wire::FetchAnswer answer = connection->fetch(provider, std::max(1, packets));
    allFetched = answer.last;
    const int received = int(receiveRows(answer.rows).size());
    fire(events.afterGetRecords);
    return received;
}

void ClientDataSet::Impl::ensureVisible(int count) {
    // Fetches until the view holds `count` rows or the server is done. With packetRows 100 and an
    // empty view, count 1 asks for 1 packet and count 450 asks for 5, capped at readAhead().
    while (int(view.size()) < count && !allFetched) {
        const int missing = count - int(view.size());
        const int packets = packetRows > 0 ? std::clamp(missing / packetRows + 1, 1, readAhead()) : 1;
        fetchPackets(packets);
    }
}

void ClientDataSet::Impl::fetchToEnd() {
    while (!allFetched)
        fetchPackets(readAhead());
}

// Only a query with rows still on the server, over an open connection, needs closing there.
void ClientDataSet::Impl::closeRemoteQueryQuietly() {
    if (allFetched || !connection || !connection->isOpen())
        return;
    try {
        connection->close(provider);
    } catch (const wire::RemoteError&) {
        // The rows are dropped anyway, and the server closes the query with the provider's next
        // open; a failure here has nothing left to spoil.
    }
}

// ---- ClientDataSet: binding --------------------------------------------------------------------------

ClientDataSet::ClientDataSet(QString name) : m_name(std::move(name)), d(std::make_unique<Impl>(*this)) {}

// Iterates a copy, so an observer that calls removeObserver here does not disturb the loop.
ClientDataSet::~ClientDataSet() {
    const std::vector<DataSetObserver*> observers = d->observers;
    for (DataSetObserver* observer : observers)
        observer->onDataSetDestroyed(*this);
}

void ClientDataSet::setRemoteServer(wire::RemoteConnection* connection) {
    d->connection = connection;
}

wire::RemoteConnection* ClientDataSet::remoteServer() const {
    return d->connection;
}

void ClientDataSet::setProviderName(const QString& provider) {
    d->provider = provider;
}

const QString& ClientDataSet::providerName() const {
    return d->provider;
}

void ClientDataSet::setPacketRecords(int rows) {
    // Zero or negative is stored as -1, for which readAhead and ensureVisible ask one packet per
    // trip.
    d->packetRows = rows <= 0 ? -1 : rows;
}

int ClientDataSet::packetRecords() const {
    return d->packetRows;
}

void ClientDataSet::setCommandText(const QString& sql) {
    d->commandText = sql;
}

const QString& ClientDataSet::commandText() const {
    return d->commandText;
}

QVariantMap& ClientDataSet::params() {
    return d->params;
}

void ClientDataSet::addFieldDef(const FieldDef& def) {
    if (d->active())
        throw DataSetError(dsmsg::openDataSet());
    d->fieldDefs.push_back(def);
    // Declared fields are inserted at declaredCount, ahead of any fields a result added.
    const int index = d->declaredCount++;
    d->fields.insert(d->fields.begin() + index, std::make_unique<Field>(*this, def, index));
}

void ClientDataSet::clearFieldDefs() {
    if (d->active())
        throw DataSetError(dsmsg::openDataSet());
    d->fieldDefs.clear();
    d->fields.clear();
    d->declaredCount = 0;
}

const std::vector<FieldDef>& ClientDataSet::fieldDefs() const {
    return d->fieldDefs;
}

// ---- Opening ---------------------------------------------------------------------------------------

void ClientDataSet::open() {
    if (d->active())
        return;
    if (!d->connection)
        throw DataSetError(dsmsg::noRemoteServer());
    if (d->provider.isEmpty())
        throw DataSetError(dsmsg::noProvider());
    d->fire(d->events.beforeOpen);
    wire::OpenRequest request;
    request.provider = d->provider;
    if (!d->commandText.isEmpty())
        request.sql = d->commandText;
    request.params = d->params;
    request.packetRows = d->packetRows;
    d->fire(d->events.beforeGetRecords);
    // The first packet comes with the open answer, and `last` says whether it was all.
    wire::OpenAnswer answer = d->connection->open(request);
    d->allFetched = answer.last;
    {
        // A result that cannot be taken in leaves the dataset closed, its fields as declared.
        ScopeGuard undo([this] {
            d->state = DataSetState::Inactive;
            d->closeRemoteQueryQuietly();
            d->resetRows();
            d->fields.resize(size_t(d->declaredCount));
        });
        // Runs under the guard: a missing field or a failing receive restores Inactive, closes the
        // server query if rows remain, and cuts fields back to the declared ones.
        d->resetRows();
        d->buildFields(answer.columns, false);
        d->state = DataSetState::Browse;
        try {
            d->resolveSort();
        } catch (const DataSetError&) {
            // A sort on fields this result does not have is dropped, not an error of the open.
            d->indexFieldNames.clear();
            d->indexName.clear();
            d->sortFields.clear();
        }
        d->receiveRows(answer.rows);
        d->fire(d->events.afterGetRecords);
        // If the first packet added no visible row, more packets are fetched until one is visible
        // or none remain, so the cursor can start on row 0.
        d->ensureVisible(1);
        undo.dismiss();
    }
    d->cur = d->view.empty() ? -1 : 0;
    d->atBof = true;
    d->atEof = d->view.empty();
    // Observers hear of the open only after the guard is dismissed; a failed open sends them
    // nothing.
    d->notifyStateChanged();
    d->notifyDataSetChanged();
    d->fire(d->events.afterOpen);
    d->fire(d->events.afterScroll);
}

void ClientDataSet::close() {
    if (!d->active())
        return;
    d->fire(d->events.beforeClose);
    // Runs while allFetched still tells whether the server holds an unfinished query.
    d->closeRemoteQueryQuietly();
    d->state = DataSetState::Inactive;
    d->resetRows();
    // A closed dataset answers allFetched() as true until the next open.
    d->allFetched = true;
    d->sortFields.clear();
    // Fields the result brought go with it; declared fields stay.
    d->notifyStateChanged();
    d->notifyDataSetChanged();
    // Observers are notified while the result's fields still exist; they are dropped afterwards.
    d->fields.resize(size_t(d->declaredCount));
    d->fire(d->events.afterClose);
}

bool ClientDataSet::active() const {
    return d->active();
}

// Runs commandText on the provider whether or not the dataset is open. It leaves rows and state
// alone and returns the count the server reports.
qint64 ClientDataSet::execute() {
    if (!d->connection)
        throw DataSetError(dsmsg::noRemoteServer());
    if (d->provider.isEmpty())
        throw DataSetError(dsmsg::noProvider());
    d->fire(d->events.beforeExecute);
    wire::ExecuteRequest request;
    request.provider = d->provider;
    request.sql = d->commandText;
    request.params = d->params;
    const qint64 affected = d->connection->execute(request);
    d->fire(d->events.afterExecute);
    return affected;
}

// Opens an empty local dataset from the declared fields with no server round trip. It closes any
// open result first, marks everything fetched, and drops a sort the fields cannot serve, as open
// does.
void ClientDataSet::createDataSet() {
    close();
    d->fire(d->events.beforeOpen);
    d->resetRows();
    d->buildFields(ColumnList(), true);
    d->state = DataSetState::Browse;
    d->allFetched = true;
    try {
        d->resolveSort();
    } catch (const DataSetError&) {
        d->indexFieldNames.clear();
        d->indexName.clear();
        d->sortFields.clear();
    }
    d->notifyStateChanged();
    d->notifyDataSetChanged();
    d->fire(d->events.afterOpen);
    d->fire(d->events.afterScroll);
}

void ClientDataSet::fetchAll() {
    d->checkActive();
    if (d->allFetched)
        return;
    // Unlike repeated fetchMore calls, this sends one notice after all round trips.
    d->fetchToEnd();
    d->notifyDataSetChanged();
}

bool ClientDataSet::allFetched() const {
    return d->allFetched;
}

int ClientDataSet::fetchMore(int packets) {
    d->checkActive();
    const int received = d->fetchPackets(packets);
    // No rows means no notice, so calls after the end stay quiet.
    if (received > 0)
        d->notifyDataSetChanged();
    return received;
}

qint64 ClientDataSet::storageBytes() const {
    // Counts the capacity of the id vectors, not their size.
    return d->store.bytesHeld() + qint64((d->base.capacity() + d->view.capacity()) * sizeof(int));
}

DataSetState ClientDataSet::state() const {
    return d->state;
}

// ---- Fields ----------------------------------------------------------------------------------------

int ClientDataSet::fieldCount() const {
    return int(d->fields.size());
}

Field& ClientDataSet::field(int index) const {
    if (index < 0 || index >= int(d->fields.size()))
        throw DataSetError(dsmsg::fieldNotFound(QString::number(index)));
    return *d->fields[size_t(index)];
}

Field* ClientDataSet::findField(const QString& name) const {
    const int index = d->findFieldIndex(name);
    return index >= 0 ? d->fields[size_t(index)].get() : nullptr;
}

Field& ClientDataSet::fieldByName(const QString& name) const {
    Field* found = findField(name);
    if (!found)
        throw DataSetError(dsmsg::fieldNotFound(name));
    return *found;
}

// ---- Events and observers ----------------------------------------------------------------------------

DataSetEvents& ClientDataSet::events() {
    return d->events;
}

void ClientDataSet::disableControls() {
    // Calls nest. The state is captured on the outermost call only, and observers hear nothing
    // until the count is back to zero. Two disables and two enables give one notice; an enable at
    // zero is ignored.
    if (d->disableCount++ == 0)
        d->stateWhenDisabled = d->state;
}

void ClientDataSet::enableControls() {
    if (d->disableCount == 0)
        return;
    if (--d->disableCount > 0)
        return;
    // A state change is reported only if the state differs from the one captured at the first
    // disable; the data change is always reported.
    if (d->stateWhenDisabled != d->state)
        d->notifyStateChanged();
    d->notifyDataSetChanged();
}

bool ClientDataSet::controlsDisabled() const {
    return d->disableCount > 0;
}

void ClientDataSet::addObserver(DataSetObserver* observer) {
    // Null and duplicate observers are ignored, so each is notified once.
    if (observer && std::find(d->observers.begin(), d->observers.end(), observer) == d->observers.end())
        d->observers.push_back(observer);
}

void ClientDataSet::removeObserver(DataSetObserver* observer) {
    d->observers.erase(std::remove(d->observers.begin(), d->observers.end(), observer), d->observers.end());
}

// ---- Raw access for grids ----------------------------------------------------------------------------

QVariant ClientDataSet::valueAt(int row, int fieldIndex) const {
    // `row` is a position in the view, not a row id. Bad input or a closed dataset gives a null
    // QVariant instead of an exception.
    if (!d->active() || row < 0 || row >= int(d->view.size()) || fieldIndex < 0 ||
        fieldIndex >= int(d->fields.size()))
        return QVariant();
    const int id = d->view[size_t(row)];
    RecordContext context;
    context.row = id;
    // The row under edit is read from the edit buffer, so unposted changes show.
    if (d->editing() && id == d->editRow)
        context.buffer = &d->editBuffer;
    // For the guard's lifetime, readField reads the row set in `context`.
    Impl::ContextGuard guard(*d, &context);
    return d->readField(fieldIndex);
}

QString ClientDataSet::displayTextAt(int row, int fieldIndex) const {
    if (!d->active() || row < 0 || row >= int(d->view.size()) || fieldIndex < 0 ||
        fieldIndex >= int(d->fields.size()))
        return QString();
    const int id = d->view[size_t(row)];
    RecordContext context;
    context.row = id;
    if (d->editing() && id == d->editRow)
        context.buffer = &d->editBuffer;
    Impl::ContextGuard guard(*d, &context);
    // Same lookup as valueAt, but returns the field's formatted text.
    return d->fields[size_t(fieldIndex)]->displayText();
}

} // namespace nv
