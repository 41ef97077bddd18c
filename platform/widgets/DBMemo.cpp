/*
 * Binds a plain-text editor to a field. readField copies the field's text in, updateData writes
 * the editor's text out, and each edit is reported to the link, which may refuse it. m_reading
 * marks text that the control sets itself, so onTextChanged skips it.
 */
#include "DBMemo.h"

#include "dataset/DataSource.h"

#include <QFocusEvent>

namespace nv {

namespace {

int sizeLimit(const Field* field) {
    // Only a Text field with a positive size limits length. Any other type, a size of 0 or no
    // field gives 0, which means no limit.
    return field && field->dataType() == FieldType::Text && field->size() > 0 ? field->size() : 0;
}

} // namespace

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent), m_link(this) {
    m_link.updateData = [this] {
        if (Field* field = m_link.field())
            field->setText(toPlainText());
    };
    connect(&m_link, &FieldDataLink::dataChanged, this, &DBMemo::readField);
    connect(&m_link, &FieldDataLink::stateChanged, this, &DBMemo::updateReadOnly);
    connect(this, &QPlainTextEdit::textChanged, this, &DBMemo::onTextChanged);
    updateReadOnly();
}

void DBMemo::setControlReadOnly(bool readOnly) {
    m_controlReadOnly = readOnly;
    updateReadOnly();
}

void DBMemo::updateReadOnly() {
    setReadOnly(m_controlReadOnly || !m_link.canModify());
}

void DBMemo::readField() {
    const Field* field = m_link.field();
    const QString text = field ? field->asString() : QString();
    if (text != toPlainText()) {
        // setPlainText emits textChanged, and m_reading keeps that from being taken as the user's
        // edit.
        m_reading = true;
        setPlainText(text);
        m_reading = false;
    }
    updateReadOnly();
}

void DBMemo::onTextChanged() {
    if (m_reading)
        return;
    const int limit = sizeLimit(m_link.field());
    if (limit > 0 && toPlainText().size() > limit) {
        // Cut what was typed or pasted beyond the field's size, keeping the cursor at the end.
        m_reading = true;
        setPlainText(toPlainText().left(limit));
        moveCursor(QTextCursor::End);
        m_reading = false;
    }
    // If the link refuses the edit, the field's text is read back over it.
    if (!m_link.userChanged())
        readField();
}

void DBMemo::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    m_link.controlLeft(event);
}

} // namespace nv
