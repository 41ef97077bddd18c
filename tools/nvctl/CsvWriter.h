#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace nv::nvctl {

/// One field of a CSV record (RFC 4180) in UTF-8: enclosed in double quotes, inner quotes doubled,
/// when it holds a comma, a double quote, CR or LF; as it stands otherwise. A null value is an empty
/// field.
QByteArray csvField(const QString& value);

/// One CSV record: the fields separated by commas, ended by CR LF.
QByteArray csvRecord(const QStringList& fields);

} // namespace nv::nvctl
