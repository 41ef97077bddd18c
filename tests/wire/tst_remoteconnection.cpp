// RemoteConnection against a small scripted server on loopback: results and error answers reach
// the caller exactly, read-ahead fetches merge their packets, and a server that stalls, closes or
// talks nonsense ends the connection with a clear message naming host and port.

#include "wire/AnswerCodec.h"
#include "wire/RemoteConnection.h"
#include "wire/RequestCodec.h"

#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <atomic>
#include <functional>
#include <future>
#include <thread>

using namespace nv;
using namespace nv::wire;

namespace {

/// What a script does with one request: answer it, leave it unanswered, or end the connection.
enum class Next : quint8 { Continue, Close };

using Script = std::function<Next(QTcpSocket&, const Request&)>;

// Writes the payload as one whole frame through writeFrame, with a five-second deadline. A failed
// write is recorded through QVERIFY, which returns from this helper only. The script that called
// it carries on and returns its Next value as usual.
void sendFrame(QTcpSocket& socket, const QByteArray& payload) {
    QVERIFY(writeFrame(socket, payload, QDeadlineTimer(5000)));
}

// Writes bytes with no framing, so a script can send a cut or forged frame. It waits until the
// socket has no bytes left to write or a wait fails. That way the bytes leave before the script
// returns Close and the server disconnects.
void sendRaw(QTcpSocket& socket, const QByteArray& bytes) {
    socket.write(bytes);
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(5000)) {
    }
}

/// A server on its own thread that accepts one connection on a free loopback port, answers hello
/// with session "s-1" (unless told not to) and hands every other request to the script. It
/// records the requests it received.
class FakeServer {
public:
    // Starts the server thread and blocks until it reports its port, so port() is valid as soon as
    // construction ends. With answerHello false, hello goes to the script like any other request.
    explicit FakeServer(Script script, bool answerHello = true)
        : m_script(std::move(script)), m_answerHello(answerHello) {
        std::promise<quint16> port;
        auto portReady = port.get_future();
        // The lambda holds a reference to the promise on this constructor's stack. run sets the
        // value before anything else, and get() below waits for it, so the constructor never
        // returns while the thread still needs the promise.
        m_thread = std::thread([this, &port] { run(port); });
        m_port = portReady.get();
    }

    // run checks m_stop about every 50 ms, both while waiting for a connection and between reads,
    // so join returns soon after the flag is set.
    ~FakeServer() {
        m_stop = true;
        m_thread.join();
    }

    quint16 port() const { return m_port; }

    // Returns a copy taken under the mutex, because the server thread appends to the list while
    // the test reads it.
    QList<Request> requests() const {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }

private:
    // Listens, publishes the port, takes a single connection, then reads frames until the client
    // closes, the script asks to close or m_stop is set. Later connections are never accepted.
    void run(std::promise<quint16>& port) {
        QTcpServer server;
        // Port 0 lets the system pick a free port, which serverPort then reports.
        server.listen(QHostAddress::LocalHost, 0);
        port.set_value(server.serverPort());
        while (!m_stop && !server.hasPendingConnections())
            server.waitForNewConnection(50);
        if (m_stop)
            return;
        std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
        // The reader keeps a partly received frame between readFrame calls. This matters because
        // each call may time out after 50 ms in the middle of a frame.
        FrameReader reader;
        while (!m_stop) {
            QByteArray payload;
            const ReadStatus status = readFrame(*socket, reader, QDeadlineTimer(50), payload);
            if (status == ReadStatus::Closed)
                break;
            // A timeout only means nothing arrived within 50 ms. The loop goes round again so that
            // m_stop is checked.
            if (status == ReadStatus::Timeout)
                continue;
            const Request request = decodeRequest(payload);
            {
                QMutexLocker lock(&m_mutex);
                m_requests.append(request);
            }
            // The automatic hello answer gives session "s-1" and the current protocol version. It
            // never reaches the script.
            if (m_answerHello && std::holds_alternative<HelloRequest>(request)) {
                sendFrame(*socket, encodeHelloAnswer(HelloAnswer{"s-1", kProtocolVersion}));
                continue;
            }
            // On Close, disconnectFromHost lets pending writes go out first, so an answer the
            // script just sent, such as done for bye, reaches the client before the connection
            // ends.
            if (m_script(*socket, request) == Next::Close) {
                socket->disconnectFromHost();
                // waitForDisconnected is only called while the socket is still connected, because
                // it would wait out its whole second on a socket that is already unconnected.
                if (socket->state() != QAbstractSocket::UnconnectedState)
                    socket->waitForDisconnected(1000);
                break;
            }
        }
    }

    Script m_script;
    bool m_answerHello;
    std::thread m_thread;
    quint16 m_port = 0;
    // Atomic because the destructor sets it on the test thread while run reads it on the server
    // thread.
    std::atomic<bool> m_stop{false};
    // Mutable so that the const requests() can lock it.
    mutable QMutex m_mutex;
    QList<Request> m_requests;
};

/// A script that answers bye, close and calls (echoing the call's name) and nothing else.
Next politeScript(QTcpSocket& socket, const Request& request) {
    // Bye is answered with done before Close, so the client's disconnect sees its answer before
    // the socket closes.
    if (std::holds_alternative<ByeRequest>(request)) {
        sendFrame(socket, encodeDoneAnswer());
        return Next::Close;
    }
    // Echoing the call's name lets a test tell which call an answer belongs to, for example that a
    // later call did not get an earlier, stale answer.
    if (const auto* call = std::get_if<CallRequest>(&request))
        sendFrame(socket, encodeValueAnswer(call->name));
    else if (std::holds_alternative<CloseRequest>(request))
        sendFrame(socket, encodeDoneAnswer());
    // Any other request, such as open or fetch, gets no answer from this script.
    return Next::Continue;
}

// The "host:port" text that the client's connection-loss messages carry in parentheses.
QString where(const FakeServer& server) {
    return QStringLiteral("127.0.0.1:%1").arg(server.port());
}

// Connects as the main object with a five-second timeout and no token.
void connectTo(RemoteConnection& connection, const FakeServer& server) {
    connection.connectTo("127.0.0.1", server.port(), kMainObjectName, kMainObjectGuid, 5000);
}

} // namespace

class TestRemoteConnection : public QObject {
    Q_OBJECT

private slots:
    // Checks that hello carries the report object's name, guid, protocol version and the token
    // "main-7". It also checks that a call's arguments all arrive and that disconnect sends bye.
    void helloAndCall() {
        FakeServer server([](QTcpSocket& socket, const Request& request) {
            if (const auto* call = std::get_if<CallRequest>(&request)) {
                // The answer is the number of arguments received, so 4 proves that the three null
                // strings arrived as entries and were not dropped.
                sendFrame(socket, encodeValueAnswer(qint64(call->args.size())));
                return Next::Continue;
            }
            return politeScript(socket, request);
        });
        RemoteConnection connection;
        connection.connectTo("127.0.0.1", server.port(), kReportObjectName, kReportObjectGuid, 5000,
                             "main-7");
        QVERIFY(connection.isOpen());
        QCOMPARE(connection.session(), QStringLiteral("s-1"));

        const QVariant result =
            connection.call("ConnectAct", {QString(), QStringLiteral("A01"), QString(), QString()});
        QCOMPARE(result, QVariant(qint64(4)));
        connection.disconnect();
        QVERIFY(!connection.isOpen());

        const QList<Request> requests = server.requests();
        // Three requests are expected: hello, the call, and the bye sent by disconnect.
        QCOMPARE(requests.size(), 3);
        QVERIFY(requests[0] ==
                Request(HelloRequest{kReportObjectName, kReportObjectGuid, kProtocolVersion, "main-7"}));
        QVERIFY(requests[1] ==
                Request(CallRequest{"ConnectAct", {QString(), QStringLiteral("A01"), QString(), QString()}}));
        QVERIFY(std::holds_alternative<ByeRequest>(requests[2]));
    }

    // Every request kind travels and its answer comes back typed.
    void everyRequest() {
        const ColumnList columns{{"ID", FieldType::Integer, 0, ColumnKey}};
        // The lambda captures columns by reference. This holds because server is declared after
        // columns, so its destructor joins the thread before columns is destroyed.
        FakeServer server([&](QTcpSocket& socket, const Request& request) {
            if (std::holds_alternative<OpenRequest>(request))
                sendFrame(socket, encodeOpenAnswer(OpenAnswer{columns, {{qint64(1)}}, false}));
            else if (std::holds_alternative<FetchRequest>(request))
                sendFrame(socket, encodeFetchAnswer(FetchAnswer{{{qint64(2)}}, true}));
            else if (std::holds_alternative<BlobRequest>(request))
                sendFrame(socket, encodeValueAnswer(QByteArray("\0img", 4)));
            else if (std::holds_alternative<ExecuteRequest>(request))
                sendFrame(socket, encodeExecuteAnswer(3));
            else if (std::holds_alternative<ApplyRequest>(request))
                sendFrame(socket, encodeApplyAnswer(ApplyAnswer{{}, {{0, "ID", 77}}}));
            else if (std::holds_alternative<ApplyAllRequest>(request))
                sendFrame(socket, encodeApplyAllAnswer(ApplyAllAnswer{{ApplyAnswer{{{0, "x"}}, {}}}}));
            else
                return politeScript(socket, request);
            // Every branch except the politeScript one ends here and keeps the connection open.
            return Next::Continue;
        });
        RemoteConnection connection;
        connectTo(connection, server);
        const OpenRequest open{"pTmp", QStringLiteral("select ID from t"), {}, 1};
        QVERIFY(connection.open(open) == (OpenAnswer{columns, {{qint64(1)}}, false}));
        // fetch with no packet count sends a FetchRequest for one packet, as requests[2] confirms
        // below.
        QVERIFY(connection.fetch("pTmp") == (FetchAnswer{{{qint64(2)}}, true}));
        QCOMPARE(connection.fetchBlob(BlobRequest{"pTmp", "Pict", {{"ID", 1}}}),
                 QVariant(QByteArray("\0img", 4)));
        QCOMPARE(connection.execute(ExecuteRequest{"pTmp", "delete from t", {}}), 3);
        const ChangeSet set{"pTmp", columns, {ChangeRow{ChangeKind::Insert, {}, {QVariant()}, {}}}};
        QVERIFY(connection.apply(ApplyRequest{set, -1}) == (ApplyAnswer{{}, {{0, "ID", 77}}}));
        QVERIFY(connection.applyAll(ApplyAllRequest{{set}}) ==
                (ApplyAllAnswer{{ApplyAnswer{{{0, "x"}}, {}}}}));
        connection.close("pTmp");
        connection.disconnect();

        const QList<Request> requests = server.requests();
        // Nine requests in order: hello, open, fetch, blob, execute, apply, applyAll, close and
        // the bye from disconnect.
        QCOMPARE(requests.size(), 9);
        QVERIFY(requests[1] == Request(open));
        QVERIFY(requests[2] == Request(FetchRequest{"pTmp", 1}));
        QVERIFY(requests[7] == Request(CloseRequest{"pTmp"}));
    }

    // An error answer raises the server's text exactly; the connection stays usable.
    void errorAnswerKeepsConnection() {
        // The message mixes CRLF and non-ASCII text to show it travels byte for byte.
        const QString message = QStringLiteral("Not Execute: UPDATE zc_item\r\n找不到表 'x'");
        FakeServer server([&](QTcpSocket& socket, const Request& request) {
            if (std::holds_alternative<ExecuteRequest>(request)) {
                sendFrame(socket, encodeErrorAnswer(message));
                return Next::Continue;
            }
            return politeScript(socket, request);
        });
        RemoteConnection connection;
        connectTo(connection, server);
        try {
            connection.execute(ExecuteRequest{"pTmp", "UPDATE zc_item", {}});
            QFAIL("an error answer was not raised");
        } catch (const RemoteError& e) {
            QCOMPARE(e.message(), message);
            // what() gives the same text as message(), encoded as UTF-8.
            QCOMPARE(QString::fromUtf8(e.what()), message);
            QVERIFY(!e.connectionLost());
        }
        // The error answer did not close the connection. The echo of the next call proves the
        // error frame was consumed exactly and nothing stale is left to be read.
        QVERIFY(connection.isOpen());
        QCOMPARE(connection.call("GetServerDate"), QVariant(QStringLiteral("GetServerDate")));
    }

    // An unknown object is refused in the answer to hello: its text is raised, nothing stays open.
    void helloRefused() {
        const QString refusal = QStringLiteral("Unknown object \"Zorbat.nothing\"");
        // answerHello is false, so the script sees hello and answers it with an error, then
        // closes.
        FakeServer server(
            [&](QTcpSocket& socket, const Request&) {
                sendFrame(socket, encodeErrorAnswer(refusal));
                return Next::Close;
            },
            false);
        RemoteConnection connection;
        try {
            connection.connectTo("127.0.0.1", server.port(), "Zorbat.nothing", "{0}", 5000);
            QFAIL("a refused hello opened the connection");
        } catch (const RemoteError& e) {
            QCOMPARE(e.message(), refusal);
        }
        QVERIFY(!connection.isOpen());
        // After a refused hello no connection exists, so any request throws at once.
        QVERIFY_THROWS_EXCEPTION(RemoteError, connection.call("GetServerDate"));
    }

    void timeout() {
        FakeServer server([](QTcpSocket& socket, const Request& request) {
            if (std::holds_alternative<CallRequest>(request))
                return Next::Continue; // never answered
            return politeScript(socket, request);
        });
        RemoteConnection connection;
        // 300 ms is short enough for the test; the call below is never answered, so the client
        // gives up after this timeout.
        connection.setTimeout(300);
        connectTo(connection, server);
        QString first;
        try {
            connection.call("GetServerDate");
            QFAIL("no timeout");
        } catch (const RemoteError& e) {
            QVERIFY(e.connectionLost());
            first = e.message();
        }
        QCOMPARE(first, QStringLiteral("等待服务器应答超时，连接已断开 (%1)").arg(where(server)));
        QVERIFY(!connection.isOpen());
        // No silent reconnect: the next request fails at once with the same message and never
        // reaches the server.
        try {
            connection.call("GetServerDate");
            QFAIL("a closed connection was used");
        } catch (const RemoteError& e) {
            QCOMPARE(e.message(), first);
            QVERIFY(e.connectionLost());
        }
        // QTRY_COMPARE polls because the server thread records requests asynchronously. Two means
        // hello plus the first call: the second call never went out, and no bye was sent after the
        // timeout.
        QTRY_COMPARE(server.requests().size(), 2);
    }

    // The server goes away in several ways; each gives a clear message and a closed connection.
    void serverFailures_data() {
        // failure selects a branch of the switch in serverFailures. The message columns below hold
        // %1, which is filled with host:port in the test.
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("message"); // %1 stands for host:port

        QTest::newRow("closes before answering") << 0 << QStringLiteral("与服务器的连接已断开 (%1)");
        QTest::newRow("closes mid-answer") << 1 << QStringLiteral("与服务器的连接已断开 (%1)");
        QTest::newRow("closes inside the length prefix") << 2 << QStringLiteral("与服务器的连接已断开 (%1)");
        // Decode failures end with a colon, because the client appends the decoder's detail after
        // it, so only the prefix is compared.
        QTest::newRow("announces an oversized frame")
            << 3 << QStringLiteral("服务器的应答无法识别，连接已断开 (%1)：");
        QTest::newRow("sends invalid CBOR") << 4 << QStringLiteral("服务器的应答无法识别，连接已断开 (%1)：");
        QTest::newRow("answers with the wrong shape")
            << 5 << QStringLiteral("服务器的应答无法识别，连接已断开 (%1)：");
    }

    // Each failure happens in answer to a call, after hello has succeeded. The client must report
    // lost connection, close itself, and refuse later requests.
    void serverFailures() {
        QFETCH(int, failure);
        QFETCH(QString, message);
        FakeServer server([failure](QTcpSocket& socket, const Request& request) {
            if (!std::holds_alternative<CallRequest>(request))
                return politeScript(socket, request);
            // A complete framed value answer whose text is long enough that half of it still cuts
            // inside the payload.
            const QByteArray answer =
                makeFrame(encodeValueAnswer(QStringLiteral("a long enough answer text")));
            switch (failure) {
            // Closes without sending any answer.
            case 0:
                return Next::Close;
            case 1:
                // Sends the first half of the frame, then closes.
                sendRaw(socket, answer.left(answer.size() / 2));
                return Next::Close;
            case 2:
                // Sends only two bytes, which the row places inside the length prefix, then
                // closes.
                sendRaw(socket, answer.left(2));
                return Next::Close;
            case 3:
                // Sends only a length prefix, announcing the oversized frame that the row names.
                // It is measured against the limit set with setMaxFrameSize below. The connection
                // stays open, so the client must refuse from the prefix alone rather than wait for
                // the payload.
                sendRaw(socket, QByteArray::fromHex("7fffffff"));
                return Next::Continue;
            case 4:
                // A correctly framed payload that the row calls invalid CBOR.
                sendFrame(socket, QByteArray("\xff\xff", 2));
                return Next::Continue;
            default:
                // A correctly framed, valid CBOR payload that is not the shape of a value answer.
                sendFrame(socket, QByteArray::fromHex("a0"));
                return Next::Continue;
            }
        });
        RemoteConnection connection;
        // 1 << 20 is 1048576 bytes, the frame limit for this test.
        connection.setMaxFrameSize(1 << 20);
        connectTo(connection, server);
        try {
            connection.call("GetServerDate");
            QFAIL("the failure was not noticed");
        } catch (const RemoteError& e) {
            QVERIFY(e.connectionLost());
            // %1 becomes host:port. startsWith is used because the decode-failure rows carry
            // detail after the colon.
            QVERIFY2(e.message().startsWith(message.arg(where(server))), qPrintable(e.message()));
        }
        QVERIFY(!connection.isOpen());
        QVERIFY_THROWS_EXCEPTION(RemoteError, connection.call("GetServerDate"));
    }

    // Read-ahead: the server sends up to n packets back to back, fewer after the last one; an
    // error answer ends the series.
    void readAhead_data() {
        // Each row states how many packets are requested, how many the server still holds, where
        // an error is injected, and the expected merged row count and last flag.
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("available"); // packets the server still has
        QTest::addColumn<int>("errorAt");   // packet answered with an error, -1 for none
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("last");

        QTest::newRow("one packet") << 1 << 5 << -1 << 2 << false;
        QTest::newRow("three of five") << 3 << 5 << -1 << 6 << false;
        // Traced: the server loop stops at i < 2, so it sends two packets of two rows each, and
        // the second is flagged last, giving 4 rows and last true.
        QTest::newRow("three asked, two left") << 3 << 2 << -1 << 4 << true;
        // Traced: packet 0 goes out with rows 0 and 1, then packet 1 is an error and the loop
        // breaks. The client raises "packet failed", and the rows and last columns go unused.
        QTest::newRow("error in the second") << 3 << 5 << 1 << 0 << false;
    }

    void readAhead() {
        QFETCH(int, requested);
        QFETCH(int, available);
        QFETCH(int, errorAt);
        QFETCH(int, rows);
        QFETCH(bool, last);
        // The script captures the row's values by copy, since it runs on the server thread.
        FakeServer server([=](QTcpSocket& socket, const Request& request) {
            const auto* fetch = std::get_if<FetchRequest>(&request);
            if (!fetch)
                return politeScript(socket, request);
            // The server sends the smaller of the requested and available counts, as separate
            // frames back to back.
            for (int i = 0; i < fetch->packets && i < available; ++i) {
                if (i == errorAt) {
                    sendFrame(socket, encodeErrorAnswer("packet failed"));
                    break;
                }
                // last is set only on the server's final packet, so "three of five" ends with last
                // false even though the client asked for no more.
                const bool isLast = i == available - 1;
                sendFrame(socket,
                          encodeFetchAnswer(FetchAnswer{{{qint64(2 * i)}, {qint64(2 * i + 1)}}, isLast}));
            }
            return Next::Continue;
        });
        RemoteConnection connection;
        connectTo(connection, server);
        try {
            const FetchAnswer answer = connection.fetch("pTmpl", requested);
            QVERIFY(errorAt < 0);
            QCOMPARE(answer.rows.size(), rows);
            for (int i = 0; i < answer.rows.size(); ++i)
                QCOMPARE(answer.rows[i], Row{qint64(i)});
            QCOMPARE(answer.last, last);
        } catch (const RemoteError& e) {
            QVERIFY2(errorAt >= 0, qPrintable(e.message()));
            QCOMPARE(e.message(), QStringLiteral("packet failed"));
        }
        // The stream is still in step: the next request gets its own answer.
        QCOMPARE(connection.call("after"), QVariant(QStringLiteral("after")));
        // requests()[1] follows hello and carries the requested packet count unchanged.
        QVERIFY(server.requests()[1] == Request(FetchRequest{"pTmpl", requested}));
    }

    void connectRefused() {
        // Listening on port 0 and then closing yields a port that had been free and now has no
        // listener.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close(); // nothing listens there now
        RemoteConnection connection;
        try {
            connection.connectTo("127.0.0.1", port, kMainObjectName, kMainObjectGuid, 3000);
            QFAIL("connected to a closed port");
        } catch (const RemoteError& e) {
            QVERIFY(e.connectionLost());
            // The fixed prefix names host and port; the socket's own error text follows the colon.
            QVERIFY2(e.message().startsWith(QStringLiteral("无法连接到服务器 (127.0.0.1:%1)：").arg(port)),
                     qPrintable(e.message()));
        }
        QVERIFY(!connection.isOpen());
    }

    void requestsBeforeConnect() {
        RemoteConnection connection;
        try {
            // No connection was ever made, so the request fails before any socket is used, with
            // connectionLost set.
            connection.call("GetServerDate");
            QFAIL("a request went out without a connection");
        } catch (const RemoteError& e) {
            QCOMPARE(e.message(), QStringLiteral("尚未连接到服务器"));
            QVERIFY(e.connectionLost());
        }
        connection.disconnect(); // harmless when not connected
    }

    // A request the client cannot encode, or one above the frame limit, is refused before
    // anything is sent; the connection stays usable.
    void unsendableRequests() {
        FakeServer server(politeScript);
        RemoteConnection connection;
        connectTo(connection, server);
        // The limit is set after connecting, so hello is not affected by it.
        connection.setMaxFrameSize(1000);
        // A QTime argument cannot be encoded, so the call is refused locally.
        QVERIFY_THROWS_EXCEPTION(RemoteError, connection.call("x", {QVariant(QTime(1, 0))}));
        try {
            // The encoded request is larger than the 1000-byte limit. The error leaves the
            // connection open and quotes the limit.
            connection.call("x", {QString(2000, u'a')});
            QFAIL("an oversized request was sent");
        } catch (const RemoteError& e) {
            QVERIFY(!e.connectionLost());
            QVERIFY2(e.message().contains("1000"), qPrintable(e.message()));
        }
        QVERIFY(connection.isOpen());
        QCOMPARE(connection.call("ok"), QVariant(QStringLiteral("ok")));
        // Only hello and "ok" reached the server: both refused calls were stopped before sending.
        QCOMPARE(server.requests().size(), 2);
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestRemoteConnection)
#include "tst_remoteconnection.moc"
