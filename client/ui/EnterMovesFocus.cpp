#include "EnterMovesFocus.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace nv {

namespace {

/// Turns Enter into Tab for the controls it watches.
class EnterFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // Tab goes to the window: a table view would take it to its next cell instead.
        auto* widget = static_cast<QWidget*>(watched);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(widget->window(), &tab);
        return true;
    }
};

} // namespace

void installEnterMovesFocus(QWidget* form) {
    auto* filter = new EnterFilter(form);
    for (QWidget* child : form->findChildren<QWidget*>()) {
        // Buttons keep Enter (it presses them); lists and grids that edit use it themselves. A read-only
        // grid has no use for it: there Enter would reach the form and press whichever button is the
        // default at the time.
        if (qobject_cast<QAbstractButton*>(child))
            continue;
        if (const auto* view = qobject_cast<QAbstractItemView*>(child);
            view && view->editTriggers() != QAbstractItemView::NoEditTriggers)
            continue;
        if (child->focusPolicy() & Qt::TabFocus)
            child->installEventFilter(filter);
    }
}

} // namespace nv
