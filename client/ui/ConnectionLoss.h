#pragma once

#include "widgets/MessageBox.h"

#include <QSet>
#include <QString>
#include <functional>

namespace nv {

/// What the user chose after the connection to the server was lost.
enum class ConnectionLossChoice : quint8 {
    Reconnect, ///< a new connection and a new login (nothing unfinished is sent again)
    Quit,      ///< close the program
};

/// Says once that the connection to the server is lost. While it lives it watches every lost
/// connection and every message box: the first box whose text carries a lost connection's message
/// (the error of the action that found the server gone) is replaced by one question: reconnect and
/// log in again, or close the program; `act` carries out the answer. Every later box carrying such a
/// message (the same error raised by each further action) is not shown.
class ConnectionLossNotice {
public:
    explicit ConnectionLossNotice(std::function<void(ConnectionLossChoice)> act);
    ~ConnectionLossNotice();
    ConnectionLossNotice(const ConnectionLossNotice&) = delete;
    ConnectionLossNotice& operator=(const ConnectionLossNotice&) = delete;

    /// Records a lost connection's message (called by the connection).
    void lost(const QString& message);
    /// True when the box is to be dropped; asks the question when it is the first such box.
    bool filter(const MessageRequest& request);
    /// Whether the question was asked.
    bool announced() const { return m_announced; }

    /// The question's text.
    static QString questionText();

private:
    std::function<void(ConnectionLossChoice)> m_act;
    QSet<QString> m_messages;
    bool m_announced = false;
};

} // namespace nv
