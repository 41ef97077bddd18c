// The server's side of the protocol over real sockets: bad input of every kind gets a clear answer
// without harming other connections or any database; frame, idle and connection limits; stopping the
// listener with clients connected.

#include "ServerFixture.h"
#include "server/ServerMessages.h"
#include "wire/AnswerCodec.h"
#include "wire/RequestCodec.h"
#include "wire/WireError.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>
#include <optional>

using namespace nv;
using namespace nv::test;

namespace {

/// A client that writes any bytes it is given and reads answers frame by frame.
class RawClient {
public:
    explicit RawClient(quint16 port) {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        // The wait is up to 10 s and its result is not checked here; tests ask isConnected().
        m_socket.waitForConnected(10000);
    }

    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

    void send(const QByteArray& bytes) {
        m_socket.write(bytes);
        // Writes are flushed by blocking because the test thread runs no event loop for this
        // socket.
        m_socket.waitForBytesWritten(10000);
    }
    void send(const wire::Request& request) { send(wire::makeFrame(wire::encodeRequest(request))); }

    /// The next answer frame, or none when the connection closed (or nothing came) first.
    std::optional<QByteArray> answer(int timeoutMs = 10000) {
        QByteArray payload;
        // m_reader keeps a partly read frame between calls, so a frame that arrives over several
        // reads is pieced together.
        if (wire::readFrame(m_socket, m_reader, QDeadlineTimer(timeoutMs), payload) !=
            wire::ReadStatus::Frame)
            return std::nullopt;
        return payload;
    }

    /// Whether the server closes the connection within the time, without sending anything more.
    bool closedByServer(int timeoutMs = 10000) {
        QByteArray payload;
        // Only Closed counts. A frame that arrives, or a timeout, gives false.
        return wire::readFrame(m_socket, m_reader, QDeadlineTimer(timeoutMs), payload) ==
               wire::ReadStatus::Closed;
    }

    // abort drops the connection at once, without a graceful close.
    void close() { m_socket.abort(); }

private:
    QTcpSocket m_socket;
    wire::FrameReader m_reader;
};

/// A digest of every table of every database file in the data folder, to show that nothing changed.
QByteArray databaseFingerprint(TestDataFolder& folder) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QStringList files;
    // Every *.mdb file under the data folder, subfolders included. The paths are sorted so that
    // directory order has no effect.
    QDirIterator it(folder.dataDir(), {QStringLiteral("*.mdb")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    for (const QString& file : std::as_const(files)) {
        // The path is hashed as well, so a database file that appears or disappears changes the
        // digest.
        hash.addData(file.toUtf8());
        auto db = openDatabase(file, folder.context().settings.engine);
        QStringList tables;
        QStringList withoutRowid; // the full-text index keeps some of its tables without rowid
        auto list = db->prepareNative(
            QStringLiteral("select name, sql from sqlite_master where type = 'table' order by name"));
        while (list->step()) {
            tables.append(list->value(0).toString());
            if (list->value(1).toString().contains(QLatin1String("WITHOUT ROWID"), Qt::CaseInsensitive))
                withoutRowid.append(list->value(0).toString());
        }
        for (const QString& table : std::as_const(tables)) {
            hash.addData(table.toUtf8());
            // Rows are hashed in a fixed order: by rowid, or by the first column for tables
            // without a rowid, which cannot be ordered by rowid.
            const QString order =
                withoutRowid.contains(table) ? QStringLiteral("1") : QStringLiteral("rowid");
            auto rows =
                db->prepareNative(QStringLiteral("select * from \"%1\" order by %2").arg(table, order));
            while (rows->step())
                for (int i = 0; i < rows->columnCount(); ++i)
                    hash.addData((rows->value(i).toString() + QLatin1Char('|')).toUtf8());
        }
    }
    return hash.result();
}

/// An answer as "value:<result>" or "error:<message>", so that a table can name either.
QString answerText(const std::optional<QByteArray>& payload) {
    // readFrame returned something other than a frame, that is, a close or a timeout.
    if (!payload)
        return QStringLiteral("(no answer)");
    try {
        // decodeValueAnswer throws RemoteError for an error answer and ProtocolError for a payload
        // it cannot read. Each case becomes a prefixed text, so a data table can compare plain
        // strings.
        return QStringLiteral("value:") + wire::decodeValueAnswer(*payload).toString();
    } catch (const wire::RemoteError& e) {
        return QStringLiteral("error:") + e.message();
    } catch (const wire::ProtocolError& e) {
        return QStringLiteral("unreadable:") + e.message();
    }
}

/// The code of an error answer; empty for a value, an answer without a code or no answer.
QString answerCode(const std::optional<QByteArray>& payload) {
    if (!payload)
        return QString();
    try {
        // Only the exception matters here; the decoded value is thrown away.
        wire::decodeValueAnswer(*payload);
    } catch (const wire::RemoteError& e) {
        return e.code();
    } catch (const wire::ProtocolError&) {
    }
    return QString();
}

wire::HelloRequest mainHello() {
    // The hello that names the main object by name and GUID, at the client's protocol version,
    // with the last field left empty.
    return {QLatin1String(wire::kMainObjectName),
            QLatin1String(wire::kMainObjectGuid),
            wire::kProtocolVersion,
            {}};
}

QByteArray frame(const QByteArray& payload) {
    return wire::makeFrame(payload);
}

QByteArray request(const wire::Request& r) {
    return frame(wire::encodeRequest(r));
}

wire::CallRequest callRequest(const QString& name, const QVariantList& args = {}) {
    return {name, args};
}

/// How far a raw connection gets before the bad input is sent.
enum class Setup { None, Hello, Account, Login };

} // namespace

// Lets Setup be used as a QTest data column.
Q_DECLARE_METATYPE(Setup)

class TestNetProtocol : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestServer> m_server;
    // The account set made in initTestCase, used by every raw and wire client.
    QString m_code;

    // The steps build on one another: Hello sends the hello, Account also points the connection at
    // m_code, and Login also logs in as SYS. Each answer is checked, so a setup failure stops the
    // test before the bad input is sent.
    void prepare(RawClient& client, Setup setup) {
        if (setup == Setup::None)
            return;
        client.send(mainHello());
        QVERIFY(answerText(client.answer()).startsWith(QLatin1String("value:")));
        if (setup == Setup::Hello)
            return;
        client.send(callRequest(QStringLiteral("ConnectAct"), {QString(), m_code, QString(), QString()}));
        QCOMPARE(answerText(client.answer()), QStringLiteral("value:0"));
        if (setup == Setup::Account)
            return;
        client.send(callRequest(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()}));
        QVERIFY(answerText(client.answer()).startsWith(QLatin1String("value:")));
    }

private slots:
    void initTestCase() {
        m_server = std::make_unique<TestServer>(TestServerSetup{.accounts = {}});
        QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
        m_code = m_server->newAccount();
        auto db = m_server->openAccount(m_code);
        auto insert =
            db->prepareNative(QStringLiteral("insert into zc_Item (ItemNO, ItemName, BZ) values (?, ?, ?)"));
        // 120 items. The width of 3 with a '0' fill turns 7 into "P007", so text order matches
        // numeric order, and the frame-limit test can expect "P120" last.
        for (int i = 1; i <= 120; ++i) {
            insert->reset();
            insert->bind(1, QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')));
            insert->bind(2, QStringLiteral("档案名称%1").arg(i));
            insert->bind(3, QStringLiteral("备注备注备注备注"));
            insert->step();
        }
    }

    void cleanupTestCase() { m_server.reset(); }

    void badInput_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("answer"); ///< the start of answerText()
        QTest::addColumn<QString>("code");   ///< the error answer's code, empty for none
        // Whether the server must close the connection after its answer.
        QTest::addColumn<bool>("closes");

        // A valid hello payload, cut in half for the truncated row.
        const QByteArray hello = wire::encodeRequest(mainHello());
        wire::HelloRequest unknownObject = mainHello();
        unknownObject.objectName = QStringLiteral("Zorbat.nothing");
        wire::HelloRequest otherGuid = mainHello();
        otherGuid.objectGuid = QLatin1String(wire::kReportObjectGuid);
        wire::HelloRequest otherVersion = mainHello();
        // One version above the server's own.
        otherVersion.version = wire::kProtocolVersion + 1;
        wire::OpenRequest noRows;
        noRows.provider = QStringLiteral("pTmp");
        noRows.sql = QStringLiteral("select * from zc_item");
        // packetRows 0 is used only by the "packet size 0" row, and it is treated as malformed.
        noRows.packetRows = 0;
        wire::OpenRequest unknownProvider = noRows;
        unknownProvider.provider = QStringLiteral("pNothing");
        // Asks for every row, so only the provider name is wrong.
        unknownProvider.packetRows = -1;
        wire::OpenRequest beforeLogin = noRows;
        beforeLogin.packetRows = -1;

        // Unreadable frames all share this answer text and the protocolError code; only the
        // oversized frame has a code of its own.
        const QString protocolError = QStringLiteral("error:protocol error");
        const QString malformed(errc::protocolError);
        // Frames that cannot be read: answered with a protocol error, then the connection is closed.
        QTest::newRow("truncated CBOR")
            << Setup::None << frame(hello.left(hello.size() / 2)) << protocolError << malformed << true;
        QTest::newRow("invalid CBOR")
            << Setup::Hello << frame(QByteArray("\xff\xfe\xfd", 3)) << protocolError << malformed << true;
        QTest::newRow("trailing bytes")
            << Setup::Hello << frame(wire::encodeRequest(wire::ByeRequest{}) + '\0') << protocolError
            << malformed << true;
        // Four zero bytes: a length header that announces an empty payload.
        QTest::newRow("empty frame") << Setup::Hello << QByteArray(4, '\0') << protocolError << malformed
                                     << true;
        // The length header announces 0x7fffffff bytes (about 2 GiB), far above the limit. The
        // server answers frameTooLarge without waiting for the payload.
        QTest::newRow("oversized frame") << Setup::Hello
                                         << QByteArray("\x7f\xff\xff\xff"
                                                       "abc",
                                                       7)
                                         << protocolError << QString(errc::frameTooLarge) << true;
        QTest::newRow("not a map") << Setup::Hello << frame(QByteArray("\x01", 1)) << protocolError
                                   << malformed << true;
        QTest::newRow("unknown request") << Setup::Hello
                                         << frame(QByteArray("\xa1\x63req\x65"
                                                             "dance"))
                                         << protocolError << malformed << true;
        // A packet size of 0 after login counts as a protocol error, not a refused request, so the
        // connection is closed.
        QTest::newRow("packet size 0")
            << Setup::Login << request(noRows) << protocolError << malformed << true;
        // The object must be named first, and correctly.
        QTest::newRow("request before hello")
            << Setup::None << request(callRequest("GetServerDate"))
            << "error:The first request of a connection" << QString(errc::helloRequired) << true;
        QTest::newRow("unknown object")
            << Setup::None << request(unknownObject) << "error:Unknown server object"
            << QString(errc::unknownName) << true;
        // The main object's name with the report object's GUID is not a known object either.
        QTest::newRow("GUID of the other object")
            << Setup::None << request(otherGuid) << "error:Unknown server object"
            << QString(errc::unknownName) << true;
        QTest::newRow("other protocol version")
            << Setup::None << request(otherVersion) << "error:Unsupported protocol version"
            << QString(errc::unsupportedVersion) << true;
        // Requests the object refuses: an error answer, and the connection goes on.
        QTest::newRow("second hello") << Setup::Hello << request(mainHello())
                                      << "error:The server object of this connection has already been named"
                                      << QString(errc::helloRequired) << false;
        QTest::newRow("request before login")
            << Setup::Account << request(beforeLogin) << "error:" + msg::loginRequired()
            << QString(errc::loginRequired) << false;
        QTest::newRow("unknown provider")
            << Setup::Login << request(unknownProvider) << "error:" + msg::providerNotFound("pNothing")
            << QString(errc::unknownProvider) << false;
        QTest::newRow("unknown operation")
            << Setup::Login << request(callRequest("Dance")) << "error:Unknown name \"Dance\""
            << QString(errc::unknownName) << false;
        // A fetch for a provider that has never been opened on this connection.
        QTest::newRow("fetch without open")
            << Setup::Login << request(wire::FetchRequest{"pTmpl", 1}) << "error:" + msg::closedDataset()
            << QString(errc::datasetClosed) << false;
        QTest::newRow("wrong password")
            << Setup::Account << request(callRequest("Login", {"SYS", "wrong"}))
            << "error:" + msg::wrongPassword() << QString(errc::wrongPassword) << false;
        // A quote in the user code gets the unknown-user answer.
        QTest::newRow("unknown user with a quote")
            << Setup::Account << request(callRequest("Login", {"O'Brien", ""}))
            << "error:" + msg::unknownUserCode() << QString(errc::unknownUser) << false;
        // A path-like account code: ConnectAct answers -1 as a value, while CreateAccount and
        // DeleteAccount answer with an error message that has no code.
        QTest::newRow("ConnectAct ../x")
            << Setup::Hello << request(callRequest("ConnectAct", {"", "../x", "", ""})) << "value:-1"
            << QString() << false;
        QTest::newRow("CreateAccount ../x")
            << Setup::Hello << request(callRequest("CreateAccount", {"../x", "x", ""}))
            << "error:帐套代码“../x”无效" << QString() << false;
        QTest::newRow("DeleteAccount ../x")
            << Setup::Hello << request(callRequest("DeleteAccount", {"../x", ""}))
            << "error:帐套代码“../x”无效" << QString() << false;
    }

    void badInput() {
        QFETCH(Setup, setup);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, answer);
        QFETCH(QString, code);
        QFETCH(bool, closes);

        // The bystander's session is open before the fingerprint and the raw client, so the
        // session count falls back to 1 and not to 0.
        auto bystander = m_server->loginAsSys(m_code);
        const QByteArray before = databaseFingerprint(*m_server);
        {
            // The block ends the raw socket's life before the session count is checked.
            RawClient client(m_server->port());
            QVERIFY(client.isConnected());
            prepare(client, setup);
            client.send(bytes);
            const std::optional<QByteArray> reply = client.answer();
            const QString text = answerText(reply);
            QVERIFY2(text.startsWith(answer), qPrintable(text));
            QCOMPARE(answerCode(reply), code);
            // When the connection must close, no further frame may come. Otherwise it must still
            // answer GetServerDate, with a date text that begins with "20".
            if (closes) {
                QVERIFY(client.closedByServer());
            } else {
                client.send(callRequest(QStringLiteral("GetServerDate")));
                QVERIFY(answerText(client.answer()).startsWith(QLatin1String("value:20")));
            }
        }
        // The connection's session has ended; other connections go on, and no database changed.
        QTRY_COMPARE(m_server->activeSessions(), 1);
        QCOMPARE(bystander->call(QStringLiteral("GetServerDate")).toString().size(), 10);
        auto newcomer = m_server->loginAsSys(m_code);
        // A new login can still open a dataset, and the fingerprint below shows that no database
        // file changed.
        QVERIFY(!newcomer->open(openRequest("pTmp", "select count(*) as n from zc_item")).rows.isEmpty());
        QCOMPARE(databaseFingerprint(*m_server), before);
        bystander.reset();
        newcomer.reset();
        // Both wire clients are gone, so no session is left.
        QTRY_COMPARE(m_server->activeSessions(), 0);
    }

    void packetsStayUnderTheFrameLimit() {
        ListenerSettings settings;
        settings.maxFrameSize = 4096;
        // A second listener with its own limits over the same context as m_server.
        ListenerThread server(m_server->context(), settings);
        QVERIFY(server.isListening());
        auto client = server.loginAsSys(m_code);
        client->setMaxFrameSize(4096); // a larger answer would fail the client's read
        const wire::OpenRequest all = openRequest(
            "pTmp", "select ItemNO, ItemName, BZ from zc_item where ItemNO like 'P%' order by ItemNO");
        wire::OpenAnswer answer = client->open(all);
        // Every row was asked for, yet the answer stops early because the rows did not fit in one
        // 4096-byte frame.
        QVERIFY(!answer.last); // ended early although every row was asked for
        QVERIFY(answer.rows.size() > 10);
        QVector<wire::Row> rows = answer.rows;
        // Fetches continue until an answer marks the last packet.
        for (bool last = false; !last;) {
            const wire::FetchAnswer next = client->fetch(all.provider);
            rows += next.rows;
            last = next.last;
        }
        // All 120 rows arrive in ItemNO order, so the last one is P120.
        QCOMPARE(rows.size(), 120);
        QCOMPARE(rows.last()[0].toString(), QStringLiteral("P120"));

        // A single row larger than a frame cannot travel: the request fails, the connection stays.
        try {
            // hex() of 3000 zero bytes is a 6000-character text, too large for one 4096-byte
            // frame.
            client->open(
                openRequest("pTmp", "select hex(zeroblob(3000)) as big from zc_item where ItemNO = 'P001'"));
            QFAIL("a row larger than a frame was sent");
        } catch (const wire::RemoteError& e) {
            // The failure is an error answer; the connection is not lost, and the GetServerDate
            // call below shows it still works.
            QVERIFY2(!e.connectionLost(), qPrintable(e.message()));
            QVERIFY2(e.message().startsWith(QLatin1String("A row of this result is larger")),
                     qPrintable(e.message()));
        }
        QCOMPARE(client->call(QStringLiteral("GetServerDate")).toString().size(), 10);
        client.reset();
        QTRY_COMPARE(server.activeSessions(), 0);
    }

    void idleConnectionsAreClosed() {
        ListenerSettings settings;
        settings.idleTimeoutMs = 600;
        ListenerThread server(m_server->context(), settings);
        QVERIFY(server.isListening());

        // `silent` connects and then sends nothing more.
        auto silent = server.connect();
        RawClient halfFrame(server.port());
        prepare(halfFrame, Setup::Hello);
        // The length header announces 100 (0x64) bytes and only 10 follow. The server closes the
        // connection anyway once the idle timeout has passed.
        halfFrame.send(QByteArray("\0\0\0\x64"
                                  "0123456789",
                                  14)); // 10 of 100 announced bytes
        QVERIFY(halfFrame.closedByServer(5000));

        // The silent connection's session ends by itself once it has been idle for the timeout.
        QTRY_COMPARE_WITH_TIMEOUT(server.activeSessions(), 0, 10000);
        try {
            silent->call(QStringLiteral("GetServerDate"));
            QFAIL("an idle connection was kept open");
        } catch (const wire::RemoteError& e) {
            QVERIFY(e.connectionLost());
        }

        // A busy connection is not idle. The pauses are the point here: calls a third of the timeout
        // apart keep the connection open for well over twice the timeout.
        auto busy = server.connect();
        QElapsedTimer busyFor;
        busyFor.start();
        for (int i = 0; i < 8; ++i) {
            // Calls 200 ms apart, 8 times: at least 1600 ms in all, more than the 1200 ms the
            // check below needs.
            QTest::qWait(settings.idleTimeoutMs / 3);
            QCOMPARE(busy->call(QStringLiteral("GetServerDate")).toString().size(), 10);
        }
        QVERIFY(busyFor.elapsed() > 2 * settings.idleTimeoutMs);
        // Only `busy` is left, because `silent` and halfFrame were closed earlier.
        QCOMPARE(server.activeSessions(), 1);
    }

    void clientGoneInTheMiddleOfAFrame() {
        RawClient client(m_server->port());
        prepare(client, Setup::Hello);
        QTRY_COMPARE(m_server->activeSessions(), 1);
        // 5 of 100 announced bytes, then an abort. The session must still end, with no answer
        // owed.
        client.send(QByteArray("\0\0\0\x64"
                               "01234",
                               9));
        client.close();
        QTRY_COMPARE(m_server->activeSessions(), 0);
    }

    void connectionLimit() {
        ListenerSettings settings;
        settings.maxConnections = 2;
        ListenerThread server(m_server->context(), settings);
        QVERIFY(server.isListening());
        QVector<int> counts;
        // The receiver lives on the test thread, so the lambda runs here when the queued signal is
        // delivered by the event loop that the QTRY waits run.
        QObject receiver; // on this thread: the counts arrive queued
        QObject::connect(server.listener(), &Listener::sessionCountChanged, &receiver,
                         [&counts](int count) { counts.append(count); });

        auto first = server.connect();
        auto second = server.connect();
        try {
            // The third connection is refused with serverBusy while two are open.
            server.connect();
            QFAIL("a connection above the limit was served");
        } catch (const wire::RemoteError& e) {
            QCOMPARE(e.message(), QStringLiteral("服务器连接数已满"));
            QCOMPARE(e.code(), QString(errc::serverBusy));
        }
        QCOMPARE(first->call(QStringLiteral("GetServerDate")).toString().size(), 10);
        first.reset();
        // Once `first` is gone the count drops to 1, which leaves room for `third`.
        QTRY_COMPARE(server.activeSessions(), 1);
        auto third = server.connect();
        QCOMPARE(third->call(QStringLiteral("GetServerDate")).toString().size(), 10);
        second.reset();
        third.reset();
        QTRY_COMPARE(server.activeSessions(), 0);
        // The last count reported is 0, and a 2 among the counts shows that the limit was reached.
        QTRY_VERIFY(!counts.isEmpty() && counts.last() == 0);
        QVERIFY(counts.contains(2));
    }

    void stopEndsEverySession() {
        ListenerThread server(m_server->context());
        QVERIFY(server.isListening());
        auto reading = server.loginAsSys(m_code);
        // 10 rows per packet leaves the dataset open in the middle of a read when the listener
        // stops.
        QVERIFY(!reading->open(openRequest("pTmp", "select ItemNO from zc_item", 10)).last);
        auto waiting = server.connect();
        QTRY_COMPARE(server.activeSessions(), 2);
        // stop() waits for every session to end, so the count is 0 at once without QTRY.
        server.stop();
        QCOMPARE(server.activeSessions(), 0);
        for (auto* client : {reading.get(), waiting.get()}) {
            try {
                client->call(QStringLiteral("GetServerDate"));
                QFAIL("a session outlived the listener");
            } catch (const wire::RemoteError& e) {
                QVERIFY(e.connectionLost());
            }
        }
        // Once stopped, the listener accepts no new connection: the connect fails with a lost
        // connection.
        try {
            server.connect();
            QFAIL("a stopped listener accepted a connection");
        } catch (const wire::RemoteError& e) {
            QVERIFY(e.connectionLost());
        }
    }
};

QTEST_GUILESS_MAIN(TestNetProtocol)
#include "tst_netprotocol.moc"
