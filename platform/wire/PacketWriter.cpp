/*
 * Builds one CBOR answer packet directly in a QByteArray, byte by byte. A constructor calls
 * start(), which writes the outer map, the "ok" key, the inner map and its "columns" entry (open
 * answers only), then the "rows" key and an indefinite-length array head. Each row is then a
 * definite array of m_columnCount values, written between beginRow() and endRow(). finish() closes
 * the array and adds the "last" entry. m_data's size is the reserved room and m_used counts the
 * bytes written; grow() hands out room and enlarge() reallocates. m_values is -1 outside a row, so
 * value calls, row calls and finish() throw ProtocolError when called out of order.
 */
#include "PacketWriter.h"

#include "CborFormat.h"
#include "ValueCodec.h"
#include "WireDate.h"
#include "WireError.h"

#include <QCborStreamWriter>
#include <QtEndian>
#include <cstring>

namespace nv::wire {

using namespace cbor;

namespace {

/// The first packet row is expected at about this size per value; the payload grows from there.
constexpr qsizetype kReservePerColumn = 16;

} // namespace

PacketWriter::PacketWriter(const ColumnList& columns) : m_columnCount(int(columns.size())) {
    start(true, &columns);
}

PacketWriter::PacketWriter(int columnCount) : m_columnCount(columnCount) {
    start(false, nullptr);
}

void PacketWriter::enlarge(qsizetype count) {
    // The room at least doubles, with 256 spare bytes beyond the request: from size 0 with m_used
    // 0 and count 128, m_data becomes 384 bytes. m_buffer must be reread because resize() may move
    // the bytes, and grow() writes through it.
    m_data.resize(qMax(m_data.size() * 2, m_used + count + 256));
    m_buffer = m_data.data();
}

void PacketWriter::put(const char* data, qsizetype size) {
    if (size > 0)
        std::memcpy(grow(size), data, size_t(size));
}

void PacketWriter::head(quint8 major, quint64 value) {
    // The major type sits in the top three bits of the initial byte.
    const char type = char(major << 5);
    // Arguments below 24 fit in the low five bits. Codes 24 to 27 announce a 1-, 2-, 4- or 8-byte
    // big-endian argument that follows. For example, 300 takes the 0xffff branch and becomes three
    // bytes: type|25, 0x01, 0x2C.
    if (value < 24) {
        put(char(type | char(value)));
    } else if (value <= 0xff) {
        char* at = grow(2);
        at[0] = char(type | 24);
        at[1] = char(value);
    } else if (value <= 0xffff) {
        char* at = grow(3);
        at[0] = char(type | 25);
        qToBigEndian(quint16(value), at + 1);
    } else if (value <= 0xffffffffu) {
        char* at = grow(5);
        at[0] = char(type | 26);
        qToBigEndian(quint32(value), at + 1);
    } else {
        char* at = grow(9);
        at[0] = char(type | 27);
        qToBigEndian(value, at + 1);
    }
}

void PacketWriter::textString(const char* data, qsizetype size) {
    head(kMajorText, quint64(size));
    put(data, size);
}

void PacketWriter::start(bool withColumns, const ColumnList* columns) {
    // With 10 columns this asks for 224 bytes, and enlarge() makes the first buffer 480 bytes.
    enlarge(qsizetype(m_columnCount) * kReservePerColumn + 64);
    head(kMajorMap, 1);
    textString("ok", 2);
    // The count covers "rows" and "last", plus "columns" for an open answer. "last" is written
    // only by finish(), after the row array is closed.
    head(kMajorMap, withColumns ? 3 : 2);
    if (withColumns) {
        textString("columns", 7);
        // Once per open: the codec's own writer encodes the descriptions.
        QByteArray described;
        {
            QCborStreamWriter out(&described);
            writeColumns(out, *columns);
        }
        put(described.constData(), described.size());
    }
    textString("rows", 4);
    put(kIndefiniteArray); // the row count is known only at the end
}

void PacketWriter::beginRow() {
    // A non-negative m_values means a row is still open.
    if (m_values >= 0)
        throw ProtocolError(QStringLiteral("packet row %1 begun before the previous one ended").arg(m_rows));
    // The array length is fixed here, which is why endRow() demands exactly m_columnCount values.
    head(kMajorArray, quint64(m_columnCount));
    m_values = 0;
}

void PacketWriter::endRow() {
    if (m_values != m_columnCount)
        throw ProtocolError(QStringLiteral("packet row %1 has %2 values for %3 columns")
                                .arg(m_rows)
                                .arg(m_values)
                                .arg(m_columnCount));
    m_values = -1;
    ++m_rows;
}

void PacketWriter::outsideRow() const {
    throw ProtocolError(QStringLiteral("packet value written outside a row (after row %1)").arg(m_rows));
}

void PacketWriter::null() {
    counted();
    put(kNull);
}

void PacketWriter::boolean(bool value) {
    counted();
    put(value ? kTrue : kFalse);
}

void PacketWriter::integer(qint64 value) {
    counted();
    // CBOR negative integers carry -1 - n, so -5 is stored as 4. For the smallest qint64 this
    // gives the largest qint64, with no overflow.
    if (value >= 0)
        head(kMajorUnsigned, quint64(value));
    else
        head(kMajorNegative, quint64(-1 - value));
}

void PacketWriter::real(double value) {
    counted();
    // Doubles are always written in the full 8-byte form after one initial byte, never shortened.
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char* at = grow(9);
    at[0] = kDouble;
    qToBigEndian(bits, at + 1);
}

void PacketWriter::text(QByteArrayView utf8) {
    counted();
    if (utf8.isValidUtf8()) {
        textString(utf8.data(), utf8.size());
    } else {
        // Converting through QString replaces each invalid sequence, so the text string that is
        // written is valid UTF-8.
        const QByteArray repaired = QString::fromUtf8(utf8).toUtf8();
        textString(repaired.constData(), repaired.size());
    }
}

void PacketWriter::text(QStringView text) {
    counted();
    const QByteArray utf8 = text.toUtf8();
    textString(utf8.constData(), utf8.size());
}

void PacketWriter::bytes(QByteArrayView bytes) {
    counted();
    head(kMajorBytes, quint64(bytes.size()));
    put(bytes.data(), bytes.size());
}

void PacketWriter::dateTime(QByteArrayView stored) {
    char wire[kMaxDateTimeWireSize];
    // A size of 0 means the text does not have a recognised shape. The fallback text() counts the
    // value itself, so counted() must come only after this check, or the value would be counted
    // twice.
    const int size = storedDateTimeToWire(stored, wire);
    if (size == 0) {
        text(stored);
        return;
    }
    counted();
    head(kMajorTag, kTagDateTime);
    textString(wire, size);
}

void PacketWriter::date(QByteArrayView stored) {
    char wire[10];
    // The same rule applies here: text() does the counting for an unrecognised date.
    if (storedDateToWire(stored, wire) == 0) {
        text(stored);
        return;
    }
    counted();
    head(kMajorTag, kTagDate);
    textString(wire, 10);
}

void PacketWriter::deferred() {
    counted();
    put(kUndefined);
}

QByteArray PacketWriter::finish(bool last) {
    if (m_finished)
        throw ProtocolError(QStringLiteral("packet finished twice"));
    if (m_values >= 0)
        throw ProtocolError(QStringLiteral("packet finished inside row %1").arg(m_rows));
    put(kBreak);
    textString("last", 4);
    put(last ? kTrue : kFalse);
    m_finished = true;
    // The spare room is cut off so the returned payload holds only the bytes written. m_buffer is
    // cleared because m_data is moved out.
    m_data.truncate(m_used);
    m_buffer = nullptr;
    return std::move(m_data);
}

} // namespace nv::wire
