/*
 * For its lifetime this object is the connection-loss observer and the message-box filter; the
 * destructor clears both hooks so neither can call into a destroyed object. lost collects the
 * messages of lost connections. filter matches each box's text against them, asks the question
 * once and passes the answer to the callback.
 */
#include "ConnectionLoss.h"

#include "wire/RemoteConnection.h"

namespace nv {

ConnectionLossNotice::ConnectionLossNotice(std::function<void(ConnectionLossChoice)> act)
    : m_act(std::move(act)) {
    wire::setConnectionLossObserver([this](const QString& message) { lost(message); });
    setMessageFilter([this](const MessageRequest& request) { return filter(request); });
}

ConnectionLossNotice::~ConnectionLossNotice() {
    wire::setConnectionLossObserver({});
    setMessageFilter({});
}

QString ConnectionLossNotice::questionText() {
    return QStringLiteral("与服务器的连接已断开，刚才的操作没有完成。\n\n"
                          "是否重新连接服务器并重新登录？选择“否”将关闭程序。");
}

void ConnectionLossNotice::lost(const QString& message) {
    // Empty messages are skipped because every text contains the empty string, so one would match
    // every box.
    if (!message.isEmpty())
        m_messages.insert(message);
}

bool ConnectionLossNotice::filter(const MessageRequest& request) {
    bool fromLoss = false;
    for (const QString& message : std::as_const(m_messages))
        fromLoss = fromLoss || request.text.contains(message);
    if (!fromLoss)
        return false;
    // Later matching boxes are dropped without asking again; m_announced is never reset.
    if (m_announced)
        return true;
    // Set before the question is shown, so a matching box raised while the question is open is
    // dropped rather than asked again.
    m_announced = true;
    const MessageResult answer =
        showMessage({request.parent, questionText(), applicationTitle(), MessageIcon::Warning,
                     MessageButtons::YesNo, MessageResult::Yes});
    if (m_act)
        m_act(answer == MessageResult::Yes ? ConnectionLossChoice::Reconnect : ConnectionLossChoice::Quit);
    return true;
}

} // namespace nv
