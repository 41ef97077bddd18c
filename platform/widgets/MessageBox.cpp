/*
 * Shows modal message boxes through the single entry showMessage(), which passes each request
 * first to the process-wide filter, then to the innermost hook, and only when neither answers
 * builds a QMessageBox and maps the clicked button back to a MessageResult. The show and ask
 * helpers only fill a MessageRequest with a fixed icon, button set and default button. The filter
 * and the hook live in function-local statics. Each ScopedMessageHook saves the hook it replaces
 * and puts it back when destroyed, so nested hooks must end in the reverse order of their
 * creation.
 */
#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace nv {

namespace {

// Created on first use, so a hook can be installed before anything else here runs; an empty
// function means no hook.
ScopedMessageHook::Hook& currentHook() {
    static ScopedMessageHook::Hook hook;
    return hook;
}

// Error becomes Qt's Critical icon; a value outside the enum falls back to no icon.
QMessageBox::Icon boxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::None:
        return QMessageBox::NoIcon;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

struct ButtonSpec {
    MessageResult result;
    const char* text;
    QMessageBox::ButtonRole role;
};

// The list order is the order the buttons are added; the role sets where QMessageBox places each,
// and the result ties each button to what showMessage() returns.
QList<ButtonSpec> buttonSpecs(MessageButtons buttons) {
    const ButtonSpec ok{MessageResult::Ok, "确定", QMessageBox::AcceptRole};
    const ButtonSpec cancel{MessageResult::Cancel, "取消", QMessageBox::RejectRole};
    const ButtonSpec yes{MessageResult::Yes, "是(&Y)", QMessageBox::YesRole};
    const ButtonSpec no{MessageResult::No, "否(&N)", QMessageBox::NoRole};
    // Beside Yes and No, which carry their keys, Cancel carries one as well.
    const ButtonSpec cancelKey{MessageResult::Cancel, "取消(&C)", QMessageBox::RejectRole};
    switch (buttons) {
    case MessageButtons::Ok:
        return {ok};
    case MessageButtons::OkCancel:
        return {ok, cancel};
    case MessageButtons::YesNo:
        return {yes, no};
    case MessageButtons::YesNoCancel:
        return {yes, no, cancelKey};
    }
    return {ok};
}

// What closing the box without pressing a button means for each button set.
MessageResult escapeResult(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok:
        return MessageResult::Ok;
    case MessageButtons::YesNo:
        return MessageResult::No;
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel:
        return MessageResult::Cancel;
    }
    return MessageResult::Cancel;
}

/// The window a box is placed over. A window still being created is not on the screen yet (a box over
/// it would stand at the screen's corner): its nearest shown ancestor, else the active window, else
/// none, which centres the box on the screen.
QWidget* shownOwner(QWidget* parent) {
    // Tests `parent` itself first, then each ancestor; only a non-null parent with no visible
    // ancestor falls back to the active window, so a null parent stays null.
    for (QWidget* owner = parent; owner; owner = owner->parentWidget())
        if (owner->isVisible())
            return owner;
    return parent ? QApplication::activeWindow() : nullptr;
}

} // namespace

// Takes over the hook in force and installs the new one; the destructor moves the taken one back.
ScopedMessageHook::ScopedMessageHook(Hook hook) : m_previous(std::move(currentHook())) {
    currentHook() = std::move(hook);
}

ScopedMessageHook::~ScopedMessageHook() {
    currentHook() = std::move(m_previous);
}

QString applicationTitle() {
    const QString title = QApplication::applicationDisplayName();
    return title.isEmpty() ? QApplication::applicationName() : title;
}

namespace {

MessageFilter& messageFilter() {
    static MessageFilter filter;
    return filter;
}

} // namespace

void setMessageFilter(MessageFilter filter) {
    messageFilter() = std::move(filter);
}

MessageResult showMessage(const MessageRequest& request) {
    // Guards against the filter's own boxes: while the filter runs, a box it shows skips filtering
    // and goes straight to the hook or the screen.
    static bool filtering = false;
    if (messageFilter() && !filtering) {
        filtering = true;
        bool dropped = false;
        try {
            dropped = messageFilter()(request);
        } catch (...) {
            filtering = false;
            throw;
        }
        filtering = false;
        // A dropped box answers as if closed: Ok for OK alone, No for Yes/No, Cancel otherwise;
        // the hook is never consulted for it.
        if (dropped)
            return escapeResult(request.buttons);
    }
    if (currentHook())
        return currentHook()(request);

    QMessageBox box(shownOwner(request.parent));
    box.setWindowTitle(request.title);
    box.setText(request.text);
    box.setIcon(boxIcon(request.icon));
    QList<QPair<QPushButton*, MessageResult>> pushed;
    QPushButton* escape = nullptr;
    for (const ButtonSpec& spec : buttonSpecs(request.buttons)) {
        QPushButton* button = box.addButton(QString::fromUtf8(spec.text), spec.role);
        pushed.append({button, spec.result});
        // A default that matches none of the set's buttons, such as Yes on an OK box, leaves no
        // default button.
        if (spec.result == request.defaultButton)
            box.setDefaultButton(button);
        // Esc and the close button press this button: Cancel for YesNoCancel, No for YesNo, OK for
        // OK alone.
        if (spec.result == escapeResult(request.buttons))
            escape = button;
    }
    box.setEscapeButton(escape);
    box.exec();
    for (const auto& [button, result] : pushed) {
        if (box.clickedButton() == button)
            return result;
    }
    // Reached when none of the added buttons was clicked.
    return escapeResult(request.buttons);
}

void showInformation(QWidget* parent, const QString& text, const QString& title) {
    showMessage({parent, text, title, MessageIcon::Information, MessageButtons::Ok, MessageResult::Ok});
}

void showWarning(QWidget* parent, const QString& text, const QString& title) {
    showMessage({parent, text, title, MessageIcon::Warning, MessageButtons::Ok, MessageResult::Ok});
}

void showError(QWidget* parent, const QString& text, const QString& title) {
    showMessage({parent, text, title, MessageIcon::Error, MessageButtons::Ok, MessageResult::Ok});
}

void showPlain(QWidget* parent, const QString& text, const QString& title) {
    showMessage({parent, text, title.isEmpty() ? applicationTitle() : title, MessageIcon::None,
                 MessageButtons::Ok, MessageResult::Ok});
}

void showStandardError(QWidget* parent, const QString& text) {
    showMessage(
        {parent, text, applicationTitle(), MessageIcon::Error, MessageButtons::Ok, MessageResult::Ok});
}

// defaultNo picks which of Yes and No takes Enter; only Yes answers true, so closing the box also
// answers false.
bool askYesNo(QWidget* parent, const QString& text, const QString& title, MessageIcon icon, bool defaultNo) {
    const MessageResult answer = showMessage({parent, text, title, icon, MessageButtons::YesNo,
                                              defaultNo ? MessageResult::No : MessageResult::Yes});
    return answer == MessageResult::Yes;
}

MessageResult askYesNoCancel(QWidget* parent, const QString& text, const QString& title, MessageIcon icon) {
    return showMessage({parent, text, title, icon, MessageButtons::YesNoCancel, MessageResult::Yes});
}

bool askOkCancel(QWidget* parent, const QString& text, const QString& title, MessageIcon icon) {
    return showMessage({parent, text, title, icon, MessageButtons::OkCancel, MessageResult::Ok}) ==
           MessageResult::Ok;
}

} // namespace nv
