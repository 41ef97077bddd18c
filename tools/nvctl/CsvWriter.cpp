/*
 * Encodes strings as CSV fields and records in UTF-8, quoting a field only when it needs it;
 * csvRecord joins the csvField results with commas and ends each record with CR LF.
 */
#include "CsvWriter.h"

namespace nv::nvctl {

QByteArray csvField(const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    bool quote = false;
    // Scanning the UTF-8 bytes works because these four characters are single bytes that never
    // occur inside a multi-byte sequence; a"b becomes "a""b".
    for (const char c : utf8) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n') {
            quote = true;
            break;
        }
    }
    if (!quote)
        return utf8;
    QByteArray field;
    field.reserve(utf8.size() + 2);
    field += '"';
    for (const char c : utf8) {
        if (c == '"')
            field += '"';
        field += c;
    }
    field += '"';
    return field;
}

QByteArray csvRecord(const QStringList& fields) {
    QByteArray record;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            record += ',';
        record += csvField(fields.at(i));
    }
    record += "\r\n";
    return record;
}

} // namespace nv::nvctl
