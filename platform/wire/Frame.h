#pragma once

// Frames: a 4-byte big-endian length, then that many bytes holding one CBOR item.

#include <QByteArray>
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <deque>

class QAbstractSocket;

namespace nv::wire {

/// Largest frame a side accepts unless configured otherwise (64 MiB).
inline constexpr qint64 kDefaultMaxFrameSize = qint64(64) * 1024 * 1024;
/// Size of the length prefix of a frame.
inline constexpr int kFrameHeaderSize = 4;

/// The frame that carries `payload`: its length prefix followed by the payload. Throws
/// ProtocolError for a payload of 4 GiB or more, which no length prefix can announce.
QByteArray makeFrame(QByteArrayView payload);

/// Splits a byte stream into frames. Bytes arrive in pieces of any size through append(); complete
/// frames are taken out in order. A length prefix announcing more than the limit raises
/// ProtocolError as soon as its four bytes are in, before anything is allocated for it; the reader
/// then stays failed and the connection must be closed.
class FrameReader {
public:
    explicit FrameReader(qint64 maxFrameSize = kDefaultMaxFrameSize);

    /// Adds received bytes; throws ProtocolError on an oversized length prefix.
    void append(QByteArrayView data);
    /// Whether a complete frame is waiting.
    bool hasFrame() const { return !m_frames.empty(); }
    /// Takes the oldest complete frame's payload. Precondition: hasFrame().
    QByteArray takeFrame();
    /// Bytes still missing from the frame being read (its prefix or its payload); reading at most
    /// this many from a socket never pulls in bytes of the next frame.
    qint64 bytesWanted() const;
    /// Whether part of a frame has arrived and the rest is missing.
    bool inFrame() const { return m_headerFill > 0; }

    qint64 maxFrameSize() const { return m_maxFrameSize; }
    /// Changes the limit for frames whose prefix has not arrived yet.
    void setMaxFrameSize(qint64 bytes) { m_maxFrameSize = bytes; }

private:
    qint64 m_maxFrameSize;
    char m_header[kFrameHeaderSize] = {};
    int m_headerFill = 0;   // bytes of the current prefix received
    qint64 m_expected = -1; // payload length once the prefix is complete
    QByteArray m_payload;   // payload received so far
    std::deque<QByteArray> m_frames;
    bool m_failed = false;
};

/// Outcome of a blocking frame read.
enum class ReadStatus : quint8 {
    Frame,   ///< a frame was read
    Timeout, ///< the deadline passed first
    Closed,  ///< the peer closed the connection or the socket failed
};

/// Blocks (without an event loop) until `reader` holds a complete frame read from `socket`, the
/// deadline passes or the connection ends. Never reads past the end of the frame. Throws
/// ProtocolError on an oversized length prefix.
[[nodiscard]] ReadStatus readFrame(QAbstractSocket& socket, FrameReader& reader, QDeadlineTimer deadline,
                                   QByteArray& payload);

/// Writes the frame of `payload` and blocks until the socket has sent it. False when the deadline
/// passed or the connection failed first. The caller keeps payloads under the peer's limit.
[[nodiscard]] bool writeFrame(QAbstractSocket& socket, QByteArrayView payload, QDeadlineTimer deadline);

} // namespace nv::wire
