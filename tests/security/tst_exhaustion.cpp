// Connections that never log in cannot hold the server's memory or its connection slots: frames are
// small until login, the hello has a deadline, and idle time runs between whole requests, so a socket
// that trickles bytes is closed like a silent one. The limits are set small by options.

#include "ServerProcess.h"
#include "core/Error.h"
#include "wire/Protocol.h"
#include "wire/WireError.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace nv;
using namespace nv::test;

namespace {

constexpr int kHelloTimeoutMs = 1500;

/// Waits until the server closes the socket; returns the milliseconds it took, or -1.
qint64 closedAfter(QTcpSocket& socket, int waitMs, const std::function<void()>& meanwhile = {}) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < waitMs) {
        if (meanwhile)
            meanwhile();
        socket.waitForReadyRead(100);
        socket.readAll();
        if (socket.state() != QAbstractSocket::ConnectedState)
            return timer.elapsed();
    }
    return -1;
}

QByteArray frameHeader(quint32 length) {
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian(length, header.data());
    return header;
}

} // namespace

class TestExhaustion : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<ServerProcess> m_server;

    std::unique_ptr<QTcpSocket> rawSocket() {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QStringLiteral("127.0.0.1"), m_server->port());
        return socket->waitForConnected(5000) ? std::move(socket) : nullptr;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        const QString data = m_dir.filePath(QStringLiteral("data"));
        QProcess init;
        init.start(qEnvironmentVariable("NV_BIN_DIR") + QStringLiteral("/nvctl"), {"init", "--data", data});
        QVERIFY(init.waitForFinished(60000) && init.exitCode() == 0);
        init.start(qEnvironmentVariable("NV_BIN_DIR") + QStringLiteral("/nvctl"),
                   {"account", "create", "--data", data, "--code", "E1", "--name", "E"});
        QVERIFY(init.waitForFinished(60000) && init.exitCode() == 0);
        m_server = std::make_unique<ServerProcess>(
            data, QStringList{"--prelogin-frame-size", "1024", "--hello-timeout-ms",
                              QString::number(kHelloTimeoutMs), "--idle-timeout", "3"});
        QVERIFY2(m_server->waitUntilListening(), qPrintable(m_server->errors()));
    }

    void cleanupTestCase() { m_server.reset(); }

    // A frame larger than the pre-login limit is refused from its length alone: none of it is kept.
    void largeFrameBeforeLogin() {
        auto socket = rawSocket();
        QVERIFY(socket);
        socket->write(frameHeader(60 * 1024 * 1024));
        socket->write(QByteArray(4096, 'x'));
        QVERIFY(socket->waitForBytesWritten(2000));
        QVERIFY(closedAfter(*socket, 5000) >= 0);
    }

    void deadlines_data() {
        QTest::addColumn<bool>("trickle"); ///< one byte of a frame every 200 ms instead of nothing
        QTest::newRow("silent socket") << false;
        QTest::newRow("one byte at a time") << true;
    }

    // Neither silence nor a trickle keeps a connection that has not said hello beyond its deadline.
    void deadlines() {
        QFETCH(bool, trickle);
        auto socket = rawSocket();
        QVERIFY(socket);
        QElapsedTimer sent;
        sent.start();
        socket->write(frameHeader(900));
        const qint64 after = closedAfter(*socket, 15000, [&] {
            if (trickle && sent.elapsed() > 200 && socket->state() == QAbstractSocket::ConnectedState) {
                socket->write("x", 1);
                socket->flush();
                sent.restart();
            }
        });
        QVERIFY2(after >= 0, "the connection stayed open");
        qInfo("closed after %lld ms (hello deadline %d ms)", after, kHelloTimeoutMs);
    }

    // After login the full frame limit applies again.
    void largeFrameAfterLogin() {
        auto client = m_server->connect();
        QCOMPARE(client->call(QStringLiteral("ConnectAct"), {"", "E1", "", ""}).toInt(), 0);
        try {
            client->execute(
                {QStringLiteral("pTmp"), QStringLiteral("select 1 -- ") + QString(4000, 'x'), {}});
            QFAIL("a large request before login was taken");
        } catch (const wire::RemoteError&) {
        }
        client = m_server->connect();
        QCOMPARE(client->call(QStringLiteral("ConnectAct"), {"", "E1", "", ""}).toInt(), 0);
        client->call(QStringLiteral("Login"), {"SYS", ""});
        QCOMPARE(client->execute(
                     {QStringLiteral("pTmpf"),
                      QStringLiteral("update AppUser set uName = uName where 1 = 0 -- ") + QString(4000, 'x'),
                      {}}),
                 qint64(0));
    }
};

QTEST_GUILESS_MAIN(TestExhaustion)
#include "tst_exhaustion.moc"
