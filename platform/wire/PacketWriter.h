#pragma once

// Writes the answer to an open or a fetch row by row, straight from values as the database holds
// them, without building QVariants: the server's fast path for packets.

#include "core/ColumnInfo.h"

#include <QBuffer>
#include <QByteArray>
#include <QByteArrayView>
#include <QCborStreamWriter>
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
    qsizetype size() const { return m_data.size(); }

    /// Closes the answer; `last` tells the client that no packet follows. Returns the frame payload.
    QByteArray finish(bool last);

private:
    void start(bool withColumns, const ColumnList* columns);
    void counted() {
        if (m_values < 0)
            outsideRow();
        ++m_values;
    }
    [[noreturn]] void outsideRow() const;

    QByteArray m_data;
    QBuffer m_device;
    QCborStreamWriter m_out;
    int m_columnCount;
    int m_values = -1; // values of the open row; -1 outside a row
    int m_rows = 0;
    bool m_finished = false;
};

} // namespace nv::wire
