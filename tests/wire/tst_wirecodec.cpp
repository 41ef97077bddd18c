// The CBOR codec: every request and answer survives encoding and decoding, every kind of value
// keeps its type and content, error answers carry their text exactly, and malformed input of
// every kind is refused with a clear message instead of a crash, a hang or a huge allocation.

#include "wire/AnswerCodec.h"
#include "wire/RequestCodec.h"
#include "wire/WireError.h"

#include <QCborMap>
#include <QCborStreamWriter>
#include <QPoint>
#include <QRandomGenerator>
#include <QTest>
#include <functional>

using namespace nv;
using namespace nv::wire;

// Lets QTest data columns hold the Request variant.
Q_DECLARE_METATYPE(nv::wire::Request)

namespace {

// An answer of any kind, so that one table can hold them all.
struct ExecuteResult {
    // Wraps the affected-row count so that an execute answer has its own alternative in Answer,
    // rather than sharing one with value answers.
    qint64 rows = 0;
    // Defaulted equality lets whole Answer variants be compared with QVERIFY.
    friend bool operator==(const ExecuteResult&, const ExecuteResult&) = default;
};
// The done answer carries nothing, so every Done compares equal.
struct Done {
    friend bool operator==(const Done&, const Done&) = default;
};
using Answer = std::variant<HelloAnswer, QVariant, OpenAnswer, FetchAnswer, ExecuteResult, ApplyAnswer,
                            ApplyAllAnswer, Done>;

// Picks the encoder for whichever alternative the answer holds. Done ignores its value, and
// ExecuteResult passes only its row count.
QByteArray encodeAnswer(const Answer& answer) {
    struct {
        QByteArray operator()(const HelloAnswer& a) { return encodeHelloAnswer(a); }
        QByteArray operator()(const QVariant& a) { return encodeValueAnswer(a); }
        QByteArray operator()(const OpenAnswer& a) { return encodeOpenAnswer(a); }
        QByteArray operator()(const FetchAnswer& a) { return encodeFetchAnswer(a); }
        QByteArray operator()(const ExecuteResult& a) { return encodeExecuteAnswer(a.rows); }
        QByteArray operator()(const ApplyAnswer& a) { return encodeApplyAnswer(a); }
        QByteArray operator()(const ApplyAllAnswer& a) { return encodeApplyAllAnswer(a); }
        QByteArray operator()(const Done&) { return encodeDoneAnswer(); }
    } visitor;
    return std::visit(visitor, answer);
}

// Decodes `payload` as the same kind of answer as `kind`.
Answer decodeAnswerLike(const Answer& kind, const QByteArray& payload) {
    // The case numbers are the positions of the alternatives in Answer, so this switch must change
    // along with the alternatives' order. The answer's value is ignored; only its kind chooses the
    // decoder.
    switch (kind.index()) {
    case 0:
        return decodeHelloAnswer(payload);
    case 1:
        return decodeValueAnswer(payload);
    case 2:
        return decodeOpenAnswer(payload);
    case 3:
        return decodeFetchAnswer(payload);
    case 4:
        return ExecuteResult{decodeExecuteAnswer(payload)};
    case 5:
        return decodeApplyAnswer(payload);
    case 6:
        return decodeApplyAllAnswer(payload);
    default:
        // decodeDoneAnswer returns nothing that is used here; it is called so that an error or
        // malformed answer throws.
        decodeDoneAnswer(payload);
        return Done{};
    }
}

// A QVariant holding a DeferredValue, which the sample rows place in the Photo (blob) column.
QVariant deferred() {
    return QVariant::fromValue(DeferredValue{});
}

// Four columns covering a read-only auto-number key, text of width 50, a date-time and a blob.
// Every sample row holds four values to match.
const ColumnList kColumns{
    {QStringLiteral("ID"), FieldType::AutoNumber, 0, ColumnAutoNumber | ColumnReadOnly | ColumnKey},
    {QStringLiteral("名称"), FieldType::Text, 50, 0},
    {QStringLiteral("DjDate"), FieldType::DateTime, 0, 0},
    {QStringLiteral("Photo"), FieldType::Blob, 0, 0},
};

// One change row of each kind: an insert with current values only, a modify with both value lists
// and changed flags, and a delete with original values only.
ChangeSet sampleChanges() {
    ChangeSet set;
    set.provider = QStringLiteral("pZC_JieChu");
    set.columns = kColumns;
    // The null first value stands in the auto-number ID column, next to text, a local date-time
    // and bytes containing a zero.
    set.rows.append(ChangeRow{
        ChangeKind::Insert,
        {},
        {QVariant(), QStringLiteral("借出"), QDateTime({2024, 5, 6}, {9, 30}), QByteArray("\0\1", 2)},
        {}});
    // Only the second column is flagged as changed. The blob column holds a deferred value in both
    // value lists.
    set.rows.append(ChangeRow{ChangeKind::Modify,
                              {qint64(7), QStringLiteral("旧"), QVariant(), deferred()},
                              {qint64(7), QStringLiteral("新"), QVariant(), deferred()},
                              {false, true, false, false}});
    // Delete carries only originals, including a null QString and null variants.
    set.rows.append(ChangeRow{ChangeKind::Delete, {qint64(8), QString(), QVariant(), QVariant()}, {}, {}});
    return set;
}

// CBOR written by hand for the bad-input table.
QByteArray cbor(const std::function<void(QCborStreamWriter&)>& write) {
    // Runs the writer callback over a byte array. Containers the callback leaves open stay open in
    // the result, which requestWithRaw relies on.
    QByteArray out;
    QCborStreamWriter writer(&out);
    write(writer);
    return out;
}

// {"req": req, key: <raw CBOR>}
QByteArray requestWithRaw(const char* req, const char* key, const QByteArray& raw) {
    // Lets a test place CBOR that QCborStreamWriter would not produce, such as forged lengths or
    // deep nesting, as the value of one request key.
    QByteArray out = cbor([&](QCborStreamWriter& w) {
        w.startMap(2);
        w.append(QLatin1StringView("req"));
        w.append(QLatin1StringView(req));
        w.append(QLatin1StringView(key));
    });
    // The map header announced 2 entries; the raw value completes the second.
    return out + raw;
}

// Builds depth copies of the byte 0x81 followed by 0x01. The "nesting bomb" rows use this to nest
// far past the decoder's depth limit of 64.
QByteArray nested(int depth) {
    return QByteArray(depth, char(0x81)) + QByteArray(1, char(0x01));
}

} // namespace

// Lets the Answer variant be a QTest data column type.
Q_DECLARE_METATYPE(Answer)

class TestWireCodec : public QObject {
    Q_OBJECT

private slots:
    // Covers each request kind. Edge cases include an empty token, an absent SQL versus an empty
    // SQL string, an open with -1 for all rows, a change set with no rows, and an applyAll whose
    // second set has no columns.
    void requests_data() {
        QTest::addColumn<Request>("request");

        QTest::newRow("hello main") << Request(
            HelloRequest{kMainObjectName, kMainObjectGuid, kProtocolVersion, {}});
        QTest::newRow("hello report")
            << Request(HelloRequest{kReportObjectName, kReportObjectGuid, 1, "tok-9"});
        QTest::newRow("hello other version") << Request(HelloRequest{"X", "{0}", 99, {}});
        QTest::newRow("call ConnectAct")
            << Request(CallRequest{"ConnectAct", {QString(), QStringLiteral("A01"), QString(), QString()}});
        QTest::newRow("call no args") << Request(CallRequest{"GetServerDate", {}});
        QTest::newRow("call SetFilter array") << Request(
            CallRequest{"SetFilter", {QVariantList{QStringLiteral("Tmp"), QStringLiteral("mc='a'")}}});
        QTest::newRow("open with sql and params")
            << Request(OpenRequest{"pTmp",
                                   QStringLiteral("select * from zc_item where id=:id"),
                                   {{"id", qint64(3)}, {"d", QDate(2024, 1, 2)}},
                                   50});
        QTest::newRow("open designed, all rows") << Request(OpenRequest{"pAppUser", std::nullopt, {}, -1});
        QTest::newRow("open empty sql") << Request(OpenRequest{"pTmp", QString(""), {}, 1});
        QTest::newRow("fetch") << Request(FetchRequest{"pTmpl", 1});
        QTest::newRow("fetch read-ahead") << Request(FetchRequest{"pTmpl", 4});
        QTest::newRow("blob") << Request(
            BlobRequest{"pYg_Pict", "Photo", {{"ID", qint64(12)}, {"MC", QStringLiteral("张三")}}});
        QTest::newRow("execute") << Request(
            ExecuteRequest{"pTmp", "delete * from zc_jc where BillNo=:b", {{"b", qint64(5)}}});
        QTest::newRow("execute no params") << Request(ExecuteRequest{"pTmp", "update x set a=1", {}});
        QTest::newRow("apply") << Request(ApplyRequest{sampleChanges(), -1});
        QTest::newRow("apply no rows") << Request(ApplyRequest{ChangeSet{"pTmp", kColumns, {}}, 0});
        QTest::newRow("applyAll") << Request(ApplyAllRequest{{sampleChanges(), ChangeSet{"pZC_Gh", {}, {}}}});
        QTest::newRow("close") << Request(CloseRequest{"pTmp"});
        QTest::newRow("bye") << Request(ByeRequest{});
    }

    // A request must decode to the same kind and value, and then re-encode to the exact bytes it
    // came from.
    void requests() {
        QFETCH(Request, request);
        const QByteArray payload = encodeRequest(request);
        const Request decoded = decodeRequest(payload);
        // The index check comes first, so a decode into the wrong kind shows up as differing
        // indexes rather than an unexplained false.
        QCOMPARE(decoded.index(), request.index());
        QVERIFY(decoded == request);
        // Encoding is deterministic: what was read writes back to the same bytes.
        QCOMPARE(encodeRequest(decoded), payload);
    }

    // Includes a 64-bit value above the 32-bit range in an apply answer, rows with null and
    // deferred cells, and empty row lists.
    void answers_data() {
        QTest::addColumn<Answer>("answer");

        QTest::newRow("hello") << Answer(HelloAnswer{"3f2a-session", kProtocolVersion});
        QTest::newRow("call result integer") << Answer(QVariant(qint64(0)));
        QTest::newRow("call result text") << Answer(QVariant(QStringLiteral("2024-05-06")));
        QTest::newRow("call result list of maps") << Answer(QVariant(QVariantList{
            QVariantMap{{"uCode", QStringLiteral("SYS")}, {"uName", QStringLiteral("系统管理员")}}}));
        QTest::newRow("blob null") << Answer(QVariant());
        QTest::newRow("blob bytes") << Answer(QVariant(QByteArray("\x89PNG\0\0", 6)));
        QTest::newRow("open") << Answer(
            OpenAnswer{kColumns,
                       {{qint64(1), QStringLiteral("甲"), QDateTime({2024, 1, 1}, {8, 0}), deferred()},
                        {qint64(2), QVariant(), QVariant(), QVariant()}},
                       false});
        QTest::newRow("open empty result") << Answer(OpenAnswer{kColumns, {}, true});
        QTest::newRow("fetch") << Answer(
            FetchAnswer{{{qint64(3), QStringLiteral("x"), QVariant(), QVariant()}}, true});
        QTest::newRow("fetch no rows") << Answer(FetchAnswer{{}, true});
        QTest::newRow("execute") << Answer(ExecuteResult{42});
        QTest::newRow("apply clean") << Answer(ApplyAnswer{});
        QTest::newRow("apply failed and assigned")
            << Answer(ApplyAnswer{{{1, QStringLiteral("Record not found or changed by another user")},
                                   {2, QStringLiteral("Update affected more than 1 record.")}},
                                  {{0, QStringLiteral("BillNo"), qint64(5000000000)}}});
        QTest::newRow("applyAll") << Answer(
            ApplyAllAnswer{{ApplyAnswer{{}, {{0, "BillNo", 9}}}, ApplyAnswer{}}});
        QTest::newRow("done") << Answer(Done{});
    }

    // decodeAnswerLike picks the decoder from the row's alternative, then checks that the value
    // and the bytes both survive the round trip.
    void answers() {
        QFETCH(Answer, answer);
        const QByteArray payload = encodeAnswer(answer);
        const Answer decoded = decodeAnswerLike(answer, payload);
        QVERIFY(decoded == answer);
        QCOMPARE(encodeAnswer(decoded), payload);
    }

    // Whatever answer the client waits for, an error answer raises the server's text and code unchanged;
    // an answer without a code (as older servers send) raises an empty one.
    void errorAnswers_data() {
        QTest::addColumn<Answer>("expectedKind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");

        // Backslashes, CRLF and non-ASCII text in one message, to show the error text is not
        // altered.
        const QString message =
            QStringLiteral("[Microsoft][ODBC] 找不到文件 'D:\\data\\A01\\NvData.mdb'。\r\n第二行");
        QTest::newRow("hello") << Answer(HelloAnswer{}) << QStringLiteral("Unknown object \"Zorbat.x\"")
                               << QString(errc::unknownName);
        QTest::newRow("call") << Answer(QVariant()) << message << QString();
        QTest::newRow("call, wrong password")
            << Answer(QVariant()) << QStringLiteral("无效的密码, 请重新输入!")
            << QString(errc::wrongPassword);
        QTest::newRow("open") << Answer(OpenAnswer{}) << message << QString(errc::unknownProvider);
        QTest::newRow("fetch") << Answer(FetchAnswer{}) << message << QString();
        QTest::newRow("execute") << Answer(ExecuteResult{}) << QStringLiteral("Not Execute: UPDATE zc_item")
                                 << QString(errc::statementRefused);
        QTest::newRow("apply") << Answer(ApplyAnswer{}) << message << QString();
        QTest::newRow("applyAll") << Answer(ApplyAllAnswer{}) << message << QString(errc::loginRequired);
        // An empty message with no code must still be raised as an error, not read as done.
        QTest::newRow("close, empty text") << Answer(Done{}) << QString() << QString();
    }

    void errorAnswers() {
        QFETCH(Answer, expectedKind);
        QFETCH(QString, message);
        QFETCH(QString, code);
        // With an empty code the answer is written without a code entry.
        const QByteArray payload = encodeErrorAnswer(message, code);
        // The code travels only when there is one: a codeless answer is the one older peers know.
        QCOMPARE(payload.contains("code"), !code.isEmpty());
        try {
            // Whichever decoder is expected, an error answer throws RemoteError instead of
            // producing a result.
            decodeAnswerLike(expectedKind, payload);
            QFAIL("an error answer was taken for a result");
        } catch (const RemoteError& e) {
            QCOMPARE(e.message(), message);
            QCOMPARE(e.code(), code);
            // An error answer is the server speaking, not a lost connection.
            QVERIFY(!e.connectionLost());
        }
    }

    // The error answer's keys may come in any order, and keys a later version adds are skipped.
    void errorAnswerKeysInAnyOrder_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("code");

        // Builds a CBOR map from text keys and text values, inserted in the order listed, and
        // returns its bytes.
        auto map = [](const QList<std::pair<QString, QString>>& entries) {
            QCborMap answer;
            for (const auto& [key, value] : entries)
                answer.insert(key, value);
            return answer.toCborValue().toCbor();
        };
        QTest::newRow("code first") << map({{"code", "wrong-password"}, {"error", "x"}})
                                    << QStringLiteral("wrong-password");
        QTest::newRow("unknown key between")
            << map({{"error", "x"}, {"hint", "later"}, {"code", "login-required"}})
            << QStringLiteral("login-required");
        QTest::newRow("no code") << map({{"error", "x"}}) << QString();
    }

    void errorAnswerKeysInAnyOrder() {
        QFETCH(QByteArray, payload);
        QFETCH(QString, code);
        try {
            // decodeDoneAnswer serves as any decoder here, since each must raise the error the
            // same way.
            decodeDoneAnswer(payload);
            QFAIL("an error answer was taken for a result");
        } catch (const RemoteError& e) {
            QCOMPARE(e.message(), QStringLiteral("x"));
            QCOMPARE(e.code(), code);
        }
    }

    // A code that is not a text is malformed input, not an error answer with a strange code.
    void errorAnswerCodeMustBeText() {
        QCborMap answer;
        answer.insert(QStringLiteral("error"), QStringLiteral("x"));
        answer.insert(QStringLiteral("code"), 7);
        // An integer code makes the whole answer malformed, so ProtocolError is thrown instead of
        // RemoteError.
        QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeDoneAnswer(answer.toCborValue().toCbor()));
    }

    // Each row gives an input value, the value expected after a round trip, and the expected type
    // id. Traced: int 0 comes back as qint64 0, 4000000000u fits only as qint64, 3.0 stays Double,
    // an invalid QDateTime comes back null, a QStringList comes back as a QVariantList, and map
    // integers become qint64.
    void values_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<int>("type");

        // Short alias for the type id of qint64, which every integer comes back as.
        const int i64 = QMetaType::LongLong;
        const QDateTime dt({2024, 2, 29}, {23, 59, 58});
        QTest::newRow("null") << QVariant() << QVariant() << int(QMetaType::UnknownType);
        QTest::newRow("true") << QVariant(true) << QVariant(true) << int(QMetaType::Bool);
        QTest::newRow("false") << QVariant(false) << QVariant(false) << int(QMetaType::Bool);
        QTest::newRow("int zero") << QVariant(0) << QVariant(qint64(0)) << i64;
        QTest::newRow("int -1") << QVariant(-1) << QVariant(qint64(-1)) << i64;
        QTest::newRow("int64 max") << QVariant(std::numeric_limits<qint64>::max())
                                   << QVariant(std::numeric_limits<qint64>::max()) << i64;
        QTest::newRow("int64 min") << QVariant(std::numeric_limits<qint64>::min())
                                   << QVariant(std::numeric_limits<qint64>::min()) << i64;
        QTest::newRow("uint above int range") << QVariant(4000000000u) << QVariant(qint64(4000000000)) << i64;
        QTest::newRow("double") << QVariant(1.25) << QVariant(1.25) << int(QMetaType::Double);
        QTest::newRow("double integral stays double")
            << QVariant(3.0) << QVariant(3.0) << int(QMetaType::Double);
        QTest::newRow("double tiny") << QVariant(-4.9e-324) << QVariant(-4.9e-324) << int(QMetaType::Double);
        QTest::newRow("chinese text")
            << QVariant(QStringLiteral("档案管理系统 ①")) << QVariant(QStringLiteral("档案管理系统 ①"))
            << int(QMetaType::QString);
        QTest::newRow("text outside BMP")
            << QVariant(QStringLiteral("𠀀x")) << QVariant(QStringLiteral("𠀀x")) << int(QMetaType::QString);
        QTest::newRow("empty text is not null")
            << QVariant(QString("")) << QVariant(QString("")) << int(QMetaType::QString);
        QTest::newRow("bytes with zeros")
            << QVariant(QByteArray("\0a\0\xff", 4)) << QVariant(QByteArray("\0a\0\xff", 4))
            << int(QMetaType::QByteArray);
        QTest::newRow("empty bytes") << QVariant(QByteArray("")) << QVariant(QByteArray(""))
                                     << int(QMetaType::QByteArray);
        QTest::newRow("date-time") << QVariant(dt) << QVariant(dt) << int(QMetaType::QDateTime);
        QTest::newRow("date-time with ms")
            << QVariant(dt.addMSecs(7)) << QVariant(dt.addMSecs(7)) << int(QMetaType::QDateTime);
        QTest::newRow("midnight") << QVariant(QDateTime({2000, 1, 1}, {0, 0}))
                                  << QVariant(QDateTime({2000, 1, 1}, {0, 0})) << int(QMetaType::QDateTime);
        QTest::newRow("date") << QVariant(QDate(1999, 12, 31)) << QVariant(QDate(1999, 12, 31))
                              << int(QMetaType::QDate);
        QTest::newRow("date year 1") << QVariant(QDate(1, 1, 1)) << QVariant(QDate(1, 1, 1))
                                     << int(QMetaType::QDate);
        QTest::newRow("invalid date-time is null")
            << QVariant(QDateTime()) << QVariant() << int(QMetaType::UnknownType);
        QTest::newRow("deferred") << deferred() << deferred() << qMetaTypeId<DeferredValue>();
        QTest::newRow("list") << QVariant(QVariantList{1, QStringLiteral("a"), QVariant()})
                              << QVariant(QVariantList{qint64(1), QStringLiteral("a"), QVariant()})
                              << int(QMetaType::QVariantList);
        QTest::newRow("string list") << QVariant(QStringList{"a", "b"}) << QVariant(QVariantList{"a", "b"})
                                     << int(QMetaType::QVariantList);
        QTest::newRow("map") << QVariant(QVariantMap{{"k", 2}, {"名", QStringLiteral("值")}})
                             << QVariant(QVariantMap{{"k", qint64(2)}, {"名", QStringLiteral("值")}})
                             << int(QMetaType::QVariantMap);
    }

    void values() {
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        QFETCH(int, type);

        // The value travels as a call result.
        const QVariant decoded = decodeValueAnswer(encodeValueAnswer(value));
        QCOMPARE(decoded.typeId(), type);
        QCOMPARE(decoded, expected);
        // An empty string must come back as an empty QString, not a null one, so the two stay
        // apart.
        if (type == QMetaType::QString)
            QVERIFY(!decoded.toString().isNull());
        // Date-times decode as local time; no offset or zone travels with them.
        if (type == QMetaType::QDateTime)
            QCOMPARE(decoded.toDateTime().timeSpec(), Qt::LocalTime);

        // The same value as a row value of an open answer.
        const OpenAnswer open{{{"v", FieldType::Text, 0, 0}}, {{value}}, true};
        // Lists and maps are checked only as call results, not as row cells.
        if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QVariantMap &&
            value.typeId() != QMetaType::QStringList) {
            const OpenAnswer back = decodeOpenAnswer(encodeOpenAnswer(open));
            QCOMPARE(back.rows.at(0).at(0).typeId(), type);
            QCOMPARE(back.rows.at(0).at(0), expected);
        }
    }

    // Encodings another client may produce (CBOR allows several for one value) read the same.
    void otherEncodings_data() {
        // Each row's raw bytes are an encoding the codec itself does not write, which must still
        // decode to the expected value and type. Half and single floats widen to double, and
        // non-minimal lengths, chunked strings and indefinite containers read as their plain
        // forms.
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("half float") << QByteArray::fromHex("f93e00") << QVariant(1.5);
        QTest::newRow("half float subnormal")
            << QByteArray::fromHex("f90001") << QVariant(5.960464477539063e-8);
        QTest::newRow("half float infinity") << QByteArray::fromHex("f9fc00") << QVariant(-qInf());
        QTest::newRow("single float") << QByteArray::fromHex("fa3fc00000") << QVariant(1.5);
        QTest::newRow("non-minimal integer")
            << QByteArray::fromHex("1b0000000000000005") << QVariant(qint64(5));
        QTest::newRow("int64 min") << QByteArray::fromHex("3b7fffffffffffffff")
                                   << QVariant(std::numeric_limits<qint64>::min());
        QTest::newRow("non-minimal text length")
            << QByteArray::fromHex("780161") << QVariant(QStringLiteral("a"));
        QTest::newRow("chunked text")
            << QByteArray::fromHex("7f616163e4b8adff") << QVariant(QStringLiteral("a中"));
        QTest::newRow("empty chunked text") << QByteArray::fromHex("7fff") << QVariant(QString(""));
        QTest::newRow("chunked bytes")
            << QByteArray::fromHex("5f4100420102ff") << QVariant(QByteArray("\0\1\2", 3));
        QTest::newRow("indefinite array")
            << QByteArray::fromHex("9f0102ff") << QVariant(QVariantList{qint64(1), qint64(2)});
        QTest::newRow("indefinite map")
            << QByteArray::fromHex("bf616101ff") << QVariant(QVariantMap{{"a", qint64(1)}});
        QTest::newRow("chunked date-time")
            << QByteArray::fromHex("c07f6a323032342d30312d3032695430333a30343a3035ff")
            << QVariant(QDateTime({2024, 1, 2}, {3, 4, 5}));
    }

    void otherEncodings() {
        QFETCH(QByteArray, raw);
        QFETCH(QVariant, expected);
        // The fixed prefix is put in front so that raw is read where decodeValueAnswer takes the
        // answer's value.
        const QVariant value = decodeValueAnswer(QByteArray::fromHex("a1626f6b") + raw);
        QCOMPARE(value.typeId(), expected.typeId());
        QCOMPARE(value, expected);
        // An empty chunked text must still give a non-null QString.
        if (expected.typeId() == QMetaType::QString)
            QVERIFY(!value.toString().isNull());
    }

    void malformedEncodings_data() {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("message");

        // Each row breaks CBOR in the way its name says; the message column is a substring the
        // error must contain.
        QTest::newRow("chunk of another type") << QByteArray::fromHex("7f4161ff") << "bad chunk";
        QTest::newRow("indefinite integer") << QByteArray::fromHex("1f") << "indefinite length";
        QTest::newRow("simple value in two bytes below 32") << QByteArray::fromHex("f814") << "invalid CBOR";
        QTest::newRow("break inside a definite array") << QByteArray::fromHex("8201ff") << "unexpected break";
        QTest::newRow("unclosed indefinite array") << QByteArray::fromHex("9f01") << "truncated input";
        QTest::newRow("unclosed chunked text") << QByteArray::fromHex("7f6161") << "truncated input";
        // 200 repeated tag bytes. The expected message shows the decoder fails at the first tag,
        // which wants text for a date-time, rather than following the chain.
        QTest::newRow("tag chain") << QByteArray(200, char(0xc0)) + QByteArray::fromHex("6161")
                                   << "expected text for date-time";
        QTest::newRow("invalid UTF-8 in a chunk") << QByteArray::fromHex("7f616161c3ff") << "invalid UTF-8";
    }

    void malformedEncodings() {
        QFETCH(QByteArray, raw);
        QFETCH(QString, message);
        try {
            decodeValueAnswer(QByteArray::fromHex("a1626f6b") + raw);
            QFAIL("malformed input was accepted");
        } catch (const ProtocolError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    void valuesThatCannotTravel_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");

        // QTime and QPoint have no wire form, and the error names the Qt type.
        QTest::newRow("time") << QVariant(QTime(1, 2)) << "QTime";
        QTest::newRow("point") << QVariant(QPoint(1, 2)) << "QPoint";
        QTest::newRow("uint64 above int64")
            << QVariant(std::numeric_limits<quint64>::max()) << "out of the 64-bit";
        QTest::newRow("year 10000") << QVariant(QDate(10000, 1, 1)) << "out of range";
        // An unsendable value nested inside a list is found too, and reported by its own type
        // name.
        QTest::newRow("inside a list") << QVariant(QVariantList{1, QVariant(QTime(1, 2))}) << "QTime";
    }

    void valuesThatCannotTravel() {
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        try {
            // Encoding is tried on a call argument. The refusal is a ProtocolError raised before
            // any bytes exist.
            encodeRequest(CallRequest{"x", {value}});
            QFAIL("an unsendable value was encoded");
        } catch (const ProtocolError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    void badRequests_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("message");

        // A valid open request that the truncation rows cut short.
        const QByteArray open = encodeRequest(OpenRequest{"pTmp", QStringLiteral("select 1"), {}, 50});
        // Writes a map header with exactly entries.size() entries, then each key with a text or
        // integer value. Repeated keys are written as given, which the duplicate-key rows use.
        auto map = [](std::initializer_list<std::pair<const char*, QVariant>> entries) {
            return cbor([&](QCborStreamWriter& w) {
                w.startMap(entries.size());
                for (const auto& [k, v] : entries) {
                    w.append(QLatin1StringView(k));
                    if (v.typeId() == QMetaType::QString)
                        w.append(v.toString());
                    else
                        w.append(v.toLongLong());
                }
            });
        };

        // Zero bytes are reported as an empty frame rather than as truncated CBOR.
        QTest::newRow("empty payload") << QByteArray() << "empty frame";
        QTest::newRow("invalid CBOR byte") << QByteArray("\xff", 1) << "invalid CBOR";
        QTest::newRow("reserved additional info") << QByteArray("\x1c", 1) << "invalid CBOR";
        QTest::newRow("truncated request") << open.left(open.size() / 2) << "truncated input";
        QTest::newRow("truncated by one byte") << open.chopped(1) << "truncated input";
        // A complete bye request followed by one extra zero byte must be refused, not decoded with
        // the tail ignored.
        QTest::newRow("trailing bytes") << encodeRequest(ByeRequest{}) + QByteArray(1, 0) << "follow the end";
        QTest::newRow("not a map") << cbor([](QCborStreamWriter& w) {
            w.startArray(1);
            w.append(1);
            w.endArray();
        }) << "expected map for request, found array";
        QTest::newRow("no req") << map({{"provider", QStringLiteral("p")}}) << "no \"req\"";
        QTest::newRow("unknown req") << map({{"req", QStringLiteral("drop")}}) << "unknown request \"drop\"";
        QTest::newRow("req not text") << map({{"req", 1}}) << "expected text for \"req\", found integer";
        QTest::newRow("wrong type for key") << map({{"req", QStringLiteral("open")}, {"provider", 7}})
                                            << "expected text for \"provider\", found integer";
        QTest::newRow("missing key") << map({{"req", QStringLiteral("execute")},
                                             {"provider", QStringLiteral("pTmp")}})
                                     << "request \"execute\" lacks \"sql\"";
        QTest::newRow("hello lacks guid")
            << map({{"req", QStringLiteral("hello")}, {"object", QStringLiteral("o")}, {"version", 1}})
            << "lacks \"guid\"";
        QTest::newRow("integer too large for int") << map({{"req", QStringLiteral("fetch")},
                                                           {"provider", QStringLiteral("p")},
                                                           {"packets", qint64(1) << 40}})
                                                   << "out of range";
        QTest::newRow("zero packets")
            << map({{"req", QStringLiteral("fetch")}, {"provider", QStringLiteral("p")}, {"packets", 0}})
            << "must be positive";
        QTest::newRow("packet size zero")
            << map({{"req", QStringLiteral("open")}, {"provider", QStringLiteral("p")}, {"packetRows", 0}})
            << "\"packetRows\" must be -1 or positive";
        QTest::newRow("args not an array")
            << map({{"req", QStringLiteral("call")}, {"name", QStringLiteral("x")}, {"args", 1}})
            << "expected array for \"args\"";
        // A repeated key is refused outright, so neither value silently wins.
        QTest::newRow("duplicate key") << map({{"req", QStringLiteral("close")},
                                               {"provider", QStringLiteral("pTmp")},
                                               {"provider", QStringLiteral("pAppUser")}})
                                       << "duplicate map key provider";
        // {"req": "close", "provider": "pTmp", ("prov" "ider"): "pApp"}, the last key as a chunked text.
        QTest::newRow("duplicate key, the second in chunks")
            << QByteArray::fromHex("a36372657165636c6f73656870726f76696465726470546d70"
                                   "7f6470726f766469646572ff6470417070")
            << "duplicate map key provider";
        // Parameter maps are checked for duplicate names as well as the request map itself.
        QTest::newRow("duplicate parameter name") << cbor([](QCborStreamWriter& w) {
            w.startMap(4);
            w.append(QLatin1StringView("req"));
            w.append(QLatin1StringView("execute"));
            w.append(QLatin1StringView("provider"));
            w.append(QLatin1StringView("pTmp"));
            w.append(QLatin1StringView("sql"));
            w.append(QLatin1StringView("select :a"));
            w.append(QLatin1StringView("params"));
            w.startMap(2);
            w.append(QLatin1StringView("a"));
            w.append(1);
            w.append(QLatin1StringView("a"));
            w.append(2);
            w.endMap();
            w.endMap();
        }) << "duplicate map key a";
        // Deep nesting is refused at depth 64 instead of being followed 100000 levels down.
        QTest::newRow("nesting bomb")
            << requestWithRaw("call", "args", nested(100000)) << "nesting deeper than 64";
        // The depth limit also applies while an unknown key's value is skipped.
        QTest::newRow("nesting bomb in an ignored key")
            << requestWithRaw("bye", "junk", nested(100000)) << "nesting deeper than 64";
        // An announced text length beyond the data is refused with the announced size in the
        // message, rather than allocated first.
        QTest::newRow("huge announced text")
            << requestWithRaw("close", "provider", QByteArray::fromHex("7b0000010000000000") + "abc")
            << "announces 1099511627776 bytes";
        // In a skipped key the same kind of length is reported as truncated input, since skipping
        // only finds that the bytes run out.
        QTest::newRow("huge announced bytes in an ignored key")
            << requestWithRaw("bye", "junk", QByteArray::fromHex("5b7fffffffffffffff") + "abc")
            << "truncated input";
        // Counts a reader could take for real: nothing may be reserved for them up front.
        QTest::newRow("huge announced array")
            << requestWithRaw("call", "args", QByteArray::fromHex("9a7fffffff01")) << "truncated input";
        QTest::newRow("huge announced row")
            << requestWithRaw("blob", "locate", QByteArray::fromHex("ba7fffffff")) << "truncated input";
        QTest::newRow("huge announced change rows")
            << requestWithRaw("applyAll", "sets", QByteArray::fromHex("9a7fffffff")) << "truncated input";
        // A count no memory could hold is refused on sight, with the count in the message.
        QTest::newRow("array count beyond any memory")
            << requestWithRaw("call", "args", QByteArray::fromHex("9b0fffffffffffffff01"))
            << "announces 1152921504606846975 elements";
        // A parameter value must be a single value; an array there is refused.
        QTest::newRow("array as parameter value")
            << requestWithRaw("execute", "params", QByteArray::fromHex("a161618101"))
            << "expected a single value, found array";
        // Tags the codec does not know are refused, with their number in the message.
        QTest::newRow("unsupported tag")
            << requestWithRaw("call", "args", QByteArray::fromHex("81d82064687474")) << "unsupported tag 32";
        // A tagged date-time text that names a day which does not exist is refused.
        QTest::newRow("impossible date-time")
            << requestWithRaw("call", "args", QByteArray::fromHex("81c0") + cbor([](QCborStreamWriter& w) {
                                                  w.append(QLatin1StringView("2023-02-29T00:00:00"));
                                              }))
            << "is not a date-time";
        // A date-time text with a zone suffix is refused, in line with date-times travelling as
        // local time only.
        QTest::newRow("date-time with zone")
            << requestWithRaw("call", "args", QByteArray::fromHex("81c0") + cbor([](QCborStreamWriter& w) {
                                                  w.append(QLatin1StringView("2023-02-28T00:00:00Z"));
                                              }))
            << "is not a date-time";
        QTest::newRow("date as integer") << requestWithRaw("call", "args", QByteArray::fromHex("81d903ec01"))
                                         << "expected text for date, found integer";
        // Integers that do not fit qint64 in either direction are refused rather than wrapped.
        QTest::newRow("unsigned above int64")
            << requestWithRaw("call", "args", QByteArray::fromHex("811bffffffffffffffff"))
            << "out of the 64-bit range";
        QTest::newRow("negative below int64")
            << requestWithRaw("call", "args", QByteArray::fromHex("813bffffffffffffffff"))
            << "out of the 64-bit range";
        QTest::newRow("unknown simple value")
            << requestWithRaw("call", "args", QByteArray::fromHex("81f820")) << "unsupported simple value 32";
        // Invalid UTF-8 inside a plain text string is reported as invalid CBOR.
        QTest::newRow("invalid UTF-8")
            << requestWithRaw("close", "provider", QByteArray::fromHex("62c328")) << "invalid CBOR";

        // Builds an apply request whose change set has the given number of columns, each named "c"
        // with type 0. rowsRaw is appended as the value of the "rows" key, the third entry in the
        // set's map.
        auto changeSet = [](const QByteArray& rowsRaw, int columns = 1) {
            QByteArray raw = cbor([&](QCborStreamWriter& w) {
                w.startMap(3);
                w.append(QLatin1StringView("provider"));
                w.append(QLatin1StringView("pTmp"));
                w.append(QLatin1StringView("columns"));
                w.startArray(columns);
                for (int i = 0; i < columns; ++i) {
                    w.startMap(2);
                    w.append(QLatin1StringView("name"));
                    w.append(QLatin1StringView("c"));
                    w.append(QLatin1StringView("type"));
                    w.append(0);
                    w.endMap();
                }
                w.endArray();
                w.append(QLatin1StringView("rows"));
            });
            return requestWithRaw("apply", "changes", raw + rowsRaw);
        };
        // Wraps one change row map, written by body, in a one-element rows array.
        auto row = [](std::function<void(QCborStreamWriter&)> body) {
            return cbor([&](QCborStreamWriter& w) {
                w.startArray(1);
                body(w);
                w.endArray();
            });
        };
        // Change rows are counted from 0 in messages, and "kind" is required.
        QTest::newRow("change row without kind") << changeSet(row([](QCborStreamWriter& w) {
            w.startMap(0);
            w.endMap();
        })) << "row 0 lacks \"kind\"";
        QTest::newRow("change row of unknown kind") << changeSet(row([](QCborStreamWriter& w) {
            w.startMap(1);
            w.append(QLatin1StringView("kind"));
            w.append(7);
            w.endMap();
        })) << "unknown kind 7";
        // Kind 0 is an insert, and an insert may not carry original values.
        QTest::newRow("insert carrying original") << changeSet(row([](QCborStreamWriter& w) {
            w.startMap(3);
            w.append(QLatin1StringView("kind"));
            w.append(0);
            w.append(QLatin1StringView("current"));
            w.startArray(1);
            w.append(1);
            w.endArray();
            w.append(QLatin1StringView("original"));
            w.startArray(1);
            w.append(1);
            w.endArray();
            w.endMap();
        })) << "(insert) must not carry \"original\"";
        // Kind 1 is a modify, which must carry changed flags.
        QTest::newRow("modify without changed flags") << changeSet(row([](QCborStreamWriter& w) {
            w.startMap(3);
            w.append(QLatin1StringView("kind"));
            w.append(1);
            w.append(QLatin1StringView("current"));
            w.startArray(1);
            w.append(1);
            w.endArray();
            w.append(QLatin1StringView("original"));
            w.startArray(1);
            w.append(1);
            w.endArray();
            w.endMap();
        })) << "(modify) lacks \"changed\"";
        // The set has two columns, but this kind-2 row has one original value, so the lengths must
        // match the column count.
        QTest::newRow("row shorter than columns") << changeSet(row([](QCborStreamWriter& w) {
                                                                   w.startMap(2);
                                                                   w.append(QLatin1StringView("kind"));
                                                                   w.append(2);
                                                                   w.append(QLatin1StringView("original"));
                                                                   w.startArray(1);
                                                                   w.append(1);
                                                                   w.endArray();
                                                                   w.endMap();
                                                               }),
                                                               2)
                                                  << "row 0 has 1 \"original\" entries for 2 columns";
        // The change set's keys come in another order than changeSet writes them, with columns
        // last and rows empty, so only the column type of 99 is wrong.
        QTest::newRow("unknown column type")
            << requestWithRaw("apply", "changes", QByteArray::fromHex("a3") + cbor([](QCborStreamWriter& w) {
                                                      w.append(QLatin1StringView("provider"));
                                                      w.append(QLatin1StringView("p"));
                                                      w.append(QLatin1StringView("rows"));
                                                      w.startArray(0);
                                                      w.endArray();
                                                      w.append(QLatin1StringView("columns"));
                                                      w.startArray(1);
                                                      w.startMap(2);
                                                      w.append(QLatin1StringView("name"));
                                                      w.append(QLatin1StringView("c"));
                                                      w.append(QLatin1StringView("type"));
                                                      w.append(99);
                                                      w.endMap();
                                                      w.endArray();
                                                  }))
            << "unknown column type 99";
    }

    void badRequests() {
        QFETCH(QByteArray, payload);
        QFETCH(QString, message);
        try {
            decodeRequest(payload);
            QFAIL("malformed input was accepted");
        } catch (const ProtocolError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            // Every ProtocolError message starts with the "protocol error" prefix, whatever the
            // detail.
            QVERIFY2(e.message().startsWith(QLatin1StringView("protocol error")), qPrintable(e.message()));
        }
    }

    // Every prefix of a valid request is refused, never read past its end.
    void everyTruncationRefused() {
        // Each prefix from 0 bytes up to one byte short must throw ProtocolError, including the
        // empty payload at n = 0.
        const QByteArray payload = encodeRequest(ApplyAllRequest{{sampleChanges(), sampleChanges()}});
        for (qsizetype n = 0; n < payload.size(); ++n)
            QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeRequest(payload.first(n)));
    }

    // Valid requests with random bytes changed: each either decodes or is refused with a
    // ProtocolError; nothing else escapes (no crash, no bad_alloc from a forged length).
    void mutatedInputIsRefusedCleanly() {
        const QList<QByteArray> seeds{
            encodeRequest(ApplyAllRequest{{sampleChanges()}}),
            encodeRequest(
                CallRequest{"SetFilter", {QVariantList{"Tmp", QVariantMap{{"a", QDate(2024, 1, 1)}}}}}),
            encodeRequest(OpenRequest{"pTmp", QStringLiteral("select 1"), {{"p", 1.5}}, 50})};
        // A fixed seed makes each run mutate the same bytes, so a failure can be repeated.
        QRandomGenerator random(20240506);
        int refused = 0;
        for (int round = 0; round < 20000; ++round) {
            QByteArray payload = seeds[round % seeds.size()];
            // Each round changes 1 to 4 bytes at random positions, cycling through the three
            // seeds.
            const int changes = 1 + int(random.bounded(4));
            for (int i = 0; i < changes; ++i)
                payload[int(random.bounded(int(payload.size())))] = char(random.bounded(256));
            // Only ProtocolError is caught. A crash, a bad_alloc or any other exception escapes
            // and fails the test.
            try {
                decodeRequest(payload);
            } catch (const ProtocolError&) {
                ++refused;
            }
        }
        // At least one mutation must be refused, or the loop would not be testing refusal at all.
        QVERIFY(refused > 0);
    }

    // Keys may come in any order and unknown keys are skipped.
    void keyOrderAndUnknownKeys() {
        // An unknown key holding a nested map and array comes first, and "req" comes last.
        // Decoding must still give a fetch of three packets for pTmp.
        const QByteArray payload = cbor([](QCborStreamWriter& w) {
            w.startMap(4);
            w.append(QLatin1StringView("future"));
            w.startMap(1);
            w.append(QLatin1StringView("x"));
            w.startArray(2);
            w.append(1);
            w.append(2);
            w.endArray();
            w.endMap();
            w.append(QLatin1StringView("packets"));
            w.append(3);
            w.append(QLatin1StringView("provider"));
            w.append(QLatin1StringView("pTmp"));
            w.append(QLatin1StringView("req"));
            w.append(QLatin1StringView("fetch"));
            w.endMap();
        });
        QVERIFY(decodeRequest(payload) == Request(FetchRequest{"pTmp", 3}));
    }

    void badAnswers_data() {
        QTest::addColumn<Answer>("expectedKind");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("message");

        // A map with neither an ok nor an error entry.
        QTest::newRow("neither ok nor error")
            << Answer(Done{}) << QByteArray::fromHex("a0") << "neither \"ok\" nor \"error\"";
        QTest::newRow("error not text")
            << Answer(Done{}) << QByteArray::fromHex("a1656572726f7201") << "expected text for \"error\"";
        // A done answer must hold null under "ok"; the value 1 is refused.
        QTest::newRow("done with a value")
            << Answer(Done{}) << encodeValueAnswer(1) << "expected null under \"ok\"";
        QTest::newRow("hello lacks session")
            << Answer(HelloAnswer{}) << encodeValueAnswer(QVariantMap{{"version", 1}}) << "lacks \"session\"";
        // Encoding does not stop a row wider than its columns, so the decoder must catch it,
        // counting rows from 0.
        QTest::newRow("open row wider than columns")
            << Answer(OpenAnswer{})
            << encodeOpenAnswer(OpenAnswer{{{"a", FieldType::Integer, 0, 0}}, {{qint64(1), qint64(2)}}, true})
            << "row 0 has 2 values for 1 columns";
        // {"ok": {"rows": [<row announcing 2^31-1 values>]}}
        QTest::newRow("huge announced row")
            << Answer(FetchAnswer{}) << QByteArray::fromHex("a1626f6ba164726f7773819a7fffffff01")
            << "truncated input";
        QTest::newRow("fetch lacks last")
            << Answer(FetchAnswer{}) << encodeValueAnswer(QVariantMap{{"rows", QVariantList{}}})
            << "lacks \"last\"";
        QTest::newRow("apply failed row without message")
            << Answer(ApplyAnswer{})
            << encodeValueAnswer(QVariantMap{{"failed", QVariantList{QVariantMap{{"index", 1}}}}})
            << "lacks \"message\"";
    }

    void badAnswers() {
        QFETCH(Answer, expectedKind);
        QFETCH(QByteArray, payload);
        QFETCH(QString, message);
        // The decoder is chosen from the row's kind, and malformed answers throw ProtocolError,
        // never RemoteError.
        try {
            decodeAnswerLike(expectedKind, payload);
            QFAIL("a malformed answer was accepted");
        } catch (const ProtocolError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }
};

// Runs the codec tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestWireCodec)
#include "tst_wirecodec.moc"
