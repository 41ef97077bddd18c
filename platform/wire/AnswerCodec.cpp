/*
 * Encodes and decodes server answers as CBOR. A success is the one-entry map {"ok": body}, and a
 * failure is {"error": text} with an optional "code". Encoders write through okAnswer. Decoders go
 * through readAnswer, which reads the outer map, throws RemoteError for a failure and hands the
 * item under "ok" to a body reader. Body readers use readBodyMap, collect values into optionals
 * and then demand the required ones from the input. Unknown keys are skipped at every level, and
 * open and fetch answers share the rows/last pair through writePacket and PacketKeys.
 */
#include "AnswerCodec.h"

#include "CborInput.h"
#include "ValueCodec.h"
#include "WireError.h"

#include <QCborStreamWriter>

namespace nv::wire {

namespace {

// Keys are ASCII literals, written as text strings.
void writeKey(QCborStreamWriter& out, const char* key) {
    out.append(QLatin1StringView(key));
}

// Text is written as a CBOR text string in UTF-8.
void writeText(QCborStreamWriter& out, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    out.appendTextString(utf8.constData(), utf8.size());
}

// Writes {"ok": <body>} where `body` writes one item.
template <typename Body> QByteArray okAnswer(Body&& body) {
    QByteArray out;
    QCborStreamWriter writer(&out);
    // The outer map has a fixed size of one, so the body must write exactly one item.
    writer.startMap(1);
    writeKey(writer, "ok");
    body(writer);
    writer.endMap();
    return out;
}

// Reads {"ok": <body>} or {"error": text, "code": text}; `readBody` reads the item under "ok".
// An error answer without a code (an older server's) reads as one with an empty code.
template <typename ReadBody> auto readAnswer(QByteArrayView payload, ReadBody&& readBody) {
    using Result = decltype(readBody(std::declval<CborInput&>()));
    CborInput in(payload);
    std::optional<Result> ok;
    std::optional<QString> error;
    QString code;
    // Keys may come in any order; a repeated key overwrites the earlier value, and any other key
    // is skipped.
    in.enterMap(u"answer");
    while (in.hasNext()) {
        const QString key = in.text(u"key");
        if (key == u"ok")
            ok = readBody(in);
        else if (key == u"error")
            error = in.text(u"\"error\"");
        else if (key == u"code")
            code = in.text(u"\"code\"");
        else
            in.skip();
    }
    // Leaves the outer map and asks the input to confirm the payload ends there.
    in.leave();
    in.expectEnd();
    // An error wins even when "ok" is also present; a missing "code" stays an empty string.
    if (error)
        throw RemoteError(*error, RemoteError::Kind::Request, code);
    // An answer that has neither key, for example an empty map, is reported as malformed.
    if (!ok)
        in.fail(QStringLiteral("the answer carries neither \"ok\" nor \"error\""));
    return std::move(*ok);
}

// Reads the map under "ok", handing each key to `readKey`, which returns false for keys it
// does not know (they are skipped).
template <typename ReadKey> void readBodyMap(CborInput& in, QStringView what, ReadKey&& readKey) {
    // The reader must consume the value of every key it accepts; for a rejected key, the value is
    // skipped here.
    in.enterMap(what);
    while (in.hasNext()) {
        const QString key = in.text(u"key");
        if (!readKey(key))
            in.skip();
    }
    in.leave();
}

// "rows" and "last": the packet part that open and fetch answers share.
void writePacket(QCborStreamWriter& out, const QVector<Row>& rows, bool last) {
    // Writes two key/value pairs into a map the caller has started, and they count toward its
    // size: the open body declares 3 (columns plus these two) and the fetch body 2.
    writeKey(out, "rows");
    writeRows(out, rows);
    writeKey(out, "last");
    out.append(last);
}

struct PacketKeys {
    std::optional<QVector<Row>> rows;
    std::optional<bool> last;

    /// Reads the value of `key` when it is part of a packet; false for other keys.
    bool read(CborInput& in, const QString& key) {
        if (key == u"rows")
            rows = readRows(in, -1);
        else if (key == u"last")
            last = in.boolean(u"\"last\"");
        else
            return false;
        return true;
    }
    void take(CborInput& in, QStringView what, QVector<Row>& rowsOut, bool& lastOut) {
        // Both packet keys are required; a body lacking either is reported with `what` as context.
        rowsOut = in.required(rows, what, "rows");
        lastOut = in.required(last, what, "last");
    }
};

void writeApplyBody(QCborStreamWriter& out, const ApplyAnswer& answer) {
    // Both arrays are always written, even when empty. Each failed row is a map of 2 entries, and
    // each assigned value a map of 3.
    out.startMap(2);
    writeKey(out, "failed");
    out.startArray(quint64(answer.failed.size()));
    for (const FailedRow& row : answer.failed) {
        out.startMap(2);
        writeKey(out, "index");
        // Written as a 64-bit integer; the reader accepts only what fits in 32 bits.
        out.append(qint64(row.index));
        writeKey(out, "message");
        writeText(out, row.message);
        out.endMap();
    }
    out.endArray();
    writeKey(out, "assigned");
    out.startArray(quint64(answer.assigned.size()));
    for (const AssignedValue& value : answer.assigned) {
        out.startMap(3);
        writeKey(out, "index");
        out.append(qint64(value.index));
        writeKey(out, "column");
        writeText(out, value.column);
        writeKey(out, "value");
        out.append(value.value);
        out.endMap();
    }
    out.endArray();
    out.endMap();
}

ApplyAnswer readApplyBody(CborInput& in) {
    ApplyAnswer answer;
    // Unlike the other bodies, neither array is required: a missing "failed" or "assigned" leaves
    // that list empty.
    readBodyMap(in, u"apply answer", [&](const QString& key) {
        if (key == u"failed") {
            in.enterArray(u"\"failed\"");
            while (in.hasNext()) {
                FailedRow row;
                std::optional<int> index;
                std::optional<QString> message;
                readBodyMap(in, u"failed row", [&](const QString& k) {
                    if (k == u"index")
                        index = in.integer32(u"failed row \"index\"");
                    else if (k == u"message")
                        message = in.text(u"failed row \"message\"");
                    else
                        return false;
                    return true;
                });
                // Each element must carry both fields, otherwise decoding reports which one is
                // absent.
                answer.failed.append(FailedRow{in.required(index, u"a failed row", "index"),
                                               in.required(message, u"a failed row", "message")});
            }
            in.leave();
        } else if (key == u"assigned") {
            in.enterArray(u"\"assigned\"");
            while (in.hasNext()) {
                std::optional<int> index;
                std::optional<QString> column;
                std::optional<qint64> value;
                readBodyMap(in, u"assigned value", [&](const QString& k) {
                    if (k == u"index")
                        index = in.integer32(u"assigned \"index\"");
                    else if (k == u"column")
                        column = in.text(u"assigned \"column\"");
                    else if (k == u"value")
                        value = in.integer(u"assigned \"value\"");
                    else
                        return false;
                    return true;
                });
                // The three required fields are checked in order, so the first one missing is the
                // one reported.
                answer.assigned.append(AssignedValue{in.required(index, u"an assigned value", "index"),
                                                     in.required(column, u"an assigned value", "column"),
                                                     in.required(value, u"an assigned value", "value")});
            }
            in.leave();
        } else {
            return false;
        }
        return true;
    });
    return answer;
}

} // namespace

// An empty code is left out, making the map size 1 instead of 2; readAnswer turns the absent code
// back into an empty one, so the pair round-trips.
QByteArray encodeErrorAnswer(const QString& message, const QString& code) {
    QByteArray out;
    QCborStreamWriter writer(&out);
    writer.startMap(code.isEmpty() ? 1 : 2);
    writeKey(writer, "error");
    writeText(writer, message);
    if (!code.isEmpty()) {
        writeKey(writer, "code");
        writeText(writer, code);
    }
    writer.endMap();
    return out;
}

QByteArray encodeHelloAnswer(const HelloAnswer& answer) {
    return okAnswer([&](QCborStreamWriter& out) {
        out.startMap(2);
        writeKey(out, "session");
        writeText(out, answer.session);
        writeKey(out, "version");
        out.append(qint64(answer.version));
        out.endMap();
    });
}

// The version is written as a 64-bit integer but read back as a 32-bit one.
HelloAnswer decodeHelloAnswer(QByteArrayView payload) {
    return readAnswer(payload, [](CborInput& in) {
        std::optional<QString> session;
        std::optional<int> version;
        readBodyMap(in, u"hello answer", [&](const QString& key) {
            if (key == u"session")
                session = in.text(u"\"session\"");
            else if (key == u"version")
                version = in.integer32(u"\"version\"");
            else
                return false;
            return true;
        });
        HelloAnswer answer;
        answer.session = in.required(session, u"the hello answer", "session");
        answer.version = in.required(version, u"the hello answer", "version");
        return answer;
    });
}

QByteArray encodeValueAnswer(const QVariant& value) {
    return okAnswer([&](QCborStreamWriter& out) { writeValue(out, value); });
}

QVariant decodeValueAnswer(QByteArrayView payload) {
    return readAnswer(payload, [](CborInput& in) { return readValue(in, true); });
}

QByteArray encodeOpenAnswer(const OpenAnswer& answer) {
    return okAnswer([&](QCborStreamWriter& out) {
        out.startMap(3);
        writeKey(out, "columns");
        writeColumns(out, answer.columns);
        writePacket(out, answer.rows, answer.last);
        out.endMap();
    });
}

// After reading, every row must have as many values as there are columns. A row 2 with 3 values
// against 4 columns fails as "row 2 has 3 values for 4 columns".
OpenAnswer decodeOpenAnswer(QByteArrayView payload) {
    return readAnswer(payload, [](CborInput& in) {
        std::optional<ColumnList> columns;
        PacketKeys packet;
        readBodyMap(in, u"open answer", [&](const QString& key) {
            if (key != u"columns")
                return packet.read(in, key);
            columns = readColumns(in);
            return true;
        });
        OpenAnswer answer;
        answer.columns = in.required(columns, u"the open answer", "columns");
        packet.take(in, u"the open answer", answer.rows, answer.last);
        for (qsizetype i = 0; i < answer.rows.size(); ++i) {
            if (answer.rows[i].size() != answer.columns.size())
                in.fail(QStringLiteral("row %1 has %2 values for %3 columns")
                            .arg(i)
                            .arg(answer.rows[i].size())
                            .arg(answer.columns.size()));
        }
        return answer;
    });
}

QByteArray encodeFetchAnswer(const FetchAnswer& answer) {
    return okAnswer([&](QCborStreamWriter& out) {
        out.startMap(2);
        writePacket(out, answer.rows, answer.last);
        out.endMap();
    });
}

// Fetch answers carry no columns, so row widths are not checked here.
FetchAnswer decodeFetchAnswer(QByteArrayView payload) {
    return readAnswer(payload, [](CborInput& in) {
        PacketKeys packet;
        readBodyMap(in, u"fetch answer", [&](const QString& key) { return packet.read(in, key); });
        FetchAnswer answer;
        packet.take(in, u"the fetch answer", answer.rows, answer.last);
        return answer;
    });
}

QByteArray encodeExecuteAnswer(qint64 rowsAffected) {
    return okAnswer([&](QCborStreamWriter& out) {
        out.startMap(1);
        writeKey(out, "rowsAffected");
        out.append(rowsAffected);
        out.endMap();
    });
}

// The single "rowsAffected" key is required; other keys are skipped.
qint64 decodeExecuteAnswer(QByteArrayView payload) {
    return readAnswer(payload, [](CborInput& in) {
        std::optional<qint64> rows;
        readBodyMap(in, u"execute answer", [&](const QString& key) {
            if (key != u"rowsAffected")
                return false;
            rows = in.integer(u"\"rowsAffected\"");
            return true;
        });
        return in.required(rows, u"the execute answer", "rowsAffected");
    });
}

QByteArray encodeApplyAnswer(const ApplyAnswer& answer) {
    return okAnswer([&](QCborStreamWriter& out) { writeApplyBody(out, answer); });
}

ApplyAnswer decodeApplyAnswer(QByteArrayView payload) {
    return readAnswer(payload, [](CborInput& in) { return readApplyBody(in); });
}

// One apply body per data set, in the order of answer.sets; an empty list still writes the "sets"
// key.
QByteArray encodeApplyAllAnswer(const ApplyAllAnswer& answer) {
    return okAnswer([&](QCborStreamWriter& out) {
        out.startMap(1);
        writeKey(out, "sets");
        out.startArray(quint64(answer.sets.size()));
        for (const ApplyAnswer& set : answer.sets)
            writeApplyBody(out, set);
        out.endArray();
        out.endMap();
    });
}

// "sets" is required, but the array may be empty. Each element is decoded with readApplyBody, so
// each follows the same optional-array rule.
ApplyAllAnswer decodeApplyAllAnswer(QByteArrayView payload) {
    return readAnswer(payload, [](CborInput& in) {
        std::optional<QVector<ApplyAnswer>> sets;
        readBodyMap(in, u"applyAll answer", [&](const QString& key) {
            if (key != u"sets")
                return false;
            QVector<ApplyAnswer> read;
            in.enterArray(u"\"sets\"");
            while (in.hasNext())
                read.append(readApplyBody(in));
            in.leave();
            sets = std::move(read);
            return true;
        });
        ApplyAllAnswer answer;
        answer.sets = in.required(sets, u"the applyAll answer", "sets");
        return answer;
    });
}

QByteArray encodeDoneAnswer() {
    // Success without content is a null under "ok".
    return okAnswer([](QCborStreamWriter& out) { out.appendNull(); });
}

void decodeDoneAnswer(QByteArrayView payload) {
    readAnswer(payload, [](CborInput& in) {
        // readAnswer needs a body value to return; the true here is discarded by decodeDoneAnswer,
        // whose only job is to check for null or an error.
        if (!in.takeNull())
            in.fail(QStringLiteral("expected null under \"ok\", found %1").arg(cborTypeName(in.type())));
        return true;
    });
}

} // namespace nv::wire
