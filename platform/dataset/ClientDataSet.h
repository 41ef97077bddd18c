#pragma once

#include "Field.h"
#include "core/Error.h"
#include "wire/Protocol.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace nv {

namespace wire {
class RemoteConnection;
}

/// An error of the dataset itself (wrong state, bad value, unknown field). Server refusals arrive
/// as wire::RemoteError with the server's text.
class DataSetError : public Error {
public:
    explicit DataSetError(const QString& message) : Error(message) {}
};

enum class DataSetState : quint8 { Inactive, Browse, Edit, Insert };

/// The kind of a pending change, as the reconcile-error event receives it.
enum class UpdateKind : quint8 { Insert, Modify, Delete };

/// What the reconcile-error handler asks for a failed row.
enum class ReconcileAction : quint8 {
    Skip,    ///< leave the row pending
    Abort,   ///< stop handling the remaining failed rows
    Merge,   ///< keep the local values, take the server's as original
    Correct, ///< keep the values as corrected in the handler
    Cancel,  ///< undo the row's change locally
    Refresh, ///< take the server's current values
};

/// Options of locate().
enum LocateOption : quint8 { LocateCaseInsensitive = 1, LocatePartialKey = 2 };

/// A position a dataset can return to (stable across sorting and fetching; invalid after close).
struct Bookmark {
    qint64 id = -1;
    bool isValid() const { return id >= 0; }
    friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

/// Every event of a dataset in one struct, so that saving, restoring and clearing all handlers of a
/// dataset is a copy of this struct.
struct DataSetEvents {
    using Handler = std::function<void(class ClientDataSet&)>;
    Handler beforeOpen, afterOpen, beforeClose, afterClose;
    Handler beforeInsert, afterInsert, beforeEdit, afterEdit;
    Handler beforePost, afterPost, beforeCancel, afterCancel;
    Handler beforeDelete, afterDelete, beforeScroll, afterScroll, beforeRefresh, afterRefresh;
    Handler onNewRecord;
    Handler onCalcFields;
    /// Record filter: return false to hide the current record while filtered() is on.
    std::function<bool(ClientDataSet&)> onFilterRecord;
    /// Errors of post/delete/edit: (dataset, message) → true to swallow, false to rethrow.
    std::function<bool(ClientDataSet&, const QString&)> onPostError, onDeleteError, onEditError;
    /// Called once per failed row after applyUpdates, positioned on that row.
    std::function<ReconcileAction(ClientDataSet&, const QString& message, UpdateKind)> onReconcileError;
    /// Remote requests: before an open/execute is sent and after its answer arrived.
    Handler beforeGetRecords, afterGetRecords, beforeExecute, afterExecute;
};

/// Something that shows a dataset (a DataSource passes these on to its controls and grids).
class DataSetObserver {
public:
    virtual ~DataSetObserver() = default;
    /// Rows were added, removed, re-sorted or refetched: everything must be read again.
    virtual void onDataSetChanged() = 0;
    /// The current record moved.
    virtual void onRecordMoved() = 0;
    /// A field of the current record changed (null: several or all of them).
    virtual void onFieldChanged(const Field* field) = 0;
    virtual void onStateChanged() = 0;
    /// A post is about to happen (post(), or the implicit post of navigation while editing): controls
    /// write the text the user typed that has not reached its field yet. Called before beforePost, not
    /// while controls are disabled; an exception (a text the field refuses) fails the post and the
    /// record stays in edit.
    virtual void onUpdateRecord() {}
    /// The dataset is being destroyed: forget it (called from its destructor).
    virtual void onDataSetDestroyed(ClientDataSet&) {}
};

/// A local, in-memory table bound by name to a server provider: opened in packets, edited locally,
/// sent back as a change set. Rows are stored compactly (one packed buffer per row) so that a large
/// register costs little more than its values. Used from one thread.
class ClientDataSet {
public:
    explicit ClientDataSet(QString name = QString());
    ~ClientDataSet();
    ClientDataSet(const ClientDataSet&) = delete;
    ClientDataSet& operator=(const ClientDataSet&) = delete;

    const QString& name() const { return m_name; }

    // ---- Binding ----------------------------------------------------------------------------------
    void setRemoteServer(wire::RemoteConnection* connection);
    wire::RemoteConnection* remoteServer() const;
    void setProviderName(const QString& provider);
    const QString& providerName() const;
    /// Rows per packet; -1: all rows at once.
    void setPacketRecords(int rows);
    int packetRecords() const;
    /// SQL text sent with the next open or execute; empty: the provider's own text.
    void setCommandText(const QString& sql);
    const QString& commandText() const;
    QVariantMap& params();

    /// Declared fields: when any are declared, they come first, in order, with their captions,
    /// widths and flags; result columns matched by name fill them.
    void addFieldDef(const FieldDef& def);
    void clearFieldDefs();
    const std::vector<FieldDef>& fieldDefs() const;

    // ---- Opening ----------------------------------------------------------------------------------
    /// Sends the open request, reads the column descriptions and the first packet, and stands on the
    /// first row. Server refusals raise wire::RemoteError with the server's text.
    void open();
    /// Drops rows and pending changes.
    void close();
    bool active() const;
    /// Runs the command text on the server (no rows); returns rows affected.
    qint64 execute();
    /// A dataset filled locally, without a server (declared fields only): for lists built by code and
    /// for tests.
    void createDataSet();
    /// Fetches every remaining packet.
    void fetchAll();
    /// All rows have been received.
    bool allFetched() const;
    /// Fetches up to `packets` further packets in one round trip (a grid asks for more as the user
    /// scrolls near the end); returns the number of rows received, 0 once every row is in.
    int fetchMore(int packets = 1);
    /// Bytes the rows take (packed buffers, arena chunks and row tables): for benchmarks.
    qint64 storageBytes() const;

    DataSetState state() const;

    // ---- Fields -----------------------------------------------------------------------------------
    int fieldCount() const;
    Field& field(int index) const;
    Field* findField(const QString& name) const;   ///< name compared without regard to case
    Field& fieldByName(const QString& name) const; ///< throws DataSetError naming the field

    // ---- Navigation -------------------------------------------------------------------------------
    /// Further packets are fetched transparently when navigation passes the last received row.
    void first();
    void next();
    void prior();
    void last();
    bool eof() const;
    bool bof() const;
    /// Rows received so far that pass the filter (all rows once allFetched()). A record being
    /// inserted is not counted, though it has its place among the visible rows: valueAt() and
    /// displayTextAt() then reach recordCount() + 1 rows, the new one at recNo() - 1.
    int recordCount() const;
    /// 1-based position of the current row among visible rows; 0 when there is none.
    int recNo() const;
    void setRecNo(int recNo);
    bool isEmpty() const;
    Bookmark bookmark() const;
    void gotoBookmark(const Bookmark& bookmark);
    bool bookmarkValid(const Bookmark& bookmark) const;
    /// Moves to the first row whose fields (names separated by ";") equal the values; fetches further
    /// packets as needed. False (current row unchanged) when none matches.
    bool locate(const QString& fieldNames, const QVariantList& values, quint8 options = 0);

    // ---- Editing ----------------------------------------------------------------------------------
    void append();
    void insert();
    void edit();
    /// Has the observers write what their controls hold (onUpdateRecord), checks the record buffer and
    /// stores it as a pending change. A control's refused text throws and the record stays in edit.
    void post();
    void cancel();
    void deleteRecord();
    /// Posts a record being edited or inserted when a field was changed, cancels it otherwise
    /// (what navigation does first). Controls write their pending text first, as for post().
    void checkBrowseMode();
    /// Has the observers write what their controls hold into the record being edited or inserted
    /// (post() and checkBrowseMode() do this first). Nothing happens in browse state.
    void updateRecord();
    /// A field of the record being edited or inserted was written since edit/insert began.
    bool modified() const;
    /// Pending changes (inserted, modified and deleted rows).
    int changeCount() const;
    /// Sends the pending changes as one change set; returns the number of failed rows. Rows that
    /// succeeded stop being pending and take the values the server assigned (auto-numbers).
    [[nodiscard]] int applyUpdates(int maxErrors = -1);
    /// Applies several datasets' pending changes in one server transaction: all rows or none.
    static void applyUpdatesTogether(const std::vector<ClientDataSet*>& dataSets);
    /// Discards every pending change and restores the rows as last received.
    void cancelUpdates();
    /// Makes every pending change permanent locally, without sending it (lists built by code: their
    /// rows become rows "as received").
    void mergeChangeLog();
    /// Builds the change set of the pending changes (for applyUpdatesTogether and tests).
    wire::ChangeSet changeSet() const;

    // ---- Sorting and filtering ---------------------------------------------------------------------
    /// Sorts by field names separated by ";" (ascending); empty: order as received.
    void setIndexFieldNames(const QString& names);
    const QString& indexFieldNames() const;
    /// Named index: fields separated by ";", those listed in descFields sort descending.
    void addIndexDef(const QString& name, const QString& fields, const QString& descFields = QString());
    bool hasIndexDef(const QString& name) const;
    void setIndexName(const QString& name);
    const QString& indexName() const;
    void setFiltered(bool on);
    bool filtered() const;

    // ---- Calculated fields -------------------------------------------------------------------------
    /// Computes the calculated fields again (what they show depends on more than the row: another
    /// dataset that was opened or changed) and tells the observers that those fields of the current
    /// record changed. Nothing happens while the dataset is closed.
    void refreshCalcFields();

    // ---- Events and observers ----------------------------------------------------------------------
    DataSetEvents& events();
    void disableControls();
    void enableControls();
    bool controlsDisabled() const;
    void addObserver(DataSetObserver* observer);
    void removeObserver(DataSetObserver* observer);

    // ---- Raw access for grids (no current-row change) ------------------------------------------------
    /// Value of a visible row by its 0-based position, without moving the current row.
    QVariant valueAt(int row, int fieldIndex) const;
    QString displayTextAt(int row, int fieldIndex) const;

private:
    class Impl;
    friend class Field;
    QString m_name;
    std::unique_ptr<Impl> d;
};

} // namespace nv
