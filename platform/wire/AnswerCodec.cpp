#include "AnswerCodec.h"

#include "CborInput.h"
#include "ValueCodec.h"
#include "WireError.h"

#include <QCborStreamWriter>

namespace nv::wire {

namespace {

void writeKey(QCborStreamWriter& out, const char* key) {
    out.append(QLatin1StringView(key));
}

void writeText(QCborStreamWriter& out, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    out.appendTextString(utf8.constData(), utf8.size());
}

// Writes {"ok": <body>} where `body` writes one item.
template <typename Body> QByteArray okAnswer(Body&& body) {
    QByteArray out;
    QCborStreamWriter writer(&out);
    writer.startMap(1);
    writeKey(writer, "ok");
    body(writer);
    writer.endMap();
    return out;
}

// Reads {"ok": <body>} or {"error": text}; `readBody` reads the item under "ok".
template <typename ReadBody> auto readAnswer(QByteArrayView payload, ReadBody&& readBody) {
    using Result = decltype(readBody(std::declval<CborInput&>()));
    CborInput in(payload);
    std::optional<Result> ok;
    std::optional<QString> error;
    in.enterMap(u"answer");
    while (in.hasNext()) {
        const QString key = in.text(u"key");
        if (key == u"ok")
            ok = readBody(in);
        else if (key == u"error")
            error = in.text(u"\"error\"");
        else
            in.skip();
    }
    in.leave();
    in.expectEnd();
    if (error)
        throw RemoteError(*error);
    if (!ok)
        in.fail(QStringLiteral("the answer carries neither \"ok\" nor \"error\""));
    return std::move(*ok);
}

// Reads the map under "ok", handing each key to `readKey`, which returns false for keys it
// does not know (they are skipped).
template <typename ReadKey> void readBodyMap(CborInput& in, QStringView what, ReadKey&& readKey) {
    in.enterMap(what);
    while (in.hasNext()) {
        const QString key = in.text(u"key");
        if (!readKey(key))
            in.skip();
    }
    in.leave();
}

[[noreturn]] void lacks(CborInput& in, QStringView what, const char* key) {
    in.fail(QStringLiteral("%1 lacks \"%2\"").arg(what, QLatin1StringView(key)));
}

void writeApplyBody(QCborStreamWriter& out, const ApplyAnswer& answer) {
    out.startMap(2);
    writeKey(out, "failed");
    out.startArray(quint64(answer.failed.size()));
    for (const FailedRow& row : answer.failed) {
        out.startMap(2);
        writeKey(out, "index");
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
                if (!index)
                    lacks(in, u"a failed row", "index");
                if (!message)
                    lacks(in, u"a failed row", "message");
                answer.failed.append(FailedRow{*index, *message});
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
                if (!index)
                    lacks(in, u"an assigned value", "index");
                if (!column)
                    lacks(in, u"an assigned value", "column");
                if (!value)
                    lacks(in, u"an assigned value", "value");
                answer.assigned.append(AssignedValue{*index, *column, *value});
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

QByteArray encodeErrorAnswer(const QString& message) {
    QByteArray out;
    QCborStreamWriter writer(&out);
    writer.startMap(1);
    writeKey(writer, "error");
    writeText(writer, message);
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

HelloAnswer decodeHelloAnswer(QByteArrayView payload) {
    return readAnswer(payload, [](CborInput& in) {
        HelloAnswer answer;
        bool hasSession = false;
        bool hasVersion = false;
        readBodyMap(in, u"hello answer", [&](const QString& key) {
            if (key == u"session") {
                answer.session = in.text(u"\"session\"");
                hasSession = true;
            } else if (key == u"version") {
                answer.version = in.integer32(u"\"version\"");
                hasVersion = true;
            } else {
                return false;
            }
            return true;
        });
        if (!hasSession)
            lacks(in, u"the hello answer", "session");
        if (!hasVersion)
            lacks(in, u"the hello answer", "version");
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
        writeKey(out, "rows");
        writeRows(out, answer.rows);
        writeKey(out, "last");
        out.append(answer.last);
        out.endMap();
    });
}

OpenAnswer decodeOpenAnswer(QByteArrayView payload) {
    return readAnswer(payload, [](CborInput& in) {
        OpenAnswer answer;
        bool hasColumns = false;
        bool hasRows = false;
        bool hasLast = false;
        readBodyMap(in, u"open answer", [&](const QString& key) {
            if (key == u"columns") {
                answer.columns = readColumns(in);
                hasColumns = true;
            } else if (key == u"rows") {
                answer.rows = readRows(in, -1);
                hasRows = true;
            } else if (key == u"last") {
                answer.last = in.boolean(u"\"last\"");
                hasLast = true;
            } else {
                return false;
            }
            return true;
        });
        if (!hasColumns)
            lacks(in, u"the open answer", "columns");
        if (!hasRows)
            lacks(in, u"the open answer", "rows");
        if (!hasLast)
            lacks(in, u"the open answer", "last");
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
        writeKey(out, "rows");
        writeRows(out, answer.rows);
        writeKey(out, "last");
        out.append(answer.last);
        out.endMap();
    });
}

FetchAnswer decodeFetchAnswer(QByteArrayView payload) {
    return readAnswer(payload, [](CborInput& in) {
        FetchAnswer answer;
        bool hasRows = false;
        bool hasLast = false;
        readBodyMap(in, u"fetch answer", [&](const QString& key) {
            if (key == u"rows") {
                answer.rows = readRows(in, -1);
                hasRows = true;
            } else if (key == u"last") {
                answer.last = in.boolean(u"\"last\"");
                hasLast = true;
            } else {
                return false;
            }
            return true;
        });
        if (!hasRows)
            lacks(in, u"the fetch answer", "rows");
        if (!hasLast)
            lacks(in, u"the fetch answer", "last");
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

qint64 decodeExecuteAnswer(QByteArrayView payload) {
    return readAnswer(payload, [](CborInput& in) {
        std::optional<qint64> rows;
        readBodyMap(in, u"execute answer", [&](const QString& key) {
            if (key != u"rowsAffected")
                return false;
            rows = in.integer(u"\"rowsAffected\"");
            return true;
        });
        if (!rows)
            lacks(in, u"the execute answer", "rowsAffected");
        return *rows;
    });
}

QByteArray encodeApplyAnswer(const ApplyAnswer& answer) {
    return okAnswer([&](QCborStreamWriter& out) { writeApplyBody(out, answer); });
}

ApplyAnswer decodeApplyAnswer(QByteArrayView payload) {
    return readAnswer(payload, [](CborInput& in) { return readApplyBody(in); });
}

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

ApplyAllAnswer decodeApplyAllAnswer(QByteArrayView payload) {
    return readAnswer(payload, [](CborInput& in) {
        ApplyAllAnswer answer;
        bool hasSets = false;
        readBodyMap(in, u"applyAll answer", [&](const QString& key) {
            if (key != u"sets")
                return false;
            in.enterArray(u"\"sets\"");
            while (in.hasNext())
                answer.sets.append(readApplyBody(in));
            in.leave();
            hasSets = true;
            return true;
        });
        if (!hasSets)
            lacks(in, u"the applyAll answer", "sets");
        return answer;
    });
}

QByteArray encodeDoneAnswer() {
    return okAnswer([](QCborStreamWriter& out) { out.appendNull(); });
}

void decodeDoneAnswer(QByteArrayView payload) {
    readAnswer(payload, [](CborInput& in) {
        if (!in.takeNull())
            in.fail(QStringLiteral("expected null under \"ok\", found %1").arg(cborTypeName(in.type())));
        return true;
    });
}

} // namespace nv::wire
