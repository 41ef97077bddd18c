#pragma once

// The inside of ClientDataSet, shared by the units that implement it (opening and fetching, record
// access and calculated fields, navigation, editing, change log, sorting and filtering).

#include "ClientDataSet.h"
#include "RowStore.h"
#include "wire/Protocol.h"

#include <QByteArray>
#include <QHash>
#include <QVector>
#include <algorithm>
#include <vector>

namespace nv {

/// Where field reads (and the writes of a calcFields handler) go while a handler runs for a record
/// that is not the current one: a stored row, a buffer of values, or both (the buffer wins).
struct RecordContext {
    enum class Mode : quint8 {
        Read,         ///< reads only (filter, display text of another row, reconcile of a deleted row)
        Calc,         ///< calcFields for a record: calculated fields are written to `calc`
        InternalCalc, ///< calcFields before a row is stored: internal-calc fields go to `buffer` too
    };
    int row = -1;
    QVector<QVariant>* buffer = nullptr; ///< values of the stored slots
    QVector<QVariant>* calc = nullptr;   ///< values of the calculated fields
    Mode mode = Mode::Read;
};

/// One field of the active sort order, by stored slot.
struct SortField {
    int slot = 0;
    bool descending = false;
    bool numericText = false; ///< decimal values travel as texts but sort as numbers
};

struct IndexDef {
    QString name;
    QStringList fields;
    QStringList descFields;
};

/// Field names separated by ";" (blanks around them ignored).
QStringList splitFieldNames(const QString& names);

class ClientDataSet::Impl {
public:
    explicit Impl(ClientDataSet& owner) : q(owner) {}

    ClientDataSet& q;

    // ---- Binding ----------------------------------------------------------------------------------
    wire::RemoteConnection* connection = nullptr;
    QString provider;
    int packetRows = -1;
    QString commandText;
    QVariantMap params;
    std::vector<FieldDef> fieldDefs;
    DataSetEvents events;

    // ---- Fields -----------------------------------------------------------------------------------
    /// Declared fields first (they live as long as the dataset), then the fields the result adds
    /// (they live while the dataset is open).
    std::vector<std::unique_ptr<Field>> fields;
    int declaredCount = 0;
    std::vector<int> slotOfField; ///< stored slot of each field, -1 for calculated fields
    std::vector<int> calcOfField; ///< index of each calculated field among them, -1 otherwise
    std::vector<int> fieldOfSlot;
    std::vector<int> columnOfSlot; ///< result column of each slot, -1 for internal-calc fields
    std::vector<bool> convertSlot; ///< declared type differs from the column's: values are converted
    int slotCount = 0;
    int calcCount = 0;
    bool hasInternalCalc = false;
    bool identityLayout = true; ///< slots are the result columns in order, nothing to convert
    ColumnList columns;         ///< the result's columns (the declared data fields after createDataSet)

    // ---- Rows -------------------------------------------------------------------------------------
    DataSetState state = DataSetState::Inactive;
    bool allFetched = true;
    RowStore store;
    std::vector<int> base; ///< every row id in the order received or inserted (deleted rows too)
    std::vector<int> view; ///< the visible rows in the current order
    int cur = -1;          ///< position of the current row in view
    bool atBof = true;
    bool atEof = true;
    /// Counts openings: a bookmark carries it, so that one from an earlier opening is not valid.
    quint32 generation = 0;
    std::vector<int> changeLog;                 ///< pending rows in the order they first changed
    QHash<int, RowStore::Location> originals;   ///< values as last received of modified and deleted rows
    mutable QHash<quint64, QVariant> blobCache; ///< blob and memo values fetched on read

    // ---- Editing ----------------------------------------------------------------------------------
    QVector<QVariant> editBuffer;
    int editRow = -1;
    bool modified = false;
    int insertReturnRow = -1; ///< current row before insert/append, for cancel

    // ---- Calculated fields ------------------------------------------------------------------------
    QVector<QVariant> currentCalc;
    QVector<QVariant> nullCalc;
    int currentCalcRow = -1;
    bool calcDirty = true;
    QHash<int, QVector<QVariant>> calcCache;
    int calculating = 0;
    RecordContext* context = nullptr; ///< set while a handler runs for another record

    // ---- Sorting and filtering --------------------------------------------------------------------
    QString indexFieldNames;
    QString indexName;
    std::vector<IndexDef> indexDefs;
    std::vector<SortField> sortFields;
    bool filtered = false;

    // ---- Observers --------------------------------------------------------------------------------
    std::vector<DataSetObserver*> observers;
    int disableCount = 0;
    DataSetState stateWhenDisabled = DataSetState::Inactive;

    // ---- Opening and fetching (ClientDataSet.cpp) ----------------------------------------------------
    bool active() const { return state != DataSetState::Inactive; }
    bool editing() const { return state == DataSetState::Edit || state == DataSetState::Insert; }
    void checkActive() const;
    int findFieldIndex(const QString& name) const;
    /// Builds the fields and slots for a result (or, with `local`, for the declared fields alone).
    void buildFields(const ColumnList& resultColumns, bool local);
    void resetRows();
    /// Packs received rows, drops their QVariants, adds them to the visible rows; returns their ids.
    std::vector<int> receiveRows(QVector<wire::Row>& rows);
    /// Fetches `packets` further packets (read-ahead); returns the rows received.
    int fetchPackets(int packets);
    /// Packets to ask for per round trip when fetching many rows.
    int readAhead() const;
    /// Fetches until `count` rows are visible or every row is in.
    void ensureVisible(int count);
    void fetchToEnd();
    void closeRemoteQueryQuietly();

    // ---- Record access and calculated fields (DataSetAccess.cpp) -------------------------------------
    int currentRow() const { return cur >= 0 && cur < int(view.size()) ? view[size_t(cur)] : -1; }
    int naturalRow() const { return editing() ? editRow : currentRow(); }
    QVariant storedValue(int row, int slot) const;
    QVector<QVariant> decodeRow(int row) const;
    QVector<QVariant> decodeLocation(RowStore::Location location) const;
    RowStore::Location encode(const QVector<QVariant>& values);
    /// The field's value in the active record, without fetching a deferred value.
    QVariant rawField(int field);
    QVariant readField(int field);
    /// The field's value as last received in the active record's row: null for calculated fields and
    /// rows inserted since.
    QVariant originalField(int field);
    void writeField(int field, const QVariant& value);
    QVariant fetchDeferred(int row, int slot);
    QVariantMap locateValues(int row) const;
    const QVector<QVariant>& naturalCalc();
    const QVector<QVariant>& calcForRow(int row);
    void runCalc(RecordContext& context);
    void computeInternalCalc(QVector<QVariant>& buffer, int row);
    void invalidateCalc();
    void fire(const DataSetEvents::Handler& handler);
    template <typename F> void notify(F&& call);
    void notifyDataSetChanged();
    void notifyRecordMoved();
    void notifyFieldChanged(const Field* field);
    void notifyStateChanged();

    // ---- Navigation (DataSetNavigation.cpp) ---------------------------------------------------------
    void moveTo(int position);
    bool rowMatches(int row, const std::vector<int>& fieldIndexes, const QVariantList& values,
                    quint8 options);

    // ---- Editing (DataSetEditing.cpp) ---------------------------------------------------------------
    void checkBrowseMode();
    /// Tells the observers to write their controls' pending text (editing only); throws what they throw.
    void updateRecord();
    /// post() once the controls have written: events, checks, the pending change.
    void postUpdated();
    void beginInsert(bool append);
    void internalPost();
    void internalCancel();
    void leaveEditState();

    // ---- Change log (DataSetUpdates.cpp) ------------------------------------------------------------
    wire::Row wireRow(const uchar* row) const;
    wire::ChangeSet buildChangeSet() const;
    /// Takes an apply answer for the rows `rows` (change-set order): successful rows stop being pending
    /// and take assigned auto-numbers; failed rows go to the reconcile handler unless `reconcile` is
    /// false. Returns the number of failed rows.
    int settleApply(const std::vector<int>& rows, const wire::ApplyAnswer& answer, bool reconcile);
    void commitRow(int row, const QVector<wire::AssignedValue>& assigned);
    /// Undoes a row's pending change locally; the view is rebuilt by the caller.
    void revertRow(int row);
    void eraseFromBase(int row);

    // ---- Sorting and filtering (DataSetIndex.cpp) ---------------------------------------------------
    void resolveSort();
    /// Switches to sorting by field names or by a named index (the other one cleared). On an open
    /// dataset the rows are re-sorted; a sort that cannot be resolved throws and changes nothing.
    void switchSort(const QString& fieldNames, const QString& index);
    bool filterActive() const { return filtered && bool(events.onFilterRecord); }
    bool passesFilter(int row);
    /// Order of two rows by the sort fields from the `from`-th on.
    int compareRows(int a, int b, size_t from = 0) const;
    void sortRows(std::vector<int>& rows) const;
    /// Rebuilds the visible rows from base order, filter and sort; keeps the current row when visible.
    void rebuildView();
    /// Adds newly received rows to the visible rows.
    void integrateRows(const std::vector<int>& rows);
    /// Puts a posted row where the sort and the filter want it.
    void placeRow(int row);
    int indexInView(int row) const;
    qint64 bookmarkOf(int row) const { return (qint64(generation) << 32) | qint64(quint32(row)); }
    /// The row a bookmark names, or -1 when it is from another opening or names no row.
    int rowOfBookmark(const Bookmark& bookmark) const;

    /// Points field access at another record for the lifetime of the guard.
    class ContextGuard {
    public:
        ContextGuard(Impl& impl, RecordContext* context) : m_impl(impl), m_saved(impl.context) {
            impl.context = context;
        }
        ~ContextGuard() { m_impl.context = m_saved; }
        ContextGuard(const ContextGuard&) = delete;
        ContextGuard& operator=(const ContextGuard&) = delete;

    private:
        Impl& m_impl;
        RecordContext* m_saved;
    };
};

template <typename F> void ClientDataSet::Impl::notify(F&& call) {
    if (disableCount > 0)
        return;
    const std::vector<DataSetObserver*> copy = observers;
    for (DataSetObserver* observer : copy) {
        // An observer may remove others while it is told.
        if (std::find(observers.begin(), observers.end(), observer) != observers.end())
            call(observer);
    }
}

} // namespace nv
