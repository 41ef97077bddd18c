/*
 * Binds a QLineEdit to one field through a FieldDataLink. The link's dataChanged reloads the text
 * via readField, its stateChanged recomputes read-only, and its updateData callback writes the
 * control's text back through checkedText. fieldText and checkedText are the hooks that subclasses
 * override to shape what is shown and what is written. Keyboard, context-menu, middle-click and
 * drop inserts all pass through fitsOrSays, which compares the resulting length with maxLength and
 * refuses an insert that would overflow as a whole, with a tooltip and the insertRefused signal.
 */
#include "DBEdit.h"

#include "PasteCheck.h"
#include "dataset/DataSource.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMetaMethod>
#include <QMimeData>
#include <QToolTip>

namespace nv {

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent), m_link(this) {
    // The link calls this when the field must be written; if checkedText throws, setText is never
    // reached and the field keeps its value.
    m_link.updateData = [this] {
        if (Field* field = m_link.field())
            field->setText(checkedText(text()));
    };
    connect(&m_link, &FieldDataLink::dataChanged, this, &DBEdit::readField);
    connect(&m_link, &FieldDataLink::stateChanged, this, &DBEdit::updateReadOnly);
    connect(this, &QLineEdit::textEdited, this, &DBEdit::onTextEdited);
    // Sets the initial read-only state before any link signal has fired.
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
    // Only text fields with a positive size limit typing; every other field gets 32767,
    // QLineEdit's own default maximum.
    setMaxLength(field->dataType() == FieldType::Text && field->size() > 0 ? field->size() : 32767);
    setAlignment((field->isNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    // Shows the edit text only while the control has the focus and the field can be changed;
    // otherwise it shows the display text.
    setText(fieldText(*field, hasFocus() && m_link.canModify()));
}

void DBEdit::updateReadOnly() {
    setReadOnly(m_controlReadOnly || !m_link.canModify());
}

void DBEdit::onTextEdited() {
    // When the link does not take the user's edit, the field is read back, which drops the
    // keystroke from the control.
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
    // Reloads only when the focus really leaves the control with no pending text; window switches
    // and popups keep the edit text in place.
    if (m_link.controlLeft(event) && !m_link.modified() && event->reason() != Qt::ActiveWindowFocusReason &&
        event->reason() != Qt::PopupFocusReason)
        readField();
}

void DBEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    QLineEdit::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

bool DBEdit::fitsOrSays(const QString& inserted, bool replacesSelection) {
    // Example: 8 characters with 3 selected and 5 inserted in place of the selection gives 8 - 3 +
    // 5 = 10, which is refused when maxLength is 9.
    const qsizetype after = text().size() - (replacesSelection ? selectedText().size() : 0) + inserted.size();
    if (after <= maxLength())
        return true;
    const QString message = pasteTooLongText(maxLength(), after);
    // The tooltip appears just below the edit's bottom-left corner.
    QToolTip::showText(mapToGlobal(QPoint(0, height())), message, this);
    emit insertRefused(message);
    return false;
}

void DBEdit::checkedPaste() {
    // A read-only edit pastes nothing and shows no message.
    if (!isReadOnly() && fitsOrSays(QGuiApplication::clipboard()->text()))
        paste();
}

void DBEdit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        checkedPaste();
        // Accepted even when refused, so QLineEdit never runs its own unchecked paste.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DBEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    // The menu deletes itself once closed, because popup returns at once.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (QAction* action : menu->actions()) {
        if (action->objectName() != QLatin1String("edit-paste"))
            continue;
        // The standard Paste action, found by its object name, is rewired to checkedPaste so the
        // menu cannot bypass the length check.
        disconnect(action, &QAction::triggered, this, &QLineEdit::paste);
        connect(action, &QAction::triggered, this, &DBEdit::checkedPaste);
    }
    menu->popup(event->globalPos());
}

void DBEdit::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button pastes the selection where the system has one.
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection() && !isReadOnly() &&
        !fitsOrSays(clipboard->text(QClipboard::Selection))) {
        // Accepting the release without calling the base skips QLineEdit's own selection paste.
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void DBEdit::dropEvent(QDropEvent* event) {
    // Text dragged within the edit moves; only text from elsewhere adds to the length.
    if (event->source() != this && event->mimeData()->hasText() && !isReadOnly() &&
        !fitsOrSays(event->mimeData()->text(), false)) {
        // Ignoring the drop leaves the text as it was.
        event->ignore();
        return;
    }
    QLineEdit::dropEvent(event);
}

} // namespace nv
