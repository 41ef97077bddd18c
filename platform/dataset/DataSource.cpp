/*
 * Passes a dataset's observer callbacks on as Qt signals, each only while the source is enabled.
 * The source registers as observer of its dataset and unregisters when replaced or destroyed; if
 * the dataset goes first, onDataSetDestroyed clears the pointer so the destructor does not touch
 * it. Posting runs through onUpdateRecord: receivers of updateData() report a refused text with
 * failUpdate(), and the first such error is rethrown into the dataset after every receiver has
 * run.
 */
#include "DataSource.h"

#include <utility>

namespace nv {

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::~DataSource() {
    if (m_dataSet)
        m_dataSet->removeObserver(this);
}

// Re-pointing to the same dataset is a no-op; otherwise, when enabled, controls are told to redraw
// everything.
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

void DataSource::onUpdateRecord() {
    // A source switched off shows nothing: its controls hold nothing to write.
    if (!m_enabled)
        return;
    // Cleared before the signal, so an error left from an earlier post cannot fail this one.
    m_updateError = nullptr;
    emit updateData();
    if (m_updateError)
        std::rethrow_exception(std::exchange(m_updateError, nullptr));
}

// Only the first refusal is kept; later ones are dropped.
void DataSource::failUpdate(std::exception_ptr error) {
    if (!m_updateError)
        m_updateError = std::move(error);
}

void DataSource::onDataSetDestroyed(ClientDataSet& dataSet) {
    // A notice about some other dataset is ignored.
    if (&dataSet != m_dataSet)
        return;
    m_dataSet = nullptr;
    if (m_enabled) {
        emit stateChanged();
        emit rowsChanged();
    }
}

} // namespace nv
