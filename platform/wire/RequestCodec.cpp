/*
 * Turns each Request alternative into one definite-length CBOR map and reads such maps back.
 * Encoding goes through RequestWriter, which writes the "req" entry first, so each encode overload
 * must predict its entry count, adding optional keys through present(). Decoding runs in two
 * passes: readField stores every known key into a Fields record and skips unknown ones, then build
 * picks the request by "req", fills defaults for optional keys and rejects missing required ones.
 * requestName depends on the order of the variant's alternatives.
 */
#include "RequestCodec.h"

#include "CborInput.h"
#include "ChangeSetCodec.h"
#include "ValueCodec.h"

#include <QCborStreamWriter>

namespace nv::wire {

namespace {

// ---- Encoding ------------------------------------------------------------------------------------

// Writes a map of `count` entries whose first entry is "req".
class RequestWriter {
public:
    // The map is started with a definite length, so `count` must equal the entries the caller
    // writes after "req"; the extra one is "req" itself. A hello with a main session passes 4 and
    // gets a map of 5 entries.
    RequestWriter(QByteArray* out, const char* req, quint64 count) : m_out(out) {
        m_out.startMap(count + 1);
        key("req");
        m_out.append(QLatin1StringView(req));
    }
    RequestWriter(const RequestWriter&) = delete;
    RequestWriter& operator=(const RequestWriter&) = delete;

    // Returns the stream so a value of any kind (array, params, change set) can be written right
    // after the key.
    QCborStreamWriter& key(const char* name) {
        m_out.append(QLatin1StringView(name));
        return m_out;
    }
    void text(const char* name, const QString& value) {
        key(name);
        const QByteArray utf8 = value.toUtf8();
        m_out.appendTextString(utf8.constData(), utf8.size());
    }
    void integer(const char* name, qint64 value) { key(name).append(value); }
    /// Closes the map; not done on the way out of an exception, whose half-written item is dropped.
    void end() { m_out.endMap(); }

private:
    QCborStreamWriter m_out;
};

// Turns an optional key's presence into the 0 or 1 added to a map's entry count, keeping the count
// in step with the conditional writes.
quint64 present(bool condition) {
    return condition ? 1 : 0;
}

void encode(QByteArray* out, const HelloRequest& r) {
    // The main session travels only when non-empty, and the decoder restores a missing one as an
    // empty string, so both forms decode alike.
    RequestWriter w(out, "hello", 3 + present(!r.mainSession.isEmpty()));
    w.text("object", r.objectName);
    w.text("guid", r.objectGuid);
    w.integer("version", r.version);
    if (!r.mainSession.isEmpty())
        w.text("mainSession", r.mainSession);
    w.end();
}

void encode(QByteArray* out, const CallRequest& r) {
    RequestWriter w(out, "call", 2);
    w.text("name", r.name);
    writeValue(w.key("args"), r.args);
    w.end();
}

void encode(QByteArray* out, const OpenRequest& r) {
    // Provider and packetRows are always written; sql only when set, params only when non-empty.
    // An absent "params" decodes to an empty map, so no map and an empty map mean the same.
    RequestWriter w(out, "open", 2 + present(r.sql.has_value()) + present(!r.params.isEmpty()));
    w.text("provider", r.provider);
    if (r.sql)
        w.text("sql", *r.sql);
    if (!r.params.isEmpty())
        writeParams(w.key("params"), r.params);
    w.integer("packetRows", r.packetRows);
    w.end();
}

void encode(QByteArray* out, const FetchRequest& r) {
    RequestWriter w(out, "fetch", 2);
    w.text("provider", r.provider);
    w.integer("packets", r.packets);
    w.end();
}

void encode(QByteArray* out, const BlobRequest& r) {
    RequestWriter w(out, "blob", 3);
    w.text("provider", r.provider);
    w.text("column", r.column);
    // "locate" is written even when empty, since the entry count here is fixed at 3.
    writeParams(w.key("locate"), r.locate);
    w.end();
}

void encode(QByteArray* out, const ExecuteRequest& r) {
    RequestWriter w(out, "execute", 2 + present(!r.params.isEmpty()));
    w.text("provider", r.provider);
    w.text("sql", r.sql);
    if (!r.params.isEmpty())
        writeParams(w.key("params"), r.params);
    w.end();
}

void encode(QByteArray* out, const ApplyRequest& r) {
    RequestWriter w(out, "apply", 2);
    writeChangeSet(w.key("changes"), r.changes);
    w.integer("maxErrors", r.maxErrors);
    w.end();
}

void encode(QByteArray* out, const ApplyAllRequest& r) {
    RequestWriter w(out, "applyAll", 1);
    QCborStreamWriter& sets = w.key("sets");
    // One array element per set, each written by writeChangeSet.
    sets.startArray(quint64(r.sets.size()));
    for (const ChangeSet& set : r.sets)
        writeChangeSet(sets, set);
    sets.endArray();
    w.end();
}

void encode(QByteArray* out, const CloseRequest& r) {
    RequestWriter w(out, "close", 1);
    w.text("provider", r.provider);
    w.end();
}

void encode(QByteArray* out, const ByeRequest&) {
    // Only the "req" entry, giving a map of one.
    RequestWriter w(out, "bye", 0);
    w.end();
}

// ---- Decoding ------------------------------------------------------------------------------------

// Every key any request may carry, each with one type whatever the request; the request is built
// from them once the whole map is read, so keys may come in any order.
struct Fields {
    std::optional<QString> req, object, guid, mainSession, name, provider, sql, column;
    std::optional<int> version, packetRows, packets, maxErrors;
    std::optional<QVariantList> args;
    std::optional<QVariantMap> params, locate;
    std::optional<ChangeSet> changes;
    std::optional<QVector<ChangeSet>> sets;
};

// Reads the value of one key into its slot of `f`. A repeated key overwrites the earlier value,
// and an unknown key's value is skipped whole so the next key lines up.
void readField(CborInput& in, Fields& f, const QString& key) {
    if (key == u"req")
        f.req = in.text(u"\"req\"");
    else if (key == u"object")
        f.object = in.text(u"\"object\"");
    else if (key == u"guid")
        f.guid = in.text(u"\"guid\"");
    else if (key == u"mainSession")
        f.mainSession = in.text(u"\"mainSession\"");
    else if (key == u"name")
        f.name = in.text(u"\"name\"");
    else if (key == u"provider")
        f.provider = in.text(u"\"provider\"");
    else if (key == u"sql")
        f.sql = in.text(u"\"sql\"");
    else if (key == u"column")
        f.column = in.text(u"\"column\"");
    else if (key == u"version")
        f.version = in.integer32(u"\"version\"");
    else if (key == u"packetRows")
        f.packetRows = in.integer32(u"\"packetRows\"");
    else if (key == u"packets")
        f.packets = in.integer32(u"\"packets\"");
    else if (key == u"maxErrors")
        f.maxErrors = in.integer32(u"\"maxErrors\"");
    else if (key == u"args") {
        // readValue with containers would accept any value, and toList() of a non-list gives an
        // empty list, so this check is what makes a scalar "args" fail instead of turning into an
        // empty list.
        if (in.type() != CborType::Array)
            in.fail(QStringLiteral("expected array for \"args\", found %1").arg(cborTypeName(in.type())));
        f.args = readValue(in, true).toList();
    } else if (key == u"params")
        f.params = readParams(in, u"\"params\"");
    else if (key == u"locate")
        f.locate = readParams(in, u"\"locate\"");
    else if (key == u"changes")
        f.changes = readChangeSet(in);
    else if (key == u"sets") {
        // Every element must be a change set; the array is left before storing so the reader
        // stands at the next key.
        QVector<ChangeSet> sets;
        in.enterArray(u"\"sets\"");
        while (in.hasNext())
            sets.append(readChangeSet(in));
        in.leave();
        f.sets = std::move(sets);
    } else
        in.skip();
}

template <typename T>
T required(CborInput& in, const Fields& f, const std::optional<T>& value, const char* key) {
    // Called only from build, after decodeRequest checked that "req" is present, so *f.req can
    // name the request in the message. The return below is reached only when the value exists.
    if (!value)
        in.lacks(QStringLiteral("request \"%1\"").arg(*f.req), key);
    return *value;
}

Request build(CborInput& in, const Fields& f) {
    const QString& req = *f.req;
    // Braced initialisers are evaluated left to right, so when several required keys are missing
    // the first in this order (object, guid, version) is the one reported.
    if (req == u"hello")
        return HelloRequest{required(in, f, f.object, "object"), required(in, f, f.guid, "guid"),
                            required(in, f, f.version, "version"), f.mainSession.value_or(QString())};
    if (req == u"call")
        return CallRequest{required(in, f, f.name, "name"), f.args.value_or(QVariantList())};
    if (req == u"open") {
        // An absent packetRows counts as -1. Only -1 and positive numbers pass: 0 and -2 fail, 100
        // passes.
        const int packetRows = f.packetRows.value_or(-1);
        if (packetRows < -1 || packetRows == 0)
            in.fail(QStringLiteral("\"packetRows\" must be -1 or positive, not %1").arg(packetRows));
        return OpenRequest{required(in, f, f.provider, "provider"), f.sql, f.params.value_or(QVariantMap()),
                           packetRows};
    }
    if (req == u"fetch") {
        // An absent "packets" means one packet; 0 or a negative number fails.
        const int packets = f.packets.value_or(1);
        if (packets < 1)
            in.fail(QStringLiteral("\"packets\" must be positive, not %1").arg(packets));
        return FetchRequest{required(in, f, f.provider, "provider"), packets};
    }
    if (req == u"blob")
        return BlobRequest{required(in, f, f.provider, "provider"), required(in, f, f.column, "column"),
                           f.locate.value_or(QVariantMap())};
    if (req == u"execute")
        return ExecuteRequest{required(in, f, f.provider, "provider"), required(in, f, f.sql, "sql"),
                              f.params.value_or(QVariantMap())};
    if (req == u"apply")
        return ApplyRequest{required(in, f, f.changes, "changes"), f.maxErrors.value_or(-1)};
    if (req == u"applyAll")
        return ApplyAllRequest{required(in, f, f.sets, "sets")};
    if (req == u"close")
        return CloseRequest{required(in, f, f.provider, "provider")};
    if (req == u"bye")
        return ByeRequest{};
    // Any "req" text not matched above ends here.
    in.fail(QStringLiteral("unknown request \"%1\"").arg(req));
}

} // namespace

QByteArray encodeRequest(const Request& request) {
    QByteArray out;
    // std::visit calls the encode overload of the alternative held, so every alternative needs
    // one.
    std::visit([&out](const auto& r) { encode(&out, r); }, request);
    return out;
}

Request decodeRequest(QByteArrayView payload) {
    CborInput in(payload);
    Fields fields;
    // The whole map is read before the request is built, which is what lets keys arrive in any
    // order.
    in.enterMap(u"request");
    while (in.hasNext()) {
        const QString key = in.text(u"key");
        readField(in, fields, key);
    }
    in.leave();
    // Rejects bytes after the map: the payload must hold exactly one item.
    in.expectEnd();
    if (!fields.req)
        in.fail(QStringLiteral("the request has no \"req\""));
    return build(in, fields);
}

const char* requestName(const Request& request) {
    static constexpr const char* names[] = {"hello",   "call",  "open",     "fetch", "blob",
                                            "execute", "apply", "applyAll", "close", "bye"};
    static_assert(std::size(names) == std::variant_size_v<Request>);
    // index() selects the word, so names must list the words in the variant's alternative order;
    // the static_assert checks only that the counts agree.
    return names[request.index()];
}

} // namespace nv::wire
