/*
 * Keeps a control and one named field of a data source's dataset in step. The source's signals
 * make the control re-read the field and drop pending text, except those raised inside asWrite(),
 * which the writing() counter filters out so the user's typing is not overwritten. userChanged()
 * writes through the control's updateData. A rejected text restores m_before and stays pending in
 * m_modified until controlLeft() or the source's updateData signal flushes it with updateRecord().
 */
#include "FieldDataLink.h"

#include "MessageBox.h"
#include "dataset/DataSource.h"

#include <QFocusEvent>
#include <QTimer>
#include <QWidget>
#include <exception>

namespace nv {

FieldDataLink::FieldDataLink(QWidget* control) : QObject(control), m_control(control) {}

FieldDataLink::~FieldDataLink() = default;

void FieldDataLink::setDataSource(DataSource* dataSource) {
    if (m_dataSource == dataSource)
        return;
    // Every connection from the old source to this link is dropped, so its signals no longer reach
    // the handlers below.
    if (m_dataSource)
        disconnect(m_dataSource, nullptr, this, nullptr);
    m_dataSource = dataSource;
    if (m_dataSource) {
        connect(m_dataSource, &DataSource::dataChanged, this, &FieldDataLink::onDataChanged);
        connect(m_dataSource, &DataSource::recordMoved, this, &FieldDataLink::onRecordOrRowsChanged);
        connect(m_dataSource, &DataSource::rowsChanged, this, &FieldDataLink::onRecordOrRowsChanged);
        connect(m_dataSource, &DataSource::stateChanged, this, &FieldDataLink::onStateChanged);
        connect(m_dataSource, &DataSource::updateData, this, &FieldDataLink::onUpdateData);
    }
    m_modified = false;
    m_changing = false;
    emit stateChanged();
    emit dataChanged();
}

void FieldDataLink::setFieldName(const QString& name) {
    if (m_fieldName == name)
        return;
    m_fieldName = name;
    m_modified = false;
    m_changing = false;
    emit stateChanged();
    emit dataChanged();
}

ClientDataSet* FieldDataLink::dataSet() const {
    // A data source switched off shows nothing, as a closed dataset does.
    if (!m_dataSource || !m_dataSource->isEnabled())
        return nullptr;
    ClientDataSet* dataSet = m_dataSource->dataSet();
    // A source whose dataset is closed counts as none, so field(), editing() and canModify()
    // answer null or false.
    return dataSet && dataSet->active() ? dataSet : nullptr;
}

Field* FieldDataLink::field() const {
    ClientDataSet* dataSet = this->dataSet();
    if (!dataSet || m_fieldName.isEmpty())
        return nullptr;
    return dataSet->findField(m_fieldName);
}

bool FieldDataLink::editing() const {
    const ClientDataSet* dataSet = this->dataSet();
    return dataSet && (dataSet->state() == DataSetState::Edit || dataSet->state() == DataSetState::Insert);
}

bool FieldDataLink::canModify() const {
    const Field* field = this->field();
    // field() is non-null only when dataSet() found an enabled source, so m_dataSource is set
    // here; only plain data fields are writable.
    if (!field || field->isReadOnly() || field->kind() != FieldKind::Data || !m_dataSource->isEnabled())
        return false;
    return editing() || m_autoEdit;
}

void FieldDataLink::setAutoEdit(bool on) {
    m_autoEdit = on;
    emit stateChanged();
}

bool FieldDataLink::edit() {
    if (!canModify())
        return false;
    if (editing())
        return true;
    try {
        // Run as a write so that the state change it causes resets no pending text; onStateChanged
        // still emits stateChanged first.
        asWrite([this] { dataSet()->edit(); });
    } catch (const DataSetError& error) {
        showStandardError(m_control, error.message());
        emit dataChanged();
        return false;
    }
    return editing();
}

void FieldDataLink::updateRecord() {
    // If updateData throws, the flags stay set and the DataSetError reaches the caller, so the
    // text remains pending.
    if (!m_modified || !updateData || !field())
        return;
    asWrite(updateData);
    m_modified = false;
    m_changing = false;
}

bool FieldDataLink::userChanged() {
    if (!edit())
        return false;
    Field* field = this->field();
    if (!field)
        return false;
    // m_before is taken only at the first change after a reset: with the field at 5, typing 7
    // (accepted) and then 7. (rejected) restores 5, not 7.
    if (!m_changing) {
        m_before = field->value();
        m_changing = true;
    }
    m_modified = true;
    try {
        asWrite(updateData);
        m_modified = false;
    } catch (const DataSetError&) {
        // Half-typed text (a date, a number): the field goes back to its value from before the
        // change, and the text is written or reported when the user leaves.
        try {
            asWrite([&] { field->setValue(m_before); });
        } catch (const DataSetError&) {
            // The earlier value was accepted before; nothing better to restore.
        }
    }
    return true;
}

bool FieldDataLink::controlLeft(const QFocusEvent* event) {
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return true;
    if (!m_modified) {
        m_changing = false;
        return true;
    }
    try {
        updateRecord();
        return true;
    } catch (const DataSetError& error) {
        showStandardError(m_control, error.message());
        // The focus is set back from the event loop, after the focus change now under way; the
        // timer's context drops the call if the control is gone.
        QTimer::singleShot(0, m_control, [control = m_control] { control->setFocus(Qt::OtherFocusReason); });
        return false;
    }
}

void FieldDataLink::onDataChanged(const Field* field) {
    if (writing())
        return;
    // A null field means the whole record changed; otherwise only the bound field, matched by
    // case-insensitive name, matters.
    if (field && field->fieldName().compare(m_fieldName, Qt::CaseInsensitive) != 0)
        return;
    m_modified = false;
    m_changing = false;
    emit dataChanged();
}

void FieldDataLink::onRecordOrRowsChanged() {
    if (writing())
        return;
    m_modified = false;
    m_changing = false;
    emit dataChanged();
}

void FieldDataLink::onStateChanged() {
    emit stateChanged();
    if (writing())
        return;
    m_modified = false;
    m_changing = false;
    emit dataChanged();
}

void FieldDataLink::onUpdateData() {
    // Once the data source holds a failed update, this link neither writes nor adds another error.
    if (!m_modified || !m_dataSource || m_dataSource->updateFailed())
        return;
    try {
        updateRecord();
    } catch (...) {
        // Handed to the data source, which fails the post with it once the signal has been delivered.
        m_control->setFocus(Qt::OtherFocusReason);
        m_dataSource->failUpdate(std::current_exception());
    }
}

void commitControls(ClientDataSet& dataSet) {
    if (dataSet.active())
        dataSet.updateRecord();
}

} // namespace nv
