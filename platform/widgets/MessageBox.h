#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace nv {

/// Icon of a message box.
enum class MessageIcon : quint8 { None, Information, Warning, Error, Question };

/// Button set of a message box; the texts are the Chinese ones ("确定", "取消", "是(&Y)", "否(&N)").
enum class MessageButtons : quint8 { Ok, OkCancel, YesNo, YesNoCancel };

/// The button that closed a message box. Closing a box by its close button or Esc answers Cancel
/// (or No when the box has no Cancel button, Ok for a box with OK alone).
enum class MessageResult : quint8 { Ok, Cancel, Yes, No };

/// Everything a message box shows.
struct MessageRequest {
    QWidget* parent = nullptr;
    QString text;
    QString title;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    MessageResult defaultButton = MessageResult::Ok;
};

/// Shows a modal message box and returns the button pressed. When a hook is installed (tests), the
/// hook answers instead and no box appears.
MessageResult showMessage(const MessageRequest& request);

/// Answers message boxes while it lives (tests, scripted runs); the previous hook comes back when
/// it is destroyed, so hooks nest.
class ScopedMessageHook {
public:
    using Hook = std::function<MessageResult(const MessageRequest&)>;
    explicit ScopedMessageHook(Hook hook);
    ~ScopedMessageHook();
    ScopedMessageHook(const ScopedMessageHook&) = delete;
    ScopedMessageHook& operator=(const ScopedMessageHook&) = delete;

private:
    Hook m_previous;
};

/// A filter every message box passes before it is shown (one per process; none by default). It
/// answers true to keep the box from showing: showMessage() then answers as if the box had been
/// closed. Boxes the filter shows itself are not filtered.
using MessageFilter = std::function<bool(const MessageRequest&)>;
void setMessageFilter(MessageFilter filter);

/// The application's title (the title of plain message boxes and of the standard error box).
QString applicationTitle();

/// Information icon, OK.
void showInformation(QWidget* parent, const QString& text, const QString& title = QStringLiteral("提示"));
/// Warning icon, OK.
void showWarning(QWidget* parent, const QString& text, const QString& title = QStringLiteral("提示"));
/// Error icon, OK.
void showError(QWidget* parent, const QString& text, const QString& title = QStringLiteral("错误"));
/// No icon, OK; an empty title shows the application's title.
void showPlain(QWidget* parent, const QString& text, const QString& title = QString());
/// The standard error box for an error nobody caught: the application's title, error icon, OK.
void showStandardError(QWidget* parent, const QString& text);

/// Yes/No question; true when Yes was pressed. No is the default button unless defaultNo is false.
bool askYesNo(QWidget* parent, const QString& text, const QString& title,
              MessageIcon icon = MessageIcon::Question, bool defaultNo = true);
/// Yes/No/Cancel question (Yes is the default button).
MessageResult askYesNoCancel(QWidget* parent, const QString& text, const QString& title,
                             MessageIcon icon = MessageIcon::Question);
/// OK/Cancel question; true when OK was pressed (OK is the default button).
bool askOkCancel(QWidget* parent, const QString& text, const QString& title,
                 MessageIcon icon = MessageIcon::Question);

} // namespace nv
