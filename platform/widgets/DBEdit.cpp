#include "DBEdit.h"

#include "dataset/DataSource.h"

#include <QFocusEvent>
#include <QMetaMethod>

namespace nv {

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent), m_link(this) {
    m_link.updateData = [this] {
        if (Field* field = m_link.field())
            field->setText(checkedText(text()));
    };
    connect(&m_link, &FieldDataLink::dataChanged, this, &DBEdit::readField);
    connect(&m_link, &FieldDataLink::stateChanged, this, &DBEdit::updateReadOnly);
    connect(this, &QLineEdit::textEdited, this, &DBEdit::onTextEdited);
    updateReadOnly();
}

void DBEdit::setControlReadOnly(bool readOnly) {
    m_controlReadOnly = readOnly;
    updateReadOnly();
}

bool DBEdit::hasDoubleClickHandler() const {
    return isSignalConnected(QMetaMethod::fromSignal(&DBEdit::doubleClicked));
}

QString DBEdit::fieldText(const Field& field, bool forEditing) const {
    return forEditing ? field.editText() : field.displayText();
}

QString DBEdit::checkedText(const QString& text) const {
    return text;
}

void DBEdit::readField() {
    const Field* field = m_link.field();
    if (!field) {
        clear();
        return;
    }
    setMaxLength(field->dataType() == FieldType::Text && field->size() > 0 ? field->size() : 32767);
    setAlignment((field->isNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    setText(fieldText(*field, hasFocus() && m_link.canModify()));
}

void DBEdit::updateReadOnly() {
    setReadOnly(m_controlReadOnly || !m_link.canModify());
}

void DBEdit::onTextEdited() {
    if (!m_link.userChanged())
        readField();
}

void DBEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Switch to the edit text (no thousands separators) unless the user's own text is pending.
    if (!m_link.modified() && m_link.field() && m_link.canModify())
        readField();
}

void DBEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (m_link.controlLeft(event) && !m_link.modified() && event->reason() != Qt::ActiveWindowFocusReason &&
        event->reason() != Qt::PopupFocusReason)
        readField();
}

void DBEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    QLineEdit::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

} // namespace nv
