#pragma once

// Drives modal windows as a person would: each expected window, named by its object name, is handed
// to its action once it is the active modal window. Windows nobody expected are recorded and closed,
// so that a test never hangs on them. Message boxes are answered through the widgets' hook.

#include "widgets/MessageBox.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

class QInputMethodEvent;

namespace nv::test {

class DialogDriver : public QObject {
    Q_OBJECT

public:
    using Action = std::function<void(QDialog&)>;

    DialogDriver();

    /// The next modal window must be named `objectName`; `action` runs on it once it is shown.
    void expect(const QString& objectName, Action action);
    /// Object names of every modal window that appeared, in order (unexpected ones included).
    const QStringList& seen() const { return m_seen; }
    /// Whether every expected window has appeared.
    bool done() const { return m_steps.isEmpty(); }

private:
    void poll();

    struct Step {
        QString name;
        Action action;
    };
    QList<Step> m_steps;
    QStringList m_seen;
    QList<QPointer<QWidget>> m_handled;
    QTimer m_timer;
};

/// Records every message box and answers it (OK unless `answer` says otherwise).
class MessageRecorder {
public:
    MessageRecorder();
    QList<MessageRequest> shown;
    /// Texts of the boxes shown, in order.
    QStringList texts() const;
    std::function<MessageResult(const MessageRequest&)> answer;

private:
    ScopedMessageHook m_hook;
};

/// Types text into a widget as an input method commits it (works for Chinese, unlike key clicks).
void commitText(QWidget* widget, const QString& text);

/// The child of `window` with this object name, which must exist.
template <typename T> T* child(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no child %s of %s", name, qPrintable(window.objectName()));
    return found;
}

/// Clicks a button of `window` by its object name.
void click(QWidget& window, const char* button);

} // namespace nv::test
