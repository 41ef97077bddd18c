#pragma once

#include "wire/Frame.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <atomic>

class QTcpSocket;

namespace nv {

/// Blocking frame I/O on one session's socket, without an event loop. Waits in short slices so that
/// a stop request is noticed within one slice, and reports a connection that stays silent longer than
/// the idle timeout.
class FrameChannel {
public:
    /// How long one wait lasts before the stop flag is looked at again.
    static constexpr int kSliceMs = 200;
    /// How long a closing connection waits for the client to close its side.
    static constexpr int kLingerMs = 2000;

    enum class Read : quint8 {
        Frame,   ///< a complete frame was read
        Closed,  ///< the client closed the connection, or it failed
        Idle,    ///< nothing arrived for longer than the idle timeout
        Stopped, ///< the server is stopping
    };

    /// `idleTimeoutMs` ≤ 0: never idle.
    FrameChannel(QTcpSocket& socket, qint64 maxFrameSize, int idleTimeoutMs, const std::atomic<bool>& stop);

    /// Waits for the next frame. Throws wire::ProtocolError on a frame above the size limit.
    [[nodiscard]] Read read(QByteArray& payload);
    /// Sends one frame. False when the connection failed, the client read nothing for longer than the
    /// idle timeout, or the server is stopping.
    /// Limits for the next frames: its largest size and how long a whole frame may take to arrive.
    void setLimits(qint64 maxFrameSize, int idleTimeoutMs);
    [[nodiscard]] bool send(QByteArrayView payload);
    /// Ends the connection after its last answer: stops sending (the client sees the end after the
    /// answer), reads and drops whatever the client still sends until it closes its side or a short
    /// time passes, then closes. Closing with unread input would reset the connection and could make
    /// the client lose the answer.
    void closeGracefully();
    /// Closes at once.
    void abort();

private:
    bool stopping() const { return m_stop.load(std::memory_order_relaxed); }

    QTcpSocket& m_socket;
    wire::FrameReader m_reader;
    int m_idleTimeoutMs;
    const std::atomic<bool>& m_stop;
    QElapsedTimer m_silence; ///< since the client last sent a byte or was last answered
};

} // namespace nv
