#pragma once

#include "wire/Frame.h"

#include <QObject>
#include <QString>

class QTcpSocket;

namespace nv {

/// A connection the server will not serve (too many connections): waits for the client's first
/// request (or a short time), answers it with an error carrying `message` and `code`, and closes. Runs on the
/// listener's thread through its event loop, so a refusal costs no thread; deletes itself when done.
class RefusedConnection : public QObject {
    Q_OBJECT

public:
    /// How long the client has to send its first request before it is answered anyway.
    static constexpr int kWaitMs = 2000;
    /// How long the closing connection may take before it is cut.
    static constexpr int kCloseMs = 5000;

    RefusedConnection(qintptr socketDescriptor, QString message, QString code, qint64 maxFrameSize,
                      QObject* parent);

private:
    void readInput();
    void answer();

    QTcpSocket* m_socket;
    QString m_message;
    QString m_code;
    wire::FrameReader m_reader;
    bool m_answered = false;
};

} // namespace nv
