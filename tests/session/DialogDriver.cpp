#include "DialogDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

namespace nv::test {

DialogDriver::DialogDriver() {
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &DialogDriver::poll);
    m_timer.start();
}

void DialogDriver::expect(const QString& objectName, Action action) {
    m_steps.append({objectName, std::move(action)});
}

void DialogDriver::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    for (const QPointer<QWidget>& handled : std::as_const(m_handled))
        if (handled == modal)
            return;
    m_handled.append(modal);
    m_seen.append(modal->objectName());
    auto* dialog = qobject_cast<QDialog*>(modal);
    if (!dialog || m_steps.isEmpty() || m_steps.constFirst().name != modal->objectName()) {
        // Nobody expected it: record it and get it out of the way.
        if (dialog)
            QTimer::singleShot(0, dialog, &QDialog::reject);
        return;
    }
    const Step step = m_steps.takeFirst();
    // The action may open a further modal window: it runs from the event loop, not from this timer,
    // so that the timer keeps polling meanwhile.
    QPointer<QDialog> target(dialog);
    QTimer::singleShot(0, dialog, [target, step] {
        if (target)
            step.action(*target);
    });
}

MessageRecorder::MessageRecorder()
    : m_hook([this](const MessageRequest& request) {
          shown.append(request);
          return answer ? answer(request) : MessageResult::Ok;
      }) {}

QStringList MessageRecorder::texts() const {
    QStringList result;
    for (const MessageRequest& request : shown)
        result.append(request.text);
    return result;
}

void commitText(QWidget* widget, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}

void click(QWidget& window, const char* button) {
    QTest::mouseClick(child<QAbstractButton>(window, button), Qt::LeftButton);
}

} // namespace nv::test
