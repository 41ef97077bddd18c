#pragma once

#include "ClientDataSet.h"

#include <QObject>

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

signals:
    /// Values changed; `field` is the changed field or null for the whole record.
    void dataChanged(const nv::Field* field);
    void recordMoved();
    void rowsChanged();
    void stateChanged();

private:
    void onDataSetChanged() override;
    void onRecordMoved() override;
    void onFieldChanged(const Field* field) override;
    void onStateChanged() override;
    void onDataSetDestroyed(ClientDataSet& dataSet) override;

    ClientDataSet* m_dataSet = nullptr;
    bool m_enabled = true;
};

} // namespace nv
