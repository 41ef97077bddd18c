#include "FrameChannel.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <sys/socket.h>

namespace nv {

FrameChannel::FrameChannel(QTcpSocket& socket, qint64 maxFrameSize, int idleTimeoutMs,
                           const std::atomic<bool>& stop)
    : m_socket(socket), m_reader(maxFrameSize), m_idleTimeoutMs(idleTimeoutMs), m_stop(stop) {
    m_silence.start();
}

FrameChannel::Read FrameChannel::read(QByteArray& payload) {
    for (;;) {
        if (stopping())
            return Read::Stopped;
        switch (wire::readFrame(m_socket, m_reader, QDeadlineTimer(kSliceMs), payload)) {
        case wire::ReadStatus::Frame:
            m_silence.restart();
            return Read::Frame;
        case wire::ReadStatus::Closed:
            return Read::Closed;
        case wire::ReadStatus::Timeout:
            // Idle time runs between whole requests: a frame that trickles in a byte at a time does not
            // keep the connection alive.
            if (m_idleTimeoutMs > 0 && m_silence.hasExpired(m_idleTimeoutMs))
                return Read::Idle;
            break;
        }
    }
}

void FrameChannel::setLimits(qint64 maxFrameSize, int idleTimeoutMs) {
    m_reader.setMaxFrameSize(maxFrameSize);
    m_idleTimeoutMs = idleTimeoutMs;
}

bool FrameChannel::send(QByteArrayView payload) {
    // writeFrame hands the whole frame to the socket; a client that reads slowly is waited for in
    // slices, up to the idle timeout.
    QElapsedTimer blocked;
    blocked.start();
    if (!wire::writeFrame(m_socket, payload, QDeadlineTimer(kSliceMs))) {
        while (m_socket.state() == QAbstractSocket::ConnectedState && m_socket.bytesToWrite() > 0) {
            if (stopping() || (m_idleTimeoutMs > 0 && blocked.hasExpired(m_idleTimeoutMs)))
                return false;
            m_socket.waitForBytesWritten(kSliceMs);
        }
        if (m_socket.state() != QAbstractSocket::ConnectedState || m_socket.bytesToWrite() > 0)
            return false;
    }
    m_silence.restart();
    return true;
}

void FrameChannel::closeGracefully() {
    if (m_socket.state() == QAbstractSocket::ConnectedState) {
        ::shutdown(int(m_socket.socketDescriptor()), SHUT_WR);
        QDeadlineTimer linger(kLingerMs);
        while (m_socket.state() == QAbstractSocket::ConnectedState && !linger.hasExpired() && !stopping()) {
            if (m_socket.bytesAvailable() > 0)
                m_socket.skip(m_socket.bytesAvailable());
            else
                m_socket.waitForReadyRead(kSliceMs);
        }
    }
    m_socket.abort();
}

void FrameChannel::abort() {
    m_socket.abort();
}

} // namespace nv
