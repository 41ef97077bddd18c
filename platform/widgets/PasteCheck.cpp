/*
 * Stops pastes, middle-button pastes, drops and context-menu pastes into a QLineEdit when the
 * result would pass its maximum length, by filtering the edit's events before the edit handles
 * them. Each path computes the length after the paste through refusal(), shows the message as a
 * tooltip under the edit, and check() also emits refused(). Read-only edits and edits without a
 * set maximum length pass through unchecked.
 */
#include "PasteCheck.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QToolTip>

namespace nv {

namespace {

// QLineEdit's maximum length when none was set.
constexpr int NoLimit = 32767;

} // namespace

QString pasteTooLongText(int maxLength, qsizetype after) {
    return QStringLiteral("内容太长，未粘贴：本栏最多%1个字符，粘贴后会有%2个字符。")
        .arg(maxLength)
        .arg(after);
}

PasteCheck::PasteCheck(QObject* parent) : QObject(parent) {}

// The filter's parent is the edit, so it is deleted with the edit.
void PasteCheck::watch(QLineEdit* edit) {
    if (edit)
        edit->installEventFilter(new PasteCheck(edit));
}

PasteCheck* PasteCheck::watchApplication() {
    if (!qApp)
        return nullptr;
    const QString name = QStringLiteral("ApplicationPasteCheck");
    // Looked up by object name among qApp's direct children, so later calls return the filter
    // already installed instead of adding a second one.
    if (auto* installed = qApp->findChild<PasteCheck*>(name, Qt::FindDirectChildrenOnly))
        return installed;
    auto* check = new PasteCheck(qApp);
    check->setObjectName(name);
    qApp->installEventFilter(check);
    return check;
}

QString PasteCheck::refusal(const QLineEdit& edit, const QString& inserted, bool replacesSelection) {
    // Example: maxLength 10 and a text of 8 with 3 selected; pasting 4 gives 8 - 3 + 4 = 9 and
    // fits, pasting 6 gives 11 and is refused.
    const qsizetype after =
        edit.text().size() - (replacesSelection ? edit.selectedText().size() : 0) + inserted.size();
    return after <= edit.maxLength() ? QString() : pasteTooLongText(edit.maxLength(), after);
}

bool PasteCheck::fitsOrSays(QLineEdit& edit, const QString& inserted, bool replacesSelection) {
    const QString message = refusal(edit, inserted, replacesSelection);
    if (message.isEmpty())
        return true;
    // Placed just below the edit's bottom-left corner.
    QToolTip::showText(edit.mapToGlobal(QPoint(0, edit.height())), message, &edit);
    return false;
}

bool PasteCheck::check(QLineEdit& edit, const QString& inserted, bool replacesSelection) {
    const QString message = refusal(edit, inserted, replacesSelection);
    if (message.isEmpty())
        return true;
    QToolTip::showText(edit.mapToGlobal(QPoint(0, edit.height())), message, &edit);
    emit refused(message);
    return false;
}

bool PasteCheck::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ContextMenu && type != QEvent::MouseButtonRelease &&
        type != QEvent::Drop)
        return false;
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // An application-wide filter sees every object's events; only writable line edits with a set
    // limit are checked.
    if (!edit || edit->isReadOnly() || edit->maxLength() >= NoLimit)
        return false;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    switch (type) {
    case QEvent::KeyPress:
        // Returning true eats the key, so the edit never pastes and its text stays as it was.
        if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) && !check(*edit, clipboard->text()))
            return true;
        return false;
    case QEvent::MouseButtonRelease:
        // The middle button pastes the selection where the system has one.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
            clipboard->supportsSelection() && !check(*edit, clipboard->text(QClipboard::Selection)))
            return true;
        return false;
    case QEvent::Drop: {
        // Text dragged within the edit moves; only text from elsewhere adds to the length.
        auto* drop = static_cast<QDropEvent*>(event);
        // replacesSelection is false because a drop inserts at the drop point and leaves any
        // selection in place.
        if (drop->source() != edit && drop->mimeData()->hasText() &&
            !check(*edit, drop->mimeData()->text(), false)) {
            // Ignoring tells the drag source that the drop was not taken.
            drop->ignore();
            return true;
        }
        return false;
    }
    case QEvent::ContextMenu: {
        // The edit's own menu, its paste checked first.
        QMenu* menu = edit->createStandardContextMenu();
        // popup() does not block, so the menu deletes itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (QAction* action : menu->actions()) {
            if (action->objectName() != QLatin1String("edit-paste"))
                continue;
            // Swaps the action's connection to paste() for one that checks the clipboard first;
            // with the edit as context, the connection ends with the edit.
            disconnect(action, &QAction::triggered, edit, &QLineEdit::paste);
            connect(action, &QAction::triggered, edit, [this, edit] {
                if (check(*edit, QGuiApplication::clipboard()->text()))
                    edit->paste();
            });
        }
        menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        // True keeps the edit from building and showing its own menu as well.
        return true;
    }
    default:
        return false;
    }
}

} // namespace nv
