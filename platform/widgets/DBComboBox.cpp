/*
 * Binds a combo box to a text field. readField shows the field's display text and selects the item
 * that matches it exactly; updateData writes currentFieldText back. Typed edits and chosen items
 * go through the link's userChanged(), and when it refuses, the box rereads the field. The
 * read-only state, from the control's own switch or from the link, is applied to the line edit and
 * also blocks the popup, the wheel and, in list style, the keys.
 */
#include "DBComboBox.h"

#include "PasteCheck.h"
#include "dataset/DataSource.h"

#include <QFocusEvent>
#include <QLineEdit>

namespace nv {

DBComboBox::DBComboBox(QWidget* parent) : QComboBox(parent), m_link(this) {
    m_link.updateData = [this] {
        if (Field* field = m_link.field())
            field->setText(currentFieldText());
    };
    connect(&m_link, &FieldDataLink::dataChanged, this, &DBComboBox::readField);
    connect(&m_link, &FieldDataLink::stateChanged, this, &DBComboBox::updateReadOnly);
    connect(this, &QComboBox::activated, this, [this](int index) { chooseItem(index); });
    setComboStyle(Style::DropDown);
}

void DBComboBox::setComboStyle(Style style) {
    m_style = style;
    // Only DropDown is editable. Every style change reapplies the read-only state and reloads the
    // field, even when editability stays the same.
    const bool editable = style == Style::DropDown;
    if (isEditable() != editable) {
        setEditable(editable);
        if (editable) {
            // Typed text never becomes a new item; it is only the field's value.
            setInsertPolicy(QComboBox::NoInsert);
            // A paste that would not fit the field is refused with a word, as in the data-aware edit.
            PasteCheck::watch(lineEdit());
            connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
                if (!m_link.userChanged())
                    readField();
            });
        }
    }
    updateReadOnly();
    readField();
}

void DBComboBox::setControlReadOnly(bool readOnly) {
    m_controlReadOnly = readOnly;
    updateReadOnly();
}

bool DBComboBox::isReadOnly() const {
    return m_controlReadOnly || !m_link.canModify();
}

void DBComboBox::updateReadOnly() {
    if (QLineEdit* edit = lineEdit()) {
        edit->setReadOnly(isReadOnly());
        const Field* field = m_link.field();
        // The edit's limit follows a Text field's size when that size is positive, so a Text(50)
        // field allows 50 characters; otherwise the limit is 32767.
        edit->setMaxLength(field && field->dataType() == FieldType::Text && field->size() > 0 ? field->size()
                                                                                              : 32767);
    }
}

QString DBComboBox::currentFieldText() const {
    // In list style, no selection writes empty text.
    return m_style == Style::DropDown ? currentText()
                                      : (currentIndex() < 0 ? QString() : itemText(currentIndex()));
}

void DBComboBox::readField() {
    const Field* field = m_link.field();
    const QString text = field ? field->displayText() : QString();
    if (m_style == Style::DropDown) {
        // findText returns -1 when nothing matches, which clears the selection; in DropDown style
        // the edit text is then set so the value still shows.
        setCurrentIndex(findText(text, Qt::MatchExactly));
        setEditText(text);
    } else {
        setCurrentIndex(findText(text, Qt::MatchExactly));
    }
    updateReadOnly();
}

void DBComboBox::chooseItem(int index) {
    if (index < 0 || index >= count())
        return;
    // Rereading the field restores the selection that the user's choice would have moved.
    if (isReadOnly()) {
        readField();
        return;
    }
    setCurrentIndex(index);
    if (m_style == Style::DropDown)
        setEditText(itemText(index));
    if (!m_link.userChanged())
        readField();
}

void DBComboBox::showPopup() {
    if (isReadOnly())
        return;
    emit aboutToDropDown();
    QComboBox::showPopup();
}

void DBComboBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    m_link.controlLeft(event);
}

void DBComboBox::keyPressEvent(QKeyEvent* event) {
    // A read-only box lets keys through for focus movement and shortcuts, but nothing that would
    // change the selection.
    if (isReadOnly() && m_style == Style::DropDownList) {
        // The ignored key passes to the parent widget, which keeps focus moves and shortcuts
        // working.
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DBComboBox::wheelEvent(QWheelEvent* event) {
    if (isReadOnly()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

} // namespace nv
