#pragma once

// Writes the answer to an open or a fetch row by row, straight from values as the database holds
// them, without building QVariants: the server's fast path for packets. The CBOR items of the rows are
// encoded here byte by byte into the payload (minimal heads, as QCborStreamWriter writes them): going
// through a QIODevice for every value cost more than everything else a packet needs.

#include "core/ColumnInfo.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

namespace nv::wire {

/// Builds {"ok": {"columns": [...], "rows": [...], "last": b}} (open) or
/// {"ok": {"rows": [...], "last": b}} (fetch). Use: beginRow(), one value call per column,
/// endRow(); repeat; finish(last). A row with the wrong number of values throws ProtocolError.
class PacketWriter {
public:
    /// The answer to an open: column descriptions, then rows of columns.size() values.
    explicit PacketWriter(const ColumnList& columns);
    /// One answer to a fetch, rows of `columnCount` values.
    explicit PacketWriter(int columnCount);
    PacketWriter(const PacketWriter&) = delete;
    PacketWriter& operator=(const PacketWriter&) = delete;

    void beginRow();
    void endRow();

    void null();
    void boolean(bool value);
    void integer(qint64 value);
    void real(double value);
    /// Text given as UTF-8 (invalid sequences are replaced, so the packet stays readable).
    void text(QByteArrayView utf8);
    void text(QStringView text);
    void bytes(QByteArrayView bytes);
    /// A date-time as the database stores it ("YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS"); sent tagged.
    /// Text of another shape travels as plain text, so nothing is lost.
    void dateTime(QByteArrayView stored);
    /// A date as the database stores it ("YYYY-MM-DD"); the same rule for other text.
    void date(QByteArrayView stored);
    /// A blob or memo value left on the server until the client asks for it.
    void deferred();

    /// Rows completed so far.
    int rowCount() const { return m_rows; }
    /// Bytes written so far, so that the caller can end a packet before it nears the frame limit.
    qsizetype size() const { return m_used; }

    /// Closes the answer; `last` tells the client that no packet follows. Returns the frame payload.
    QByteArray finish(bool last);

private:
    void start(bool withColumns, const ColumnList* columns);
    /// Room for `count` more bytes at the end of the payload; returns where they go.
    char* grow(qsizetype count) {
        if (m_data.size() - m_used < count)
            enlarge(count);
        char* at = m_buffer + m_used;
        m_used += count;
        return at;
    }
    void enlarge(qsizetype count);
    void put(char byte) { *grow(1) = byte; }
    void put(const char* data, qsizetype size);
    /// A CBOR head: major type and argument, in the shortest form.
    void head(quint8 major, quint64 value);
    void textString(const char* data, qsizetype size);
    void counted() {
        if (m_values < 0)
            outsideRow();
        ++m_values;
    }
    [[noreturn]] void outsideRow() const;

    QByteArray m_data;        ///< the payload; its size is the room, m_used the bytes written
    char* m_buffer = nullptr; ///< m_data's bytes, kept while m_data is not resized
    qsizetype m_used = 0;
    int m_columnCount;
    int m_values = -1; // values of the open row; -1 outside a row
    int m_rows = 0;
    bool m_finished = false;
};

} // namespace nv::wire
