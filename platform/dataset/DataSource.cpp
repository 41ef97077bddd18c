#include "DataSource.h"

namespace nv {

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::~DataSource() {
    if (m_dataSet)
        m_dataSet->removeObserver(this);
}

void DataSource::setDataSet(ClientDataSet* dataSet) {
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->removeObserver(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->addObserver(this);
    if (m_enabled) {
        emit stateChanged();
        emit rowsChanged();
    }
}

void DataSource::setEnabled(bool enabled) {
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    // Controls show nothing while their source is off, and everything again when it comes back.
    emit stateChanged();
    emit rowsChanged();
}

void DataSource::onDataSetChanged() {
    if (m_enabled)
        emit rowsChanged();
}

void DataSource::onRecordMoved() {
    if (m_enabled)
        emit recordMoved();
}

void DataSource::onFieldChanged(const Field* field) {
    if (m_enabled)
        emit dataChanged(field);
}

void DataSource::onStateChanged() {
    if (m_enabled)
        emit stateChanged();
}

void DataSource::onDataSetDestroyed(ClientDataSet& dataSet) {
    if (&dataSet != m_dataSet)
        return;
    m_dataSet = nullptr;
    if (m_enabled) {
        emit stateChanged();
        emit rowsChanged();
    }
}

} // namespace nv
