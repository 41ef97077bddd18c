#pragma once

#include "ClientDataSet.h"

#include <QObject>
#include <exception>

namespace nv {

/// Links a dataset to its controls: passes the dataset's changes on as Qt signals, and can be
/// switched off (disabled controls show nothing). A data source may have no dataset.
class DataSource : public QObject, private DataSetObserver {
    Q_OBJECT

public:
    explicit DataSource(QObject* parent = nullptr);
    ~DataSource() override;

    void setDataSet(ClientDataSet* dataSet);
    ClientDataSet* dataSet() const { return m_dataSet; }
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    /// For receivers of updateData(): the pending text of a control was refused. The error is thrown
    /// to the dataset's post once every receiver has been told (exceptions do not pass through Qt's
    /// signal delivery); receivers told after a failure may skip their work (updateFailed()).
    void failUpdate(std::exception_ptr error);
    /// A receiver of the current updateData() has failed.
    bool updateFailed() const { return bool(m_updateError); }

signals:
    /// Values changed; `field` is the changed field or null for the whole record.
    void dataChanged(const nv::Field* field);
    void recordMoved();
    void rowsChanged();
    void stateChanged();
    /// The dataset is about to post the record being edited: controls write their pending text now.
    /// A control whose text the field refuses reports it with failUpdate(); the post then fails.
    void updateData();

private:
    void onDataSetChanged() override;
    void onRecordMoved() override;
    void onFieldChanged(const Field* field) override;
    void onStateChanged() override;
    void onUpdateRecord() override;
    void onDataSetDestroyed(ClientDataSet& dataSet) override;

    ClientDataSet* m_dataSet = nullptr;
    bool m_enabled = true;
    std::exception_ptr m_updateError;
};

} // namespace nv
