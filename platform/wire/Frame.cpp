/*
 * Splits a byte stream into frames, each a big-endian 32-bit payload length followed by the
 * payload. makeFrame and writeFrame produce frames. FrameReader accepts bytes in any split, queues
 * complete payloads and rejects a length above its limit. readFrame drives a FrameReader from a
 * blocking socket until a frame arrives, the socket closes or the deadline passes.
 */
#include "Frame.h"

#include "WireError.h"

#include <QAbstractSocket>
#include <QtEndian>
#include <climits>
#include <cstring>

namespace nv::wire {

namespace {

// Payload buffers grow as bytes arrive; an announced length only reserves this much up front,
// so a peer that announces a large frame and sends nothing costs little.
constexpr qint64 kInitialReserve = 256 * 1024;

} // namespace

QByteArray makeFrame(QByteArrayView payload) {
    // The length field is 32 bits, so larger payloads cannot be framed.
    if (payload.size() > qsizetype(UINT32_MAX))
        throw ProtocolError(
            QStringLiteral("protocol error: a payload of %1 bytes does not fit a frame").arg(payload.size()));
    QByteArray frame;
    frame.resize(kFrameHeaderSize + payload.size());
    qToBigEndian(quint32(payload.size()), frame.data());
    if (!payload.isEmpty())
        memcpy(frame.data() + kFrameHeaderSize, payload.data(), size_t(payload.size()));
    return frame;
}

FrameReader::FrameReader(qint64 maxFrameSize) : m_maxFrameSize(maxFrameSize) {}

// m_expected below 0 means the header is being filled, possibly across several calls; otherwise
// payload bytes are collected until they reach m_expected, the frame is queued, and the loop goes
// on with any bytes left.
void FrameReader::append(QByteArrayView data) {
    // After an oversized frame the position in the stream is lost, so every later append fails.
    if (m_failed)
        throw ProtocolError(QStringLiteral("protocol error: the frame stream is no longer readable"));
    while (!data.isEmpty()) {
        if (m_expected < 0) {
            const qsizetype take = qMin<qsizetype>(kFrameHeaderSize - m_headerFill, data.size());
            memcpy(m_header + m_headerFill, data.data(), size_t(take));
            m_headerFill += int(take);
            data = data.sliced(take);
            if (m_headerFill < kFrameHeaderSize)
                break;
            const qint64 length = qFromBigEndian<quint32>(m_header);
            // Checked before anything is reserved or any payload is read.
            if (length > m_maxFrameSize) {
                m_failed = true;
                throw ProtocolError(
                    QStringLiteral("protocol error: a frame of %1 bytes exceeds the limit of %2 bytes")
                        .arg(length)
                        .arg(m_maxFrameSize),
                    errc::frameTooLarge);
            }
            m_expected = length;
            m_payload = QByteArray();
            m_payload.reserve(qsizetype(qMin(length, kInitialReserve)));
        }
        // A zero-length frame completes here in the same pass as its header, even when no bytes
        // are left.
        const qsizetype take = qMin<qsizetype>(qsizetype(m_expected - m_payload.size()), data.size());
        m_payload.append(data.first(take));
        data = data.sliced(take);
        if (m_payload.size() == m_expected) {
            m_frames.push_back(std::move(m_payload));
            // The moved-from buffer is reset so the next frame starts empty.
            m_payload = QByteArray();
            m_expected = -1;
            m_headerFill = 0;
        }
    }
}

QByteArray FrameReader::takeFrame() {
    Q_ASSERT(hasFrame());
    QByteArray frame = std::move(m_frames.front());
    m_frames.pop_front();
    return frame;
}

// Bytes still needed for the current header or payload; never 0 between appends, since a completed
// frame resets to an empty header.
qint64 FrameReader::bytesWanted() const {
    if (m_expected < 0)
        return kFrameHeaderSize - m_headerFill;
    return m_expected - m_payload.size();
}

ReadStatus readFrame(QAbstractSocket& socket, FrameReader& reader, QDeadlineTimer deadline,
                     QByteArray& payload) {
    for (;;) {
        if (reader.hasFrame()) {
            payload = reader.takeFrame();
            return ReadStatus::Frame;
        }
        const qint64 available = socket.bytesAvailable();
        // Bytes are taken only up to what the current header or payload needs, so the next frame's
        // bytes stay in the socket.
        if (available > 0) {
            // A zero-length payload completes with its prefix, so bytesWanted() is never 0 here.
            const QByteArray chunk = socket.read(qMin(available, reader.bytesWanted()));
            reader.append(chunk);
            continue;
        }
        if (socket.state() != QAbstractSocket::ConnectedState)
            return ReadStatus::Closed;
        if (deadline.hasExpired())
            return ReadStatus::Timeout;
        // remainingTime() is -1 for a deadline that never expires, which waitForReadyRead treats
        // as no timeout; larger values are clamped to int.
        if (!socket.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), INT_MAX)))) {
            // Data can arrive even when the wait reports failure, so available bytes are read
            // before deciding.
            if (socket.bytesAvailable() > 0)
                continue;
            if (socket.state() != QAbstractSocket::ConnectedState)
                return ReadStatus::Closed;
            if (socket.error() == QAbstractSocket::SocketTimeoutError || deadline.hasExpired())
                return ReadStatus::Timeout;
            // Any other failure while still connected is reported as closed.
            return ReadStatus::Closed;
        }
    }
}

// Returns false if the socket is not connected, a write is short, or the bytes are not flushed
// before the deadline; throws only for a payload too large for a frame.
bool writeFrame(QAbstractSocket& socket, QByteArrayView payload, QDeadlineTimer deadline) {
    if (payload.size() > qsizetype(UINT32_MAX))
        throw ProtocolError(
            QStringLiteral("protocol error: a payload of %1 bytes does not fit a frame").arg(payload.size()));
    if (socket.state() != QAbstractSocket::ConnectedState)
        return false;
    char header[kFrameHeaderSize];
    qToBigEndian(quint32(payload.size()), header);
    if (socket.write(header, kFrameHeaderSize) != kFrameHeaderSize)
        return false;
    if (!payload.isEmpty() && socket.write(payload.data(), payload.size()) != payload.size())
        return false;
    // Waits until the socket's write buffer is empty, so true means nothing of the frame is left
    // in it.
    while (socket.bytesToWrite() > 0) {
        if (socket.state() != QAbstractSocket::ConnectedState || deadline.hasExpired())
            return false;
        if (!socket.waitForBytesWritten(int(qMin<qint64>(deadline.remainingTime(), INT_MAX))) &&
            socket.bytesToWrite() > 0)
            return false;
    }
    return true;
}

} // namespace nv::wire
