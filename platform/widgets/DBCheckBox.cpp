/*
 * Binds a check box to a field through FieldDataLink. readField sets the box from the field on
 * every dataChanged, and the link's updateData writes the box back, either as a boolean or as the
 * checked/unchecked text. A click on a read-only box, or one the link refuses, is undone by
 * rereading the field.
 */
#include "DBCheckBox.h"

#include "dataset/DataSource.h"

namespace nv {

DBCheckBox::DBCheckBox(QWidget* parent) : DBCheckBox(QString(), parent) {}

DBCheckBox::DBCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent), m_link(this) {
    m_link.updateData = [this] {
        Field* field = m_link.field();
        if (!field)
            return;
        if (field->dataType() == FieldType::Boolean)
            field->setValue(isChecked());
        else
            field->setText(isChecked() ? m_valueChecked : m_valueUnchecked);
    };
    connect(&m_link, &FieldDataLink::dataChanged, this, &DBCheckBox::readField);
    connect(this, &QCheckBox::clicked, this, &DBCheckBox::onClicked);
}

void DBCheckBox::readField() {
    const Field* field = m_link.field();
    bool checked = false;
    if (field && !field->isNull()) {
        checked = field->dataType() == FieldType::Boolean
                      ? field->asBoolean()
                      : field->asString().compare(m_valueChecked, Qt::CaseInsensitive) == 0;
    }
    setChecked(checked);
}

void DBCheckBox::nextCheckState() {
    if (!isReadOnly())
        QCheckBox::nextCheckState();
}

void DBCheckBox::onClicked() {
    // When userChanged() returns false, the edit was not accepted, so the box is reset to the
    // field's value.
    if (isReadOnly() || !m_link.userChanged())
        readField();
}

} // namespace nv
