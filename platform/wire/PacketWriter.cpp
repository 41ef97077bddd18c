#include "PacketWriter.h"

#include "ValueCodec.h"
#include "WireDate.h"
#include "WireError.h"

namespace nv::wire {

PacketWriter::PacketWriter(const ColumnList& columns)
    : m_device(&m_data), m_out(&m_device), m_columnCount(int(columns.size())) {
    start(true, &columns);
}

PacketWriter::PacketWriter(int columnCount)
    : m_device(&m_data), m_out(&m_device), m_columnCount(columnCount) {
    start(false, nullptr);
}

void PacketWriter::start(bool withColumns, const ColumnList* columns) {
    m_device.open(QIODevice::WriteOnly);
    m_out.startMap(1);
    m_out.append(QLatin1StringView("ok"));
    m_out.startMap(withColumns ? 3 : 2);
    if (withColumns) {
        m_out.append(QLatin1StringView("columns"));
        writeColumns(m_out, *columns);
    }
    m_out.append(QLatin1StringView("rows"));
    m_out.startArray(); // the row count is known only at the end
}

void PacketWriter::beginRow() {
    if (m_values >= 0)
        throw ProtocolError(QStringLiteral("packet row %1 begun before the previous one ended").arg(m_rows));
    m_out.startArray(quint64(m_columnCount));
    m_values = 0;
}

void PacketWriter::endRow() {
    if (m_values != m_columnCount)
        throw ProtocolError(QStringLiteral("packet row %1 has %2 values for %3 columns")
                                .arg(m_rows)
                                .arg(m_values)
                                .arg(m_columnCount));
    m_out.endArray();
    m_values = -1;
    ++m_rows;
}

void PacketWriter::outsideRow() const {
    throw ProtocolError(QStringLiteral("packet value written outside a row (after row %1)").arg(m_rows));
}

void PacketWriter::null() {
    m_out.appendNull();
    counted();
}

void PacketWriter::boolean(bool value) {
    m_out.append(value);
    counted();
}

void PacketWriter::integer(qint64 value) {
    m_out.append(value);
    counted();
}

void PacketWriter::real(double value) {
    m_out.append(value);
    counted();
}

void PacketWriter::text(QByteArrayView utf8) {
    if (utf8.isValidUtf8()) {
        m_out.appendTextString(utf8.data(), utf8.size());
    } else {
        const QByteArray repaired = QString::fromUtf8(utf8).toUtf8();
        m_out.appendTextString(repaired.constData(), repaired.size());
    }
    counted();
}

void PacketWriter::text(QStringView text) {
    const QByteArray utf8 = text.toUtf8();
    m_out.appendTextString(utf8.constData(), utf8.size());
    counted();
}

void PacketWriter::bytes(QByteArrayView bytes) {
    m_out.appendByteString(bytes.data(), bytes.size());
    counted();
}

void PacketWriter::dateTime(QByteArrayView stored) {
    char wire[kMaxDateTimeWireSize];
    const int size = storedDateTimeToWire(stored, wire);
    if (size == 0) {
        text(stored);
        return;
    }
    m_out.append(QCborTag(kTagDateTime));
    m_out.appendTextString(wire, size);
    counted();
}

void PacketWriter::date(QByteArrayView stored) {
    char wire[10];
    if (storedDateToWire(stored, wire) == 0) {
        text(stored);
        return;
    }
    m_out.append(QCborTag(kTagDate));
    m_out.appendTextString(wire, 10);
    counted();
}

void PacketWriter::deferred() {
    m_out.appendUndefined();
    counted();
}

QByteArray PacketWriter::finish(bool last) {
    if (m_finished)
        throw ProtocolError(QStringLiteral("packet finished twice"));
    if (m_values >= 0)
        throw ProtocolError(QStringLiteral("packet finished inside row %1").arg(m_rows));
    m_out.endArray();
    m_out.append(QLatin1StringView("last"));
    m_out.append(last);
    m_out.endMap();
    m_out.endMap();
    m_finished = true;
    m_device.close();
    return std::move(m_data);
}

} // namespace nv::wire
