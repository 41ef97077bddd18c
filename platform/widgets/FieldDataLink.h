#pragma once

#include "dataset/DataSource.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

class QFocusEvent;
class QWidget;

namespace nv {

class ClientDataSet;
class Field;

/// Binds one control to one field of a data source's dataset, as a data-aware control needs it:
/// tells the control when to read the field again, puts the dataset into edit state before the
/// control writes (auto-edit), and keeps the control's typed text that has not reached the field
/// yet. That text is written when the dataset posts the record (the data source's updateData()):
/// a text the field refuses puts the focus into the control and fails the post.
///
/// The field is looked up by name whenever it is needed, so the link survives the dataset being
/// closed, reopened with other fields, or replaced in the data source.
class FieldDataLink : public QObject {
    Q_OBJECT

public:
    explicit FieldDataLink(QWidget* control);
    ~FieldDataLink() override;

    QWidget* control() const { return m_control; }

    void setDataSource(DataSource* dataSource);
    DataSource* dataSource() const { return m_dataSource; }
    void setFieldName(const QString& name);
    const QString& fieldName() const { return m_fieldName; }

    /// The dataset of the data source when it is open and the source is enabled, else null.
    ClientDataSet* dataSet() const;
    /// The bound field in the open dataset, else null (no data source, closed, unknown name).
    Field* field() const;
    /// The dataset is in edit or insert state.
    bool editing() const;

    /// Whether typing may put the dataset into edit state (default on).
    void setAutoEdit(bool on);
    bool autoEdit() const { return m_autoEdit; }
    /// The control may change the field: a writable data field, an enabled data source, and a
    /// dataset that is editing or may be put into edit state.
    bool canModify() const;
    /// Puts the dataset into edit state when it is browsing (auto-edit). Errors of the dataset are
    /// shown in the standard error box; false when the field cannot be written now.
    bool edit();

    /// The control holds text the field has not taken yet (it was rejected while typing).
    bool modified() const { return m_modified; }
    /// What writes the control's pending text into the field; it throws DataSetError when the text
    /// is rejected. Set by the control.
    std::function<void()> updateData;
    /// Writes pending text now; DataSetError propagates to the caller.
    void updateRecord();

    /// The user changed the control: puts the dataset into edit state and writes through
    /// updateData. While the text is one the field rejects (a half-typed date), the field keeps
    /// the value it had before the user began to change it, and the text stays pending
    /// (modified()) until it is reported when the control is left or the record is posted. False
    /// when the field cannot be written at all; the control should then read the field again.
    bool userChanged();
    /// The control lost the focus: pending text is written now. A rejected text is shown in the
    /// standard error box and the focus goes back to the control (false). Focus lost to another
    /// window or a popup is no leaving of the control and writes nothing.
    bool controlLeft(const QFocusEvent* event);

    /// True while the control itself changes the dataset: notifications caused by it are not
    /// passed back to the control (it would otherwise overwrite what the user is typing).
    bool writing() const { return m_writing > 0; }

    /// Runs `work` as a write of the control: notifications it causes are not passed back.
    template <typename Work> void asWrite(Work&& work) {
        ++m_writing;
        struct Done {
            int& count;
            ~Done() { --count; }
        } done{m_writing};
        work();
    }

signals:
    /// The field's value may have changed (record moved, field written, dataset opened or
    /// closed): the control reads the field again and drops pending text.
    void dataChanged();
    /// The dataset's state changed (browse, edit, insert, inactive): read-only states may differ.
    void stateChanged();

private:
    void onDataChanged(const Field* field);
    void onRecordOrRowsChanged();
    void onStateChanged();
    void onUpdateData();

    QWidget* m_control;
    QPointer<DataSource> m_dataSource;
    QString m_fieldName;
    bool m_autoEdit = true;
    bool m_modified = false;
    bool m_changing = false; ///< the user is changing the control; m_before holds the field's value
    QVariant m_before;
    int m_writing = 0;
};

/// Writes the pending text of every control bound to `dataSet` into its field (what post() does
/// first by itself: ClientDataSet::updateRecord()). A control whose text is rejected takes the focus
/// and the DataSetError propagates. Nothing happens while the dataset is closed or browsing.
void commitControls(ClientDataSet& dataSet);

/// Every data-aware control implements this, so windows can walk a form's controls and find the
/// field each is bound to (required-field checks, focusing the control of a field).
class DataAwareControl {
public:
    virtual ~DataAwareControl() = default;
    virtual FieldDataLink& dataLink() = 0;
};

} // namespace nv
