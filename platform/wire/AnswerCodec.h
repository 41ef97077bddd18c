#pragma once

// CBOR encoding of answers: {"ok": <result>} on success, {"error": "message", "code": "..."} on
// failure, the code optional (docs/protocol.md). The server encodes; the client decodes the answer
// type it waits for. Every decode function throws RemoteError carrying the text and the code of an
// error answer exactly, and ProtocolError for a malformed answer.

#include "Protocol.h"

#include <QByteArrayView>

namespace nv::wire {

/// {"error": message, "code": code}: the answer to any request that failed. The code (an errc name)
/// is left out when empty; peers that do not know the field skip it.
QByteArray encodeErrorAnswer(const QString& message, const QString& code = QString());

/// {"ok": {"session", "version"}}: the answer to hello.
QByteArray encodeHelloAnswer(const HelloAnswer& answer);
HelloAnswer decodeHelloAnswer(QByteArrayView payload);

/// {"ok": value}: the answer to call (the operation's result) and to blob (the value).
/// Throws ProtocolError when the value cannot travel.
QByteArray encodeValueAnswer(const QVariant& value);
QVariant decodeValueAnswer(QByteArrayView payload);

/// {"ok": {"columns", "rows", "last"}}: the answer to open. PacketWriter writes the same answer
/// straight from a statement; this form suits small results and tests.
QByteArray encodeOpenAnswer(const OpenAnswer& answer);
/// Also checks that every row has one value per column.
OpenAnswer decodeOpenAnswer(QByteArrayView payload);

/// {"ok": {"rows", "last"}}: one answer to fetch (a fetch of n packets is answered by up to n).
QByteArray encodeFetchAnswer(const FetchAnswer& answer);
FetchAnswer decodeFetchAnswer(QByteArrayView payload);

/// {"ok": {"rowsAffected": n}}: the answer to execute.
QByteArray encodeExecuteAnswer(qint64 rowsAffected);
qint64 decodeExecuteAnswer(QByteArrayView payload);

/// {"ok": {"failed": [{"index", "message"}], "assigned": [{"index", "column", "value"}]}}.
QByteArray encodeApplyAnswer(const ApplyAnswer& answer);
ApplyAnswer decodeApplyAnswer(QByteArrayView payload);

/// {"ok": {"sets": [apply answer bodies]}}.
QByteArray encodeApplyAllAnswer(const ApplyAllAnswer& answer);
ApplyAllAnswer decodeApplyAllAnswer(QByteArrayView payload);

/// {"ok": null}: the answer to close and bye.
QByteArray encodeDoneAnswer();
void decodeDoneAnswer(QByteArrayView payload);

} // namespace nv::wire
