/*
 * Maps QVariant values to CBOR items and back, and builds parameter maps, column descriptions and
 * rows on top of writeValue and readValue. Writing picks the CBOR form from the value's type id
 * and throws ProtocolError for types with no form; reading picks the QVariant from the CBOR item
 * type and reports failures through CborInput. The `containers` flag of readValue separates call
 * arguments and results, which may nest arrays and maps, from row values and parameters, which
 * must be scalars. Dates and date-times travel as tagged text made and parsed by the WireDate
 * functions.
 */
#include "ValueCodec.h"

#include "CborFormat.h"
#include "CborInput.h"
#include "WireDate.h"
#include "WireError.h"

namespace nv::wire {

namespace {

void writeText(QCborStreamWriter& out, const QByteArray& utf8) {
    out.appendTextString(utf8.constData(), utf8.size());
}

[[noreturn]] void cannotSend(const QVariant& value) {
    throw ProtocolError(
        QStringLiteral("a value of type %1 cannot be sent").arg(QLatin1StringView(value.typeName())));
}

// Only the date-time and date tags are known; the tagged item is read as text, and text that fails
// to parse is an error rather than a null value.
QVariant readTagged(CborInput& in) {
    const quint64 tag = in.tag();
    if (tag != kTagDateTime && tag != kTagDate)
        in.fail(QStringLiteral("unsupported tag %1").arg(tag));
    QByteArray storage;
    const QByteArrayView text = in.utf8(tag == kTagDate ? u"date" : u"date-time", storage);
    if (tag == kTagDate) {
        const QDate date = parseDateWireText(text);
        if (!date.isValid())
            in.fail(QStringLiteral("\"%1\" is not a date (yyyy-MM-dd)").arg(QString::fromUtf8(text)));
        return date;
    }
    const QDateTime dateTime = parseDateTimeWireText(text);
    if (!dateTime.isValid())
        in.fail(
            QStringLiteral("\"%1\" is not a date-time (yyyy-MM-ddTHH:mm:ss)").arg(QString::fromUtf8(text)));
    return dateTime;
}

// The CBOR simple values false, true, null and undefined become false, true, an invalid QVariant
// and DeferredValue; any other simple value fails.
QVariant readSimple(CborInput& in) {
    const int value = in.simple();
    switch (value) {
    case 20:
        return false;
    case 21:
        return true;
    case 22:
        return QVariant();
    case 23:
        return QVariant::fromValue(DeferredValue{});
    default:
        break;
    }
    in.fail(QStringLiteral("unsupported simple value %1").arg(value));
}

} // namespace

void writeValue(QCborStreamWriter& out, const QVariant& value) {
    // An invalid QVariant and a Nullptr one both travel as null and read back as an invalid
    // QVariant.
    if (!value.isValid()) {
        out.appendNull();
        return;
    }
    // Integer types of every width are handled before the switch and sent as 64-bit signed values,
    // so the original width is not kept on the way back.
    if (cbor::isSignedIntegerType(value.typeId())) {
        out.append(value.toLongLong());
        return;
    }
    if (cbor::isUnsignedIntegerType(value.typeId())) {
        const qulonglong u = value.toULongLong();
        // Unsigned values above the qint64 maximum have no signed form: 2^63 fails here while 2^63
        // - 1 is sent.
        if (u > qulonglong(std::numeric_limits<qint64>::max()))
            throw ProtocolError(QStringLiteral("the integer %1 is out of the 64-bit signed range").arg(u));
        out.append(qint64(u));
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Nullptr:
        out.appendNull();
        return;
    case QMetaType::Bool:
        out.append(value.toBool());
        return;
    case QMetaType::Double:
        out.append(value.toDouble());
        return;
    case QMetaType::Float:
        // Widened to double, so a float reads back as a double.
        out.append(double(value.toFloat()));
        return;
    case QMetaType::QString:
        writeText(out, value.toString().toUtf8());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        out.appendByteString(bytes.constData(), bytes.size());
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        const QByteArray text = dateTimeWireText(dateTime);
        // dateTimeWireText returns empty text both for an invalid value and for a year outside 1
        // to 9999; only the invalid case travels, as null, while a valid out-of-range value
        // throws.
        if (text.isEmpty()) {
            if (dateTime.isValid())
                throw ProtocolError(
                    QStringLiteral("the date-time %1 is out of range").arg(dateTime.toString()));
            out.appendNull();
            return;
        }
        out.append(QCborTag(kTagDateTime));
        writeText(out, text);
        return;
    }
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        const QByteArray text = dateWireText(date);
        if (text.isEmpty()) {
            if (date.isValid())
                throw ProtocolError(QStringLiteral("the date %1 is out of range").arg(date.toString()));
            out.appendNull();
            return;
        }
        out.append(QCborTag(kTagDate));
        writeText(out, text);
        return;
    }
    case QMetaType::QVariantList:
    // A QStringList goes out as an array of text and reads back as a QVariantList of strings.
    case QMetaType::QStringList: {
        const QVariantList list = value.toList();
        out.startArray(quint64(list.size()));
        for (const QVariant& item : list)
            writeValue(out, item);
        out.endArray();
        return;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        out.startMap(quint64(map.size()));
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            writeText(out, it.key().toUtf8());
            writeValue(out, it.value());
        }
        out.endMap();
        return;
    }
    default:
        break;
    }
    // DeferredValue's id comes from qMetaTypeId at run time, so it cannot be a case label and is
    // tested after the switch.
    if (value.typeId() == qMetaTypeId<DeferredValue>()) {
        out.appendUndefined();
        return;
    }
    cannotSend(value);
}

QVariant readValue(CborInput& in, bool containers) {
    const CborType type = in.type();
    switch (type) {
    case CborType::Integer:
        return QVariant(in.integer(u"value"));
    case CborType::Text:
        return QVariant(in.text(u"value"));
    case CborType::Bytes:
        return QVariant(in.bytes(u"value"));
    case CborType::Float:
        return QVariant(in.real(u"value"));
    case CborType::Simple:
        return readSimple(in);
    case CborType::Tag:
        return readTagged(in);
    case CborType::Array:
        // Arrays and maps are values only with `containers`; otherwise they fall through to the
        // failure below, as does the end of an enclosing container.
        if (containers) {
            QVariantList list;
            // lengthHint only sizes the reservation; the loop reads until hasNext is false.
            list.reserve(in.lengthHint());
            in.enterArray(u"value");
            while (in.hasNext())
                list.append(readValue(in, true));
            in.leave();
            return list;
        }
        break;
    case CborType::Map:
        if (containers) {
            QVariantMap map;
            in.enterMap(u"value");
            while (in.hasNext()) {
                const QString key = in.text(u"map key");
                // A repeated key keeps its last value, since insert replaces.
                map.insert(key, readValue(in, true));
            }
            in.leave();
            return map;
        }
        break;
    case CborType::End:
        break;
    }
    in.fail(QStringLiteral("expected a single value, found %1").arg(cborTypeName(type)));
}

void writeParams(QCborStreamWriter& out, const QVariantMap& params) {
    out.startMap(quint64(params.size()));
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        writeText(out, it.key().toUtf8());
        writeValue(out, it.value());
    }
    out.endMap();
}

QVariantMap readParams(CborInput& in, QStringView what) {
    QVariantMap params;
    in.enterMap(what);
    while (in.hasNext()) {
        const QString key = in.text(u"parameter name");
        // Parameter values are read as scalars; a repeated name keeps its last value.
        params.insert(key, readValue(in, false));
    }
    in.leave();
    return params;
}

void writeColumn(QCborStreamWriter& out, const ColumnInfo& column) {
    // Always four entries, so every description carries size and flags even when they are zero.
    out.startMap(4);
    out.append(QLatin1StringView("name"));
    writeText(out, column.name.toUtf8());
    out.append(QLatin1StringView("type"));
    out.append(qint64(column.type));
    out.append(QLatin1StringView("size"));
    out.append(qint64(column.size));
    out.append(QLatin1StringView("flags"));
    out.append(qint64(column.flags));
    out.endMap();
}

void writeColumns(QCborStreamWriter& out, const ColumnList& columns) {
    out.startArray(quint64(columns.size()));
    for (const ColumnInfo& column : columns)
        writeColumn(out, column);
    out.endArray();
}

ColumnList readColumns(CborInput& in) {
    ColumnList columns;
    columns.reserve(in.lengthHint());
    in.enterArray(u"\"columns\"");
    while (in.hasNext()) {
        ColumnInfo column;
        bool hasName = false;
        bool hasType = false;
        in.enterMap(u"column description");
        while (in.hasNext()) {
            const QString key = in.text(u"key");
            if (key == u"name") {
                column.name = in.text(u"column \"name\"");
                hasName = true;
            } else if (key == u"type") {
                const qint64 type = in.integer(u"column \"type\"");
                // Values outside 0 to FieldType::AutoNumber are rejected before the cast, so
                // column.type holds only enumerators up to AutoNumber.
                if (type < 0 || type > qint64(FieldType::AutoNumber))
                    in.fail(QStringLiteral("unknown column type %1").arg(type));
                column.type = FieldType(type);
                hasType = true;
            } else if (key == u"size") {
                // size and flags are optional and keep ColumnInfo's defaults when absent; unknown
                // keys are skipped.
                column.size = in.integer32(u"column \"size\"");
            } else if (key == u"flags") {
                const qint64 flags = in.integer(u"column \"flags\"");
                // Flags must fit the eight-bit field: 255 passes, 256 and -1 fail.
                if (flags < 0 || flags > 0xff)
                    in.fail(QStringLiteral("column flags %1 out of range").arg(flags));
                column.flags = std::uint8_t(flags);
            } else {
                in.skip();
            }
        }
        in.leave();
        // Checked after leaving the map, so name and type may appear anywhere in it.
        if (!hasName)
            in.lacks(u"a column description", "name");
        if (!hasType)
            in.lacks(u"a column description", "type");
        columns.append(std::move(column));
    }
    in.leave();
    return columns;
}

void writeRow(QCborStreamWriter& out, const Row& row) {
    out.startArray(quint64(row.size()));
    for (const QVariant& value : row)
        writeValue(out, value);
    out.endArray();
}

void writeRows(QCborStreamWriter& out, const QVector<Row>& rows) {
    out.startArray(quint64(rows.size()));
    for (const Row& row : rows)
        writeRow(out, row);
    out.endArray();
}

Row readRow(CborInput& in, QStringView what) {
    Row row;
    row.reserve(in.lengthHint());
    in.enterArray(what);
    while (in.hasNext())
        row.append(readValue(in, false));
    in.leave();
    return row;
}

QVector<Row> readRows(CborInput& in, int columnCount) {
    QVector<Row> rows;
    rows.reserve(in.lengthHint());
    in.enterArray(u"\"rows\"");
    while (in.hasNext()) {
        Row row = readRow(in, u"row");
        // A negative columnCount skips the check. Rows are numbered from zero in the message: the
        // third row, read while rows holds two, is reported as row 2.
        if (columnCount >= 0 && row.size() != columnCount)
            in.fail(QStringLiteral("row %1 has %2 values for %3 columns")
                        .arg(rows.size())
                        .arg(row.size())
                        .arg(columnCount));
        rows.append(std::move(row));
    }
    in.leave();
    return rows;
}

} // namespace nv::wire
