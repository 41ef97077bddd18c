#include "RefusedConnection.h"

#include "core/UniqueFd.h"
#include "wire/AnswerCodec.h"
#include "wire/WireError.h"

#include <QTcpSocket>
#include <QTimer>

namespace nv {

RefusedConnection::RefusedConnection(qintptr socketDescriptor, QString message, QString code,
                                     qint64 maxFrameSize, QObject* parent)
    : QObject(parent), m_socket(new QTcpSocket(this)), m_message(std::move(message)), m_code(std::move(code)),
      m_reader(maxFrameSize) {
    UniqueFd descriptor{int(socketDescriptor)}; // closed on return unless the socket takes it
    if (!m_socket->setSocketDescriptor(descriptor.get())) {
        deleteLater();
        return;
    }
    descriptor.handedOver(); // the socket closes it now
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QTcpSocket::readyRead, this, &RefusedConnection::readInput);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    QTimer::singleShot(kWaitMs, this, &RefusedConnection::answer);
    QTimer::singleShot(kCloseMs, this, [this] {
        m_socket->abort();
        deleteLater();
    });
    readInput();
}

void RefusedConnection::readInput() {
    const QByteArray input = m_socket->readAll();
    if (m_answered)
        return; // drained, so that closing does not reset the connection
    try {
        m_reader.append(input);
    } catch (const wire::ProtocolError&) {
        answer(); // whatever it sent, the answer is the same
        return;
    }
    if (m_reader.hasFrame())
        answer();
}

void RefusedConnection::answer() {
    if (m_answered)
        return;
    m_answered = true;
    m_socket->write(wire::makeFrame(wire::encodeErrorAnswer(m_message, m_code)));
    m_socket->disconnectFromHost(); // after the answer has been written
}

} // namespace nv
