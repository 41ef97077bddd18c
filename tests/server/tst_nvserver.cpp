// The NvServer program as an administrator runs it: options, the line it prints when it is ready, the
// statement log on standard output, a clean end on SIGTERM, one server per data folder, and clear
// failures when the port cannot be had.

#include "ServerProcess.h"
#include "wire/RemoteConnection.h"

#include <QDate>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <sys/types.h>

using namespace nv;
using namespace nv::test;

namespace {

QString today() {
    return QDate::currentDate().toString(Qt::ISODate);
}

} // namespace

class TestNvServer : public QObject {
    Q_OBJECT

private slots:
    // Fails the whole run at once and names the path when the server binary is missing, instead of
    // letting every later test wait out its timeout on a process that never starts.
    void initTestCase() { QVERIFY2(QFileInfo::exists(serverProgram()), qPrintable(serverProgram())); }

    // Each row gives the arguments, the exit code expected and a fragment that must appear in
    // either output stream: help and version end with 0, malformed option values with 2, and the
    // unknown option with 1.
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected"); ///< in standard output or standard error
        QTest::newRow("help") << QStringList{"--help"} << 0 << "--idle-timeout";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "NvServer 1.0";
        QTest::newRow("port not a number") << QStringList{"--headless", "--port", "abc"} << 2 << "--port";
        QTest::newRow("port out of range") << QStringList{"--headless", "--port", "70000"} << 2 << "--port";
        QTest::newRow("bind not an address")
            << QStringList{"--headless", "--bind", "nowhere"} << 2 << "--bind";
        QTest::newRow("unknown option") << QStringList{"--headless", "--colour"} << 1 << "colour";
    }

    // A --data folder inside a fresh temporary directory is appended to every row, so no row can
    // touch a shared folder; each row must make the server exit on its own within 20 seconds
    // rather than start listening.
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QProcess process;
        process.start(serverProgram(), arguments + QStringList{"--data", dir.filePath("data")});
        QVERIFY(process.waitForFinished(20000));
        // NormalExit rules out a crash; QTEST then compares the exit code with the row's exitCode
        // column.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QTEST(process.exitCode(), "exitCode");
        // Both streams are joined because a row's fragment may be printed to either one.
        const QString all =
            QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
        QVERIFY2(all.contains(expected), qPrintable(all));
    }

    void servesUntilSigterm() {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data"));
        // The password goes on the command line only so that the last check of this test can
        // require that it never shows up in anything the server writes.
        ServerProcess server(data, {QStringLiteral("--headless"), QStringLiteral("--db-password"),
                                    QStringLiteral("Wachtwoord-77")});
        QVERIFY2(server.waitUntilListening(), qPrintable(server.errors()));
        // The ready line must name the data folder in its cleaned form.
        QVERIFY(server.output().contains(QStringLiteral(", data ") + QDir::cleanPath(data)));
        // The data folder was made with the system database and the template.
        QVERIFY(QFileInfo::exists(data + QStringLiteral("/NvSys.mdb")));
        QVERIFY(QFileInfo::exists(data + QStringLiteral("/NvData.mdb")));

        auto client = server.connect();
        QCOMPARE(client->call(QStringLiteral("GetServerDate")).toString(), today());
        // An account A1 is created and connected and SYS logs in with an empty password, so the
        // execute below runs inside an account session.
        QCOMPARE(client->call(QStringLiteral("CreateAccount"), {"A1", "总部", ""}).toInt(), 0);
        QCOMPARE(client->call(QStringLiteral("ConnectAct"), {"", "A1", "", ""}).toInt(), 0);
        client->call(QStringLiteral("Login"), {"SYS", ""});
        const QString statement = QStringLiteral("update zc_item set BZ = '日志' where ItemNO = 'LOGGED'");
        client->execute({QStringLiteral("pTmp"), statement, {}});
        // Without a desktop session the statement log goes to standard output.
        QTRY_VERIFY(server.output().contains(statement));

        // The signal is sent with kill(); the zero exit code checked next shows that the server
        // handled SIGTERM and did not die from it.
        QCOMPARE(::kill(pid_t(server.process().processId()), SIGTERM), 0);
        QVERIFY(server.process().waitForFinished(15000));
        QCOMPARE(server.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(server.process().exitCode(), 0);
        // Once the server has ended, a call on the old connection must throw a RemoteError that
        // reports a lost connection; if the call returns normally, QFAIL fails the test.
        try {
            client->call(QStringLiteral("GetServerDate"));
            QFAIL("the connection outlived the server");
        } catch (const wire::RemoteError& e) {
            QVERIFY(e.connectionLost());
        }
        QVERIFY(!(server.output() + server.errors()).contains(QStringLiteral("Wachtwoord-77")));
    }

    // Both servers use one data folder: when the second is listening, the first must have exited
    // with code 0, and the second reports on standard error that it ended the older one.
    void secondServerEndsTheFirst() {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data"));
        ServerProcess first(data, {QStringLiteral("--headless")});
        QVERIFY2(first.waitUntilListening(), qPrintable(first.errors()));
        auto firstClient = first.connect();

        ServerProcess second(data, {QStringLiteral("--headless")});
        QVERIFY2(second.waitUntilListening(), qPrintable(second.errors()));
        QVERIFY(first.process().waitForFinished(15000));
        QCOMPARE(first.process().exitCode(), 0); // asked to end, it ended cleanly
        QVERIFY(second.errors().contains(QStringLiteral("ended the older server")));
        QCOMPARE(second.connect()->call(QStringLiteral("GetServerDate")).toString(), today());
        // The second server is still running after it has answered, so ending the first did not
        // take it down too.
        QVERIFY(second.process().state() == QProcess::Running);
    }

    // Servers on different data folders coexist: the first keeps answering and running after the
    // second has started.
    void serversOfOtherFoldersStay() {
        QTemporaryDir dir;
        ServerProcess first(dir.filePath(QStringLiteral("one")), {QStringLiteral("--headless")});
        QVERIFY2(first.waitUntilListening(), qPrintable(first.errors()));
        ServerProcess second(dir.filePath(QStringLiteral("two")), {QStringLiteral("--headless")});
        QVERIFY2(second.waitUntilListening(), qPrintable(second.errors()));
        QCOMPARE(first.connect()->call(QStringLiteral("GetServerDate")).toString(), today());
        QVERIFY(first.process().state() == QProcess::Running);
    }

    void portInUse() {
        QTcpServer occupant;
        // listen() with no port picks a free port on the loopback address; serverPort() reads the
        // port back so the server can be pointed at the occupied one.
        QVERIFY(occupant.listen(QHostAddress::LocalHost));
        QTemporaryDir dir;
        QProcess process;
        process.start(serverProgram(),
                      {"--headless", "--bind", "127.0.0.1", "--port", QString::number(occupant.serverPort()),
                       "--data", dir.filePath("data")});
        QVERIFY(process.waitForFinished(20000));
        // Only a nonzero exit is required here, and standard error must name both the option and
        // the port number.
        QVERIFY(process.exitCode() != 0);
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(errors.contains(QStringLiteral("--port")), qPrintable(errors));
        QVERIFY2(errors.contains(QString::number(occupant.serverPort())), qPrintable(errors));
    }

    void desktopSessionWithoutNotificationArea() {
        // A display is announced but the platform has no notification area: the server still serves,
        // says so, keeps its log in the window, and ends cleanly.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The announced display, together with the offscreen platform, puts the server in desktop
        // mode on a platform without a notification area.
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QTemporaryDir dir;
        // No arguments are passed, unlike the other tests, so without --headless the server runs
        // in desktop mode.
        ServerProcess server(dir.filePath(QStringLiteral("data")), {}, environment);
        QVERIFY2(server.waitUntilListening(), qPrintable(server.errors()));
        QVERIFY2(server.errors().contains(QStringLiteral("no notification area")),
                 qPrintable(server.errors()));
        auto client = server.connect();
        QCOMPARE(client->call(QStringLiteral("CreateAccount"), {"A1", "总部", ""}).toInt(), 0);
        QCOMPARE(client->call(QStringLiteral("ConnectAct"), {"", "A1", "", ""}).toInt(), 0);
        client->call(QStringLiteral("Login"), {"SYS", ""});
        // The statement sets BZ to itself, so whether or not a row matches, the register data
        // stays as it was.
        const QString statement = QStringLiteral("update zc_item set BZ = BZ where ItemNO = 'WINDOW'");
        client->execute({QStringLiteral("pTmp"), statement, {}});
        QCOMPARE(::kill(pid_t(server.process().processId()), SIGTERM), 0);
        QVERIFY(server.process().waitForFinished(15000));
        QCOMPARE(server.process().exitCode(), 0);
        // Everything the server ever wrote is in now: the ready line, but not the statement.
        const QString output = server.output();
        QVERIFY2(output.contains(QStringLiteral("NvServer listening on")), qPrintable(output));
        // The statement must be absent here because in this mode the statement log goes to the
        // window and not to standard output.
        QVERIFY2(!output.contains(statement), qPrintable(output));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestNvServer)
#include "tst_nvserver.moc"
