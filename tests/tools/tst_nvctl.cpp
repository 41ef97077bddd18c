// nvctl run as a program, the way an administrator runs it: data folder, account sets, SQL with
// table and CSV output (on the files, and through a running NvServer after login), password reset,
// demo data, exit codes and messages.

#include "engine/Engine.h"

#include <QDir>
#include <QEventLoop>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace nv;

namespace {

// Outcome of one nvctl run; exitCode stays -1 when the process did not start or did not exit
// normally.
struct Result {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    QString outText() const { return QString::fromUtf8(out); }
    QString errText() const { return QString::fromUtf8(err); }
};

// NV_BIN_DIR when it is set, otherwise the folder of this test binary; nvctl and NvServer are both
// looked for there.
QString binDir() {
    const QString dir = qEnvironmentVariable("NV_BIN_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir;
}

QString nvctlProgram() {
    return QDir(binDir()).filePath(QStringLiteral("nvctl"));
}

/// Environment variables for one run of nvctl; a null value leaves the variable unset.
using Variables = QHash<QString, QString>;

/// Runs nvctl with the arguments. The database password and the login and new-password variables are
/// removed from the environment; `password` sets the database password, `variables` the others.
/// Standard input is no terminal, as in a script.
Result nvctl(const QStringList& arguments, const QString& password = QString(),
             const QString& workingDirectory = QString(), const Variables& variables = {}) {
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    // The three password variables are removed from the inherited environment, so no value set
    // outside the test reaches nvctl; the test's own values are added back below.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"NV_DB_PASSWORD", "NV_PASSWORD", "NV_NEW_PASSWORD"})
        environment.remove(QLatin1String(name));
    // A null password leaves NV_DB_PASSWORD unset, while an empty but non-null one sets it to the
    // empty string.
    if (!password.isNull())
        environment.insert(QStringLiteral("NV_DB_PASSWORD"), password);
    // The same rule applies to each variable: remoteSql passes QStringLiteral("") to set
    // NV_PASSWORD empty and QString() to leave it out, which the no-terminal rows depend on.
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
        if (!it.value().isNull())
            environment.insert(it.key(), it.value());
    }
    process.setProcessEnvironment(environment);
    process.start(nvctlProgram(), arguments);
    Result result;
    // A start failure comes back with exitCode -1 and the reason in err, without waiting any
    // further.
    if (!process.waitForStarted(10000)) {
        result.err = "nvctl did not start: " + process.errorString().toUtf8();
        return result;
    }
    // Closing standard input gives nvctl end of file at once, so a run that would read a password
    // from it cannot block.
    process.closeWriteChannel();
    // Up to four minutes, to leave room for the demo and server runs; both channels are read in
    // full only after the process has ended.
    process.waitForFinished(240000);
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    // A crash or kill counts as -1 rather than as whatever exit code QProcess reports.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

/// NvServer on a loopback port of its choosing, its output in a file (a pipe nobody reads would fill
/// up with the statement log and stall the server).
class ServerProcess {
public:
    // Standard output goes to the file the caller names, and standard error to the same name with
    // .err appended.
    ServerProcess(const QString& dataDir, const QString& outputFile) : m_outputFile(outputFile) {
        m_process.setStandardOutputFile(outputFile);
        m_process.setStandardErrorFile(outputFile + QStringLiteral(".err"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removed so the server, like the nvctl runs that made the folder, uses no database
        // password.
        environment.remove(QStringLiteral("NV_DB_PASSWORD"));
        m_process.setProcessEnvironment(environment);
        // --port 0 lets the server pick a port, which it prints in its ready line;
        // --login-delay-ms 0 keeps refused logins from slowing the tests.
        m_process.start(
            QDir(binDir()).filePath(QStringLiteral("NvServer")),
            {"--headless", "--bind", "127.0.0.1", "--port", "0", "--data", dataDir, "--login-delay-ms", "0"});
    }
    // terminate() comes first so the server can shut down in order; kill() follows only after 10 s
    // without an exit.
    ~ServerProcess() {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    /// Waits for the ready line and takes the port from it: looks again whenever the output file
    /// changes, until the line is there, the server has ended, or 30 s have passed.
    bool waitUntilListening() {
        // The captured digits are the port. The whole file is matched on each pass, so a line
        // split across two writes is still found.
        static const QRegularExpression ready(
            QStringLiteral("NvServer listening on 127\\.0\\.0\\.1:(\\d+), "));
        QFileSystemWatcher watcher({m_outputFile}); // QProcess made the file when it started the server
        QEventLoop loop;
        // A file change, the end of the process, a process error or the 30 s timer each end one
        // round of the event loop, after which the file is read again.
        QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &loop, &QEventLoop::quit);
        QObject::connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&m_process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        timeout.start(30000);
        // The file is checked before the first exec(), which catches a ready line written before
        // the watcher was set up.
        while (timeout.isActive() && m_process.state() != QProcess::NotRunning) {
            const QRegularExpressionMatch match = ready.match(output());
            if (match.hasMatch()) {
                m_address = QStringLiteral("127.0.0.1:") + match.captured(1);
                return true;
            }
            loop.exec();
        }
        return false;
    }

    /// "127.0.0.1:PORT", for --server.
    QString address() const { return m_address; }
    /// What the server wrote so far: the ready line and the statement log.
    QString output() const {
        // Reads the whole file anew on each call; a file that cannot be opened yields an empty
        // string.
        QFile file(m_outputFile);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QProcess m_process;
    QString m_outputFile;
    QString m_address;
};

/// Reads RFC 4180 CSV (as nvctl writes it) into rows of fields.
QVector<QStringList> parseCsv(const QByteArray& bytes) {
    // A two-state scan. Inside quotes, a doubled quote adds one quote character and a single quote
    // closes the quoting. Outside quotes, a comma ends the field and CRLF ends the row.
    const QString text = QString::fromUtf8(bytes);
    QVector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // For example, "say ""hi""" reads as say "hi". The i + 1 check keeps a quote at the
            // very end of the text from reading past it.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row.append(std::exchange(field, QString()));
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            row.append(std::exchange(field, QString()));
            rows.append(std::exchange(row, QStringList()));
            ++i;
        } else {
            field += c;
        }
    }
    // Rows are appended only at a CRLF, so text after the final CRLF is not returned; nvctl's CSV
    // ends every row, the last one included, with CRLF.
    return rows;
}

} // namespace

// QtTest fixture that runs the nvctl and NvServer binaries as separate processes. Each *_data slot
// feeds the slot of the same name, which runs once per row.
class TestNvctl : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void initCreatesDataFolderOnce();
    void usageErrors_data();
    void usageErrors();
    void helpTexts_data();
    void helpTexts();
    void accountLifecycle();
    void accountRefusals_data();
    void accountRefusals();
    void sqlTable();
    void sqlCsvExactBytes();
    void sqlChangeCountAndSystemDatabase();
    void sqlErrorCarriesEngineMessage();
    void passwordFromEnvironment();
    void demoIsReproducible();
    void demoRowsAreConsistent();
    void remoteSqlPrintsAsLocal_data();
    void remoteSqlPrintsAsLocal();
    void remoteStatementChangesRows();
    void remoteLoginRefusals_data();
    void remoteLoginRefusals();
    void passwdThenLogin();
    void passwdRefusals_data();
    void passwdRefusals();

private:
    /// nvctl sql through the shared server as `user` of `account`, the login password in NV_PASSWORD
    /// (unset when null).
    Result remoteSql(const QString& account, const QString& sql, const QString& password,
                     const QStringList& extra = {}, const QString& user = QStringLiteral("SYS"));
    /// A fresh data folder made by nvctl init, inside `dir`.
    QString makeDataFolder(const QTemporaryDir& dir);
    /// The rows of a query as CSV fields, the header row first; fails the test when nvctl fails.
    QVector<QStringList> query(const QString& data, const QString& account, const QString& sql);
    // The single value of a query that yields one row with one column, or -1 for anything else.
    qint64 count(const QString& data, const QString& account, const QString& sql);

    /// One data folder served by one NvServer for the tests that go through a server; each of them uses
    /// account sets of its own. R1 holds demo data (several packets of rows) and rows with every kind
    /// of value: decimals, dates with and without a time, yes/no, texts with commas, quotes and line
    /// breaks, a memo and a blob.
    QTemporaryDir m_serverDir;
    // The data folder inside m_serverDir, created in initTestCase and shared by every test that
    // goes through the server.
    QString m_serverData;
    // Its output file lies in m_serverDir next to the data folder.
    std::unique_ptr<ServerProcess> m_server;
};

void TestNvctl::initTestCase() {
    // Stops the whole run early when the nvctl binary is not where binDir() points.
    QVERIFY(QFileInfo::exists(nvctlProgram()));
    m_serverData = makeDataFolder(m_serverDir);
    // 1200 items in R1 are more than one packet, which the "register in packets" rows of
    // remoteSqlPrintsAsLocal rely on.
    QCOMPARE(nvctl({"demo", "--data", m_serverData, "--account", "R1", "--items", "1200"}).exitCode, 0);
    // Among these, 12.345 is expected back as 12.35 and #2024-02-29 13:05# as 2024-02-29 13:05:00
    // in the "typed values" rows.
    const QStringList rows{
        "insert into CompanyInfo (fAccountID, fBeginDate, fCurrentDate, fEndDate, fTaxAddRate, fTaxRate, "
        "fIsAudit, fIsAutoAlarm, fCompanyName, fHomePage) values (7, #2024-05-06#, '2024-05-06 00:00:00', "
        "#2024-05-06 10:20:30#, 17, 12.345, True, False, '华信, \"总部\"', 'line 1\r\nline 2')",
        "insert into CompanyInfo (fAccountID, fBeginDate, fTaxRate) values (8, #2024-02-29 13:05#, -0.5)",
        "insert into AppSelect (DATASET, FIELDNAME, AUTOUPDATE, DATASELECT, DefaultRow) values "
        "('dsItem', 'ItemNO', True, 'select *\nfrom zc_Item, \"x\"', 3)",
        "insert into AppSelect (DATASET, FIELDNAME, DATASELECT) values ('dsNull', 'F', null)",
        "insert into YG_Pict (ID, YGID, Ext, pict) values (1, 1, 'png', X'00FF10')",
    };
    for (const QString& row : rows) {
        // Each row is written through nvctl directly on the files, before any server has them
        // open.
        const Result inserted = nvctl({"sql", "--data", m_serverData, "--account", "R1", row});
        QVERIFY2(inserted.exitCode == 0, inserted.err.constData());
    }
    // Started only after all writes, so the server sees the finished data.
    m_server =
        std::make_unique<ServerProcess>(m_serverData, m_serverDir.filePath(QStringLiteral("server.out")));
    // On failure, the server's output so far becomes the failure message.
    QVERIFY2(m_server->waitUntilListening(), qPrintable(m_server->output()));
}

Result TestNvctl::remoteSql(const QString& account, const QString& sql, const QString& password,
                            const QStringList& extra, const QString& user) {
    // Builds sql --server ADDRESS --account --user, then the extra options, then "--". The "--"
    // keeps a statement that begins with "--", such as a comment, from being read as an option. No
    // database password is passed; password becomes NV_PASSWORD.
    return nvctl(QStringList{"sql", "--server", m_server->address(), "--account", account, "--user", user} +
                     extra + QStringList{"--", sql},
                 QString(), QString(), {{QStringLiteral("NV_PASSWORD"), password}});
}

QString TestNvctl::makeDataFolder(const QTemporaryDir& dir) {
    const QString data = dir.filePath(QStringLiteral("data"));
    const Result result = nvctl({"init", "--data", data});
    // Only a warning is logged; the path is still returned, so the test's next nvctl step is where
    // a failed init shows.
    if (result.exitCode != 0)
        qWarning("nvctl init failed: %s", result.err.constData());
    return data;
}

QVector<QStringList> TestNvctl::query(const QString& data, const QString& account, const QString& sql) {
    // Always CSV, so that parseCsv can split the output into fields.
    const Result result = nvctl({"sql", "--data", data, "--account", account, "--format", "csv", sql});
    // On failure, the warning carries the statement and nvctl's stderr, and the rows are whatever
    // stdout held.
    if (result.exitCode != 0)
        qWarning("nvctl sql failed for %s: %s", qPrintable(sql), result.err.constData());
    return parseCsv(result.out);
}

qint64 TestNvctl::count(const QString& data, const QString& account, const QString& sql) {
    const QVector<QStringList> rows = query(data, account, sql);
    // Exactly the header plus one row with one field is expected. Anything else, or a field that
    // is not a number, gives -1, which matches none of the counts the tests compare against.
    if (rows.size() != 2 || rows.at(1).size() != 1)
        return -1;
    bool ok = false;
    const qint64 value = rows.at(1).first().toLongLong(&ok);
    return ok ? value : -1;
}

void TestNvctl::initCreatesDataFolderOnce() {
    QTemporaryDir dir;
    // A nested path checks that init also creates the missing parent folders.
    const QString data = dir.filePath(QStringLiteral("nested/data"));
    const Result first = nvctl({"init", "--data", data});
    QCOMPARE(first.exitCode, 0);
    QVERIFY(QFileInfo::exists(data + QStringLiteral("/NvSys.mdb")));
    QVERIFY(QFileInfo::exists(data + QStringLiteral("/NvData.mdb")));
    // One "Created" line for each of the two databases, NvSys.mdb and NvData.mdb.
    QCOMPARE(first.outText().count(QStringLiteral("Created")), 2);

    // The modification time taken here shows that the second init leaves the existing NvData.mdb
    // untouched.
    const QDateTime before = QFileInfo(data + QStringLiteral("/NvData.mdb")).lastModified();
    const Result second = nvctl({"init", "--data", data});
    QCOMPARE(second.exitCode, 0);
    // Both databases are reported as existing already, and nothing is created.
    QCOMPARE(second.outText().count(QStringLiteral("exists already")), 2);
    QVERIFY(!second.outText().contains(QStringLiteral("Created")));
    QCOMPARE(QFileInfo(data + QStringLiteral("/NvData.mdb")).lastModified(), before);
}

void TestNvctl::usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // Each row pairs the arguments with a piece of the message that must appear on stderr.
    QTest::newRow("no command") << QStringList{} << "no command given";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << "unknown command 'frobnicate'";
    QTest::newRow("family without command") << QStringList{"account"} << "'account' needs a command";
    QTest::newRow("unknown account command")
        << QStringList{"account", "rename", "--data", "d"} << "unknown command 'account rename'";
    QTest::newRow("missing data") << QStringList{"init"} << "missing option '--data'";
    QTest::newRow("missing name") << QStringList{"account", "create", "--data", "d", "--code", "A1"}
                                  << "missing option '--name'";
    QTest::newRow("option without value")
        << QStringList{"account", "delete", "--data", "d", "--code"} << "option '--code' needs a value";
    QTest::newRow("unknown option") << QStringList{"account", "list", "--data", "d", "--verbose"}
                                    << "unknown option '--verbose'";
    QTest::newRow("sql without statement")
        << QStringList{"sql", "--data", "d", "--account", "A1"} << "missing SQL";
    QTest::newRow("sql without database")
        << QStringList{"sql", "--data", "d", "select 1"} << "missing option '--account'";
    QTest::newRow("sql with both databases")
        << QStringList{"sql", "--data", "d", "--account", "A", "--system", "x"} << "not both";
    QTest::newRow("sql unknown format")
        << QStringList{"sql", "--data", "d", "--system", "--format", "xml", "x"} << "unknown format 'xml'";
    // "select" and "1" are two positional arguments, and only one statement is accepted.
    QTest::newRow("sql two statements")
        << QStringList{"sql", "--data", "d", "--system", "select", "1"} << "only one SQL is taken";
    QTest::newRow("sql with data and server")
        << QStringList{"sql", "--data", "d", "--server", "h:1", "--account", "A", "x"} << "not both";
    QTest::newRow("sql without data or server")
        << QStringList{"sql", "--account", "A", "x"} << "missing option '--data' (or '--server'";
    QTest::newRow("sql server without user")
        << QStringList{"sql", "--server", "h:1", "--account", "A", "x"} << "missing option '--user'";
    QTest::newRow("sql server with system")
        << QStringList{"sql", "--server", "h:1", "--system", "x"} << "'--system' works with '--data' only";
    // 70000 is above 65535, so the port is refused before any connection is tried.
    QTest::newRow("sql server bad port")
        << QStringList{"sql", "--server", "h:70000", "--account", "A", "--user", "U", "x"}
        << "a port from 1 to 65535";
    QTest::newRow("sql user without server")
        << QStringList{"sql", "--data", "d", "--account", "A", "--user", "U", "x"} << "goes with '--server'";
    QTest::newRow("passwd without account")
        << QStringList{"passwd", "--data", "d", "--user", "SYS"} << "missing option '--account'";
    QTest::newRow("demo bad count") << QStringList{"demo", "--data", "d", "--account", "A", "--items", "many"}
                                    << "'--items' takes a whole number";
    // A leading minus is refused just like letters.
    QTest::newRow("demo negative count")
        << QStringList{"demo", "--data", "d", "--account", "A", "--items", "-5"}
        << "'--items' takes a whole number";
    QTest::newRow("demo bad seed") << QStringList{"demo",    "--data", "d",      "--account", "A",
                                                  "--items", "5",      "--seed", "x"}
                                   << "'--seed' takes a whole number";
}

void TestNvctl::usageErrors() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const Result result = nvctl(arguments, QString(), dir.path()); // a relative "d" must not appear

    // Usage errors exit with 2, which keeps them apart from failures of the command itself, which
    // exit with 1 in the tests below.
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.errText().contains(message), result.err.constData());
    // Every usage error also prints the usage text to stderr, and nothing goes to stdout.
    QVERIFY2(result.errText().contains(QStringLiteral("Usage: nvctl")), result.err.constData());
    QVERIFY(result.out.isEmpty());
    // No row may create the relative folder d in the working directory, so each refusal comes
    // before any file is touched.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("d"))));
}

void TestNvctl::helpTexts_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("mentions");
    // The tool-wide help names every command and the database password variable.
    QTest::newRow("tool") << QStringList{"--help"}
                          << QStringList{"init", "account list", "account create", "account delete",
                                         "sql",  "passwd",       "demo",           "NV_DB_PASSWORD"};
    QTest::newRow("family") << QStringList{"account", "--help"}
                            << QStringList{"account list", "account create", "account delete"};
    QTest::newRow("init") << QStringList{"init", "--help"} << QStringList{"Usage: nvctl init --data DIR"};
    QTest::newRow("account create")
        << QStringList{"account", "create", "--help"}
        << QStringList{"Usage: nvctl account create --data DIR --code CODE --name NAME [--company NAME]"};
    QTest::newRow("sql") << QStringList{"sql", "--help"}
                         << QStringList{"(--account CODE | --system)",
                                        "--server HOST:PORT --account CODE --user CODE", "--format table|csv",
                                        "NV_PASSWORD"};
    QTest::newRow("passwd") << QStringList{"passwd", "--help"}
                            << QStringList{
                                   "Usage: nvctl passwd --data DIR --account CODE --user CODE [--empty]",
                                   "NV_NEW_PASSWORD", "SYS"};
    QTest::newRow("demo") << QStringList{"demo", "--help"} << QStringList{"--items N", "[--seed S]"};
    // --help takes precedence over the bad --items value and the missing --data and --account.
    QTest::newRow("help wins over missing options")
        << QStringList{"demo", "--items", "x", "--help"} << QStringList{"Usage: nvctl demo"};
}

void TestNvctl::helpTexts() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, mentions);
    const Result result = nvctl(arguments);
    // Help goes to stdout with exit code 0 and nothing on stderr.
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.err.isEmpty());
    for (const QString& mention : mentions)
        QVERIFY2(result.outText().contains(mention),
                 qPrintable(mention + QStringLiteral(" in:\n") + result.outText()));
}

void TestNvctl::accountLifecycle() {
    QTemporaryDir dir;
    const QString data = makeDataFolder(dir);

    Result created = nvctl({"account", "create", "--data", data, "--code", "A01", "--name", "测试帐套",
                            "--company", "华信科技有限公司"});
    QCOMPARE(created.exitCode, 0);
    QVERIFY2(created.outText().contains(QStringLiteral("Created account set A01")), created.out.constData());
    QVERIFY(QFileInfo::exists(data + QStringLiteral("/A01/NvData.mdb")));
    // A lower-case code is accepted and listed as given.
    created = nvctl({"account", "create", "--data", data, "--code", "b2", "--name", "Second"});
    QCOMPARE(created.exitCode, 0);

    const Result listed = nvctl({"account", "list", "--data", data});
    QCOMPARE(listed.exitCode, 0);
    // Columns line up by display width: the Chinese name takes eight columns.
    QCOMPARE(listed.outText(), QStringLiteral("Code  Name      Company\n"
                                              "----  --------  ----------------\n"
                                              "A01   测试帐套  华信科技有限公司\n"
                                              "b2    Second\n"));

    // Deleting removes the account set's folder as well as its entry in the list.
    const Result deleted = nvctl({"account", "delete", "--data", data, "--code", "A01"});
    QCOMPARE(deleted.exitCode, 0);
    QVERIFY(!QFileInfo::exists(data + QStringLiteral("/A01")));
    const Result after = nvctl({"account", "list", "--data", data});
    QVERIFY(!after.outText().contains(QStringLiteral("A01")));
    QVERIFY(after.outText().contains(QStringLiteral("b2")));

    // Deleting a set that is already gone fails with exit code 1, and the message names the code.
    const Result again = nvctl({"account", "delete", "--data", data, "--code", "A01"});
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.errText().contains(QStringLiteral("A01")), again.err.constData());
}

void TestNvctl::accountRefusals_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("reason");
    // invalid marks codes that are no plain folder name; those rows also try delete with the same
    // code.
    QTest::addColumn<bool>("invalid");
    QTest::newRow("slash") << "a/b"
                           << "无效" << true;
    QTest::newRow("parent folder") << ".."
                                   << "无效" << true;
    QTest::newRow("dot") << "."
                         << "无效" << true;
    QTest::newRow("blank inside") << "a b"
                                  << "无效" << true;
    QTest::newRow("chinese letters") << "帐套"
                                     << "无效" << true;
    QTest::newRow("existing") << "E1"
                              << "已存在" << false;
    // Codes are compared without regard to case, so e1 clashes with E1.
    QTest::newRow("existing in other case") << "e1"
                                            << "已存在" << false;
}

void TestNvctl::accountRefusals() {
    QFETCH(QString, code);
    QFETCH(QString, reason);
    QFETCH(bool, invalid);
    QTemporaryDir dir;
    const QString data = makeDataFolder(dir);
    // E1 exists in every row: it gives the "existing" rows a code to clash with and the delete
    // check files that must survive.
    QCOMPARE(nvctl({"account", "create", "--data", data, "--code", "E1", "--name", "Existing"}).exitCode, 0);
    // Listing both the temporary folder and the data folder catches any file or folder a refused
    // create leaves behind, for example a folder a made for the code a/b.
    const QStringList entriesBefore = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot) +
                                      QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QByteArray listBefore = nvctl({"account", "list", "--data", data}).out;

    const Result result = nvctl({"account", "create", "--data", data, "--code", code, "--name", "Refused"});
    // Refusals are command failures, with exit code 1, and stdout stays empty.
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errText().contains(reason), result.err.constData());
    QVERIFY(result.out.isEmpty());

    const QStringList entriesAfter = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot) +
                                     QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QCOMPARE(entriesAfter, entriesBefore);
    // The registered sets, as nvctl lists them, must be the same byte for byte.
    QCOMPARE(nvctl({"account", "list", "--data", data}).out, listBefore);

    if (invalid) {
        // Deleting through a code that is no plain folder name is refused just the same, touching nothing.
        const Result removal = nvctl({"account", "delete", "--data", data, "--code", code});
        QCOMPARE(removal.exitCode, 1);
        QVERIFY2(removal.errText().contains(reason), removal.err.constData());
        QVERIFY(QFileInfo::exists(data + QStringLiteral("/E1/NvData.mdb")));
        QVERIFY(QFileInfo::exists(data + QStringLiteral("/NvSys.mdb")));
    }
}

void TestNvctl::sqlTable() {
    QTemporaryDir dir;
    const QString data = makeDataFolder(dir);
    QCOMPARE(nvctl({"account", "create", "--data", data, "--code", "T1", "--name", "Table"}).exitCode, 0);
    QCOMPARE(nvctl({"sql", "--data", data, "--account", "T1",
                    "insert into BM (ID, MC, ParentCode) values (101, '档案室', 1)"})
                 .exitCode,
             0);
    const Result result = nvctl(
        {"sql", "--data", data, "--account", "T1", "select ID, MC, ParentCode, S1 from BM order by ID"});
    QCOMPARE(result.exitCode, 0);
    // Numbers are right-aligned and texts padded by display width, the null S1 is blank, and a
    // row-count line follows. Row 1 was already in the new account set; row 101 is the one just
    // inserted.
    QCOMPARE(result.outText(), QStringLiteral(" ID  MC            ParentCode  S1\n"
                                              "---  ------------  ----------  --\n"
                                              "  1  总经理办公室           0\n"
                                              "101  档案室                 1\n"
                                              "(2 row(s))\n"));
}

void TestNvctl::sqlCsvExactBytes() {
    QTemporaryDir dir;
    const QString data = makeDataFolder(dir);
    QCOMPARE(nvctl({"account", "create", "--data", data, "--code", "C1", "--name", "Csv"}).exitCode, 0);
    const QStringList inserts{
        "insert into zc_Item (ItemNO, ItemName, GG, BZ, DjDate, CompanyDate, Qty) values "
        "('WS-2019-000001', '关于预算调整的通知, 第1号', '内部', 'say \"hi\"', #2019-03-15#, "
        "#2019-03-15 10:20:30#, 3)",
        "insert into zc_Item (ItemNO, ItemName, GG, BZ, DjDate, Qty) values "
        "('WS-2019-000002', '会议纪要', null, '第一行\r\n第二行', #2020-01-02#, null)",
    };
    for (const QString& insert : inserts) {
        const Result inserted = nvctl({"sql", "--data", data, "--account", "C1", insert});
        QCOMPARE(inserted.exitCode, 0);
        // A write prints only the changed-row count, not a table.
        QCOMPARE(inserted.outText(), QStringLiteral("1 row(s) affected\n"));
    }
    const Result result = nvctl({"sql", "--data", data, "--account", "C1", "--format", "csv",
                                 "select ItemNO, ItemName, GG, BZ, DjDate, CompanyDate, Qty from zc_Item "
                                 "order by ItemNO"});
    QCOMPARE(result.exitCode, 0);
    // Fields holding a comma, a quote or CRLF are quoted with inner quotes doubled, and nulls are
    // empty. A date without a time prints as yyyy-MM-dd, and every row, the last one included,
    // ends with CRLF.
    const QByteArray expected =
        QStringLiteral("ItemNO,ItemName,GG,BZ,DjDate,CompanyDate,Qty\r\n"
                       "WS-2019-000001,\"关于预算调整的通知, 第1号\",内部,\"say \"\"hi\"\"\","
                       "2019-03-15,2019-03-15 10:20:30,3\r\n"
                       "WS-2019-000002,会议纪要,,\"第一行\r\n第二行\",2020-01-02,,\r\n")
            .toUtf8();
    QCOMPARE(result.out, expected);
}

void TestNvctl::sqlChangeCountAndSystemDatabase() {
    QTemporaryDir dir;
    const QString data = makeDataFolder(dir);
    QCOMPARE(nvctl({"account", "create", "--data", data, "--code", "S1", "--name", "System"}).exitCode, 0);
    for (const char* id : {"201", "202", "203"}) {
        const Result inserted =
            nvctl({"sql", "--data", data, "--account", "S1",
                   QStringLiteral("insert into BM (ID, MC, ZT) values (%1, 'D%1', False)").arg(id)});
        QCOMPARE(inserted.outText(), QStringLiteral("1 row(s) affected\n"));
    }
    const Result updated =
        nvctl({"sql", "--data", data, "--account", "S1", "update BM set ZT = True where ID > 200"});
    QCOMPARE(updated.exitCode, 0);
    // Rows 201 to 203 match ID > 200, giving 3; the account set's row with ID 1 does not match.
    QCOMPARE(updated.outText(), QStringLiteral("3 row(s) affected\n"));
    QCOMPARE(
        nvctl({"sql", "--data", data, "--account", "S1", "delete * from BM where ID > 200 and ZT = True"})
            .outText(),
        QStringLiteral("3 row(s) affected\n"));

    // --system queries the system database, where S1 is the only registered account set.
    const Result accounts = nvctl({"sql", "--data", data, "--system", "--format", "csv",
                                   "select AccountNo, AccountName from Act_NVSys"});
    QCOMPARE(accounts.exitCode, 0);
    QCOMPARE(accounts.out, QByteArray("AccountNo,AccountName\r\nS1,System\r\n"));

    // An unknown account set fails with exit code 1, names the code and creates no folder for it.
    const Result missing = nvctl({"sql", "--data", data, "--account", "NOPE", "select 1"});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY2(missing.errText().contains(QStringLiteral("NOPE")), missing.err.constData());
    QVERIFY(!QFileInfo::exists(data + QStringLiteral("/NOPE")));

    // A folder that was never initialised fails with a hint to run nvctl init.
    const Result noFolder = nvctl({"sql", "--data", dir.filePath("elsewhere"), "--system", "select 1"});
    QCOMPARE(noFolder.exitCode, 1);
    QVERIFY2(noFolder.errText().contains(QStringLiteral("nvctl init")), noFolder.err.constData());
}

void TestNvctl::sqlErrorCarriesEngineMessage() {
    QTemporaryDir dir;
    const QString data = makeDataFolder(dir);
    QCOMPARE(nvctl({"account", "create", "--data", data, "--code", "X1", "--name", "Errors"}).exitCode, 0);
    const QString sql = QStringLiteral("select * from NoSuchTable");
    QString engineMessage;
    try {
        // The engine's own message for the same statement, taken by opening the file directly with
        // default settings.
        auto connection = openDatabase(data + QStringLiteral("/X1/NvData.mdb"), EngineSettings{});
        auto statement = connection->prepare(sql);
        while (statement->step()) {
        }
    } catch (const EngineError& error) {
        engineMessage = error.message();
    }
    QVERIFY(!engineMessage.isEmpty());

    const Result result = nvctl({"sql", "--data", data, "--account", "X1", sql});
    QCOMPARE(result.exitCode, 1);
    QVERIFY(result.out.isEmpty());
    // nvctl prints exactly that message after the "nvctl: " prefix, followed by a newline and
    // nothing more.
    QCOMPARE(result.errText(), QStringLiteral("nvctl: %1\n").arg(engineMessage));

    const Result tooLong =
        nvctl({"sql", "--data", data, "--account", "X1",
               "insert into BM (ID, MC) values (9, '" + QString(60, QLatin1Char('x')) + "')"});
    QCOMPARE(tooLong.exitCode, 1);
    QVERIFY2(tooLong.errText().contains(QStringLiteral("MC")), tooLong.err.constData());
    QCOMPARE(count(data, "X1", "select count(*) from BM where ID = 9"), 0);
}

void TestNvctl::passwordFromEnvironment() {
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    const QString password = QStringLiteral("Geheim-7Q");
    // The folder and the account set are both made under this NV_DB_PASSWORD.
    QCOMPARE(nvctl({"init", "--data", data}, password).exitCode, 0);
    const Result created =
        nvctl({"account", "create", "--data", data, "--code", "P1", "--name", "Pw"}, password);
    QCOMPARE(created.exitCode, 0);

    // Without the variable, the files cannot be opened: exit code 1 with a message on stderr.
    const Result withDefault = nvctl({"account", "list", "--data", data});
    QCOMPARE(withDefault.exitCode, 1);
    QVERIFY(!withDefault.err.isEmpty());
    const Result withPassword = nvctl({"account", "list", "--data", data}, password);
    QCOMPARE(withPassword.exitCode, 0);
    QVERIFY(withPassword.outText().contains(QStringLiteral("P1")));
    // The password must not be echoed in any output of any of the three runs.
    for (const Result& result : {created, withDefault, withPassword})
        QVERIFY(!result.outText().contains(password) && !result.errText().contains(password));
}

void TestNvctl::demoIsReproducible() {
    QTemporaryDir first;
    QTemporaryDir second;
    QByteArray registers[3];
    // Runs 0 and 1 use fresh folders with seed 7 under DEMO. Run 2 reuses the first folder with
    // seed 8 under OTHER, so that folder ends up holding both sets.
    const QTemporaryDir* dirs[3] = {&first, &second, &first};
    const QStringList seeds{"7", "7", "8"};
    for (int i = 0; i < 3; ++i) {
        const QString data = i < 2 ? makeDataFolder(*dirs[i]) : first.filePath(QStringLiteral("data"));
        const QString account = i < 2 ? QStringLiteral("DEMO") : QStringLiteral("OTHER");
        const Result demo =
            nvctl({"demo", "--data", data, "--account", account, "--items", "50", "--seed", seeds.at(i)});
        QCOMPARE(demo.exitCode, 0);
        // The summary line for 50 items goes to stdout, and progress up to 100% goes to stderr.
        QVERIFY2(demo.outText().contains(QStringLiteral("50 items, 1 open loans and 3 returns")),
                 demo.out.constData());
        QVERIFY2(demo.errText().contains(QStringLiteral("100%")), demo.err.constData());
        const Result csv = nvctl({"sql", "--data", data, "--account", account, "--format", "csv",
                                  "select * from zc_Item order by ItemNO"});
        QCOMPARE(csv.exitCode, 0);
        registers[i] = csv.out;
        // 51 rows: the header and the 50 items.
        QCOMPARE(parseCsv(csv.out).size(), 51);
    }
    // The same seed gives the same bytes in two different folders, while another seed gives
    // different ones.
    QCOMPARE(registers[0], registers[1]);
    QVERIFY(registers[0] != registers[2]);

    // The demo account set was made by the command, and a second run refuses to add to its register.
    const QString data = first.filePath(QStringLiteral("data"));
    // Each is named after its code, so that the two read apart.
    const QString list = nvctl({"account", "list", "--data", data}).outText();
    QVERIFY2(list.contains(QStringLiteral("演示帐套 DEMO")), qPrintable(list));
    QVERIFY2(list.contains(QStringLiteral("演示帐套 OTHER")), qPrintable(list));
    // A second demo into DEMO fails and leaves its 50 items as they were.
    const Result again = nvctl({"demo", "--data", data, "--account", "DEMO", "--items", "5"});
    QCOMPARE(again.exitCode, 1);
    QVERIFY(!again.err.isEmpty());
    QCOMPARE(count(data, "DEMO", "select count(*) from zc_Item"), 50);

    // A name of one's own.
    const Result named =
        nvctl({"demo", "--data", data, "--account", "NAMED", "--items", "0", "--name", "培训用帐套"});
    // --items 0 still creates the account set, under the name given with --name.
    QCOMPARE(named.exitCode, 0);
    QVERIFY(named.outText().contains(QStringLiteral("Created account set NAMED (培训用帐套)")));
    QVERIFY(nvctl({"account", "list", "--data", data}).outText().contains(QStringLiteral("培训用帐套")));
}

void TestNvctl::demoRowsAreConsistent() {
    QTemporaryDir dir;
    const QString data = makeDataFolder(dir);
    const Result demo = nvctl({"demo", "--data", data, "--account", "D1", "--items", "400", "--seed", "3"});
    QCOMPARE(demo.exitCode, 0);
    const QString a = QStringLiteral("D1");

    // 400 items were asked for; the loan and return counts are the ones seed 3 gives.
    QCOMPARE(count(data, a, "select count(*) from zc_Item"), 400);
    QCOMPARE(count(data, a, "select count(*) from zc_jc"), 8);
    QCOMPARE(count(data, a, "select count(*) from zc_gh"), 20);

    // Categories: a tree of three levels, top level with an empty parent, unique names.
    QCOMPARE(count(data, a,
                   "select count(*) from Pub_ItemType where ParentCode is not null and ParentCode not in "
                   "(select ItemType from Pub_ItemType)"),
             0);
    // No chain of four levels exists through ParentCode, so the tree is at most three deep.
    QCOMPARE(count(data, a,
                   "select count(*) from ((Pub_ItemType a inner join Pub_ItemType b on b.ItemType = "
                   "a.ParentCode) inner join Pub_ItemType c on c.ItemType = b.ParentCode) inner join "
                   "Pub_ItemType d on d.ItemType = c.ParentCode"),
             0);
    // At least 20 categories sit at the third level below a top level that has no parent.
    QVERIFY(count(data, a,
                  "select count(*) from (Pub_ItemType a inner join Pub_ItemType b on b.ItemType = "
                  "a.ParentCode) inner join Pub_ItemType c on c.ItemType = b.ParentCode where c.ParentCode "
                  "is null") >= 20);
    // A result of size 1 holds only the CSV header, meaning no name occurs twice.
    QCOMPARE(query(data, a, "select TypeName from Pub_ItemType group by TypeName having count(*) > 1").size(),
             1);
    // Likewise, no ItemType code occurs twice.
    QCOMPARE(query(data, a, "select ItemType from Pub_ItemType group by ItemType having count(*) > 1").size(),
             1);
    // The template's two categories are kept and reused, not duplicated.
    QCOMPARE(count(data, a,
                   "select count(*) from Pub_ItemType where TypeName in ('文书档案', '会计档案') and "
                   "ParentCode is null"),
             2);

    // Every item names a leaf category of the third level.
    QCOMPARE(count(data, a,
                   "select count(*) from zc_Item where ItemType not in (select a.TypeName from "
                   "(Pub_ItemType a inner join Pub_ItemType b on b.ItemType = a.ParentCode) inner join "
                   "Pub_ItemType c on c.ItemType = b.ParentCode where c.ParentCode is null and a.ItemType "
                   "not in (select ParentCode from Pub_ItemType where ParentCode is not null))"),
             0);

    // Departments in two levels under the template's top-level one; employees in existing departments.
    QCOMPARE(count(data, a, "select count(*) from BM where ID = 1 and MC = '总经理办公室'"), 1);
    // Only the header again: no department ID occurs twice.
    QCOMPARE(query(data, a, "select ID from BM group by ID having count(*) > 1").size(), 1);
    // Every department with a nonzero ParentCode hangs directly under a top-level one, whose
    // ParentCode is 0.
    QCOMPARE(count(data, a,
                   "select count(*) from BM where ParentCode <> 0 and ParentCode not in "
                   "(select ID from BM where ParentCode = 0)"),
             0);
    QVERIFY(count(data, a, "select count(*) from BM where ParentCode <> 0") >= 10);
    QVERIFY(count(data, a, "select count(*) from YG") >= 30);
    // Each employee's BMID is an existing department ID.
    QCOMPARE(count(data, a, "select count(*) from YG where BMID not in (select ID from BM)"), 0);
    // Each item's Depart and BgEmpoyee values exist in BM and YG.
    QCOMPARE(count(data, a,
                   "select count(*) from zc_Item where Depart not in (select MC from BM) or "
                   "BgEmpoyee not in (select XM from YG)"),
             0);

    // Loans copy their item; returns come after their loans; an open loan's item is marked lent.
    QCOMPARE(count(data, a,
                   "select count(*) from zc_jc j inner join zc_Item i on i.ItemNO = j.bh where "
                   "j.mc = i.ItemName and j.xh = i.GG and j.xxpz = i.Config and j.jcbm = i.Depart and "
                   "i.Use = '借出'"),
             8);
    // No row of zc_jc may break these conditions.
    QCOMPARE(count(data, a,
                   "select count(*) from zc_jc where nhrq < jcrq or jcr is null or jyr is null or "
                   "pzr is null or jybm is null"),
             0);
    QCOMPARE(count(data, a,
                   "select count(*) from zc_gh g inner join zc_Item i on i.ItemNO = g.bh where "
                   "g.mc = i.ItemName and g.ghrq >= g.jcrq and g.jcrq >= i.DjDate and g.BillDate = g.ghrq "
                   "and g.zxr is not null"),
             20);

    // Column values: numbers, dates, grades and names as the register expects them.
    const QVector<QStringList> items =
        query(data, a, "select ItemNO, ItemName, GG, DjDate, Config, BZ from zc_Item order by ItemNO");
    // 401 rows: the header and the 400 items.
    QCOMPARE(items.size(), 401);
    const QRegularExpression number(QStringLiteral("^(WS|KJ|RS|KY|JJ|SX|SW)-(\\d{4})-\\d{6}$"));
    const QRegularExpression place(QStringLiteral("^[A-F]区-\\d\\d柜-[1-6]层$"));
    const QStringList grades{"公开", "内部", "秘密", "机密", "绝密"};
    QSet<QString> numbers;
    int withRemark = 0;
    // Starts at 1 to skip the header row.
    for (qsizetype i = 1; i < items.size(); ++i) {
        const QStringList& item = items.at(i);
        const auto match = number.match(item.at(0));
        QVERIFY2(match.hasMatch(), qPrintable(item.at(0)));
        QCOMPARE(match.captured(2), item.at(3).left(4)); // the number carries the item's year
        numbers.insert(item.at(0));
        // ItemName is non-empty, at most 50 characters, and holds no '{'.
        QVERIFY(!item.at(1).isEmpty() && item.at(1).size() <= 50);
        QVERIFY2(!item.at(1).contains(QLatin1Char('{')), qPrintable(item.at(1)));
        QVERIFY2(grades.contains(item.at(2)), qPrintable(item.at(2)));
        // Dates in yyyy-MM-dd form compare as strings in date order, and the length check of 10
        // rules out a time part.
        QVERIFY(item.at(3) >= QLatin1String("2000-01-01") && item.at(3) <= QLatin1String("2026-12-31"));
        QCOMPARE(item.at(3).size(), 10);
        QVERIFY2(place.match(item.at(4)).hasMatch(), qPrintable(item.at(4)));
        withRemark += item.at(5).isEmpty() ? 0 : 1;
    }
    // All 400 item numbers are distinct.
    QCOMPARE(numbers.size(), 400);
    // Some items carry a remark, but not all of them.
    QVERIFY(withRemark > 0 && withRemark < 400);
}

void TestNvctl::remoteSqlPrintsAsLocal_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("mentions"); ///< texts the output must hold, beyond matching
    const QStringList formats{"table", "csv"};
    for (const QString& format : formats) {
        // Row names end in the format; the test slot reads it back with currentDataTag(), so
        // "typed values csv" runs with csv.
        auto row = [&](const char* name) {
            // The row is returned as a pointer and dereferenced at each use to stream its values.
            return &QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(name), format)));
        };
        // 1200 rows: the first packet, then read-ahead fetches until the last.
        *row("register in packets") << "select * from zc_Item order by ItemNO" << QStringList{"WS-", "借出"};
        *row("typed values")
            << "select * from CompanyInfo order by fAccountID"
            << QStringList{
                   "12.35", "17", "-0.5", "True", "2024-05-06", "2024-05-06 10:20:30", "2024-02-29 13:05:00"};
        *row("memo fetched on request")
            << "select * from AppSelect order by DATASET" << QStringList{"dsItem", "from zc_Item"};
        *row("blob fetched on request") << "select * from YG_Pict" << QStringList{"0x00ff10"};
        *row("expressions") << "select count(*) as n, sum(Qty) as total, max(DjDate) as latest, "
                               "avg(Qty) as mean, 'a' + 'b' as ab from zc_Item"
                            << QStringList{"1200", "ab"};
        *row("empty result") << "select * from zc_jc where 1 = 0" << QStringList{"jcrq"};
        *row("comment first") << "/* departments */ select count(*) as n from BM" << QStringList{"n"};
    }
}

void TestNvctl::remoteSqlPrintsAsLocal() {
    QFETCH(QString, sql);
    QFETCH(QStringList, mentions);
    // The last space-separated word of the tag; for example, "register in packets table" gives
    // table.
    const QString format = QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char(' '), -1);
    // The same statement run on the files gives the reference output.
    const Result local = nvctl({"sql", "--data", m_serverData, "--account", "R1", "--format", format, sql});
    QVERIFY2(local.exitCode == 0, local.err.constData());
    // SYS with an empty NV_PASSWORD, the password a new account set starts with.
    const Result remote = remoteSql("R1", sql, QStringLiteral(""), {"--format", format});
    QVERIFY2(remote.exitCode == 0, remote.err.constData());
    // A remote run must succeed without printing anything to stderr.
    QVERIFY(remote.err.isEmpty());
    // The remote output must be identical text, not merely contain the mentions.
    QCOMPARE(remote.outText(), local.outText());
    for (const QString& mention : mentions)
        QVERIFY2(remote.outText().contains(mention), qPrintable(mention));
}

void TestNvctl::remoteStatementChangesRows() {
    // W1 is made on the files while the server is already running, and is then used through it.
    QCOMPARE(
        nvctl({"account", "create", "--data", m_serverData, "--code", "W1", "--name", "Writes"}).exitCode, 0);
    // Row 301 joins the account set's row 1. The update matches both (2 rows), then row 1 is
    // deleted, which leaves only 301 with parent 7.
    const QStringList statements{"insert into BM (ID, MC, ParentCode) values (301, '远程部门', 1)",
                                 "update BM set ParentCode = 7 where ID >= 1",
                                 "-- moved\ndelete * from BM where ID = 1"};
    const QStringList reports{"1 row(s) affected\n", "2 row(s) affected\n", "1 row(s) affected\n"};
    for (int i = 0; i < statements.size(); ++i) {
        const Result result = remoteSql("W1", statements.at(i), QStringLiteral(""));
        QVERIFY2(result.exitCode == 0, result.err.constData());
        QCOMPARE(result.outText(), reports.at(i));
    }
    // Read back on the files, which shows the server wrote the changes.
    QCOMPARE(query(m_serverData, "W1", "select ID, MC, ParentCode from BM"),
             (QVector<QStringList>{{"ID", "MC", "ParentCode"}, {"301", "远程部门", "7"}}));
    // The server's statement rule still holds: an UPDATE without SET is refused, not run.
    const Result refused = remoteSql("W1", "UPDATE BM", QStringLiteral(""));
    QCOMPARE(refused.exitCode, 1);
    // The refusal reaches nvctl as this server message, with exit code 1.
    QCOMPARE(refused.errText(), QStringLiteral("nvctl: Operation cancelled.\n"));
    // The server's output file logs the statement it did not run.
    QVERIFY(m_server->output().contains(QStringLiteral("Not Execute: UPDATE BM")));
}

void TestNvctl::remoteLoginRefusals_data() {
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password"); ///< NV_PASSWORD; null: unset
    QTest::addColumn<QString>("message");
    QTest::newRow("wrong password") << "R1"
                                    << "SYS"
                                    << "Falsch-3x"
                                    << "无效的密码, 请重新输入!";
    QTest::newRow("unknown user") << "R1"
                                  << "NOBODY"
                                  << ""
                                  << "无效的用户代码,请重新输入!";
    // A null password leaves NV_PASSWORD unset, and with standard input closed nvctl has no way to
    // ask.
    QTest::newRow("no password and no terminal")
        << "R1"
        << "SYS" << QString() << "no password: set NV_PASSWORD or run from a terminal";
    QTest::newRow("unknown account set") << "NOPE"
                                         << "SYS"
                                         << ""
                                         << "the account set was not found";
    // Only this row has its address replaced, in the test slot below.
    QTest::newRow("server not listening") << "R1"
                                          << "SYS"
                                          << ""
                                          << "无法连接到服务器";
}

void TestNvctl::remoteLoginRefusals() {
    QFETCH(QString, account);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QString server = m_server->address();
    if (QByteArray(QTest::currentDataTag()) == "server not listening") {
        QTcpServer closed; // a port that was free a moment ago and is closed again
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // The QTcpServer is destroyed at the end of this block, so by the time nvctl runs the port
        // refuses connections.
        server = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    }
    const Result result =
        nvctl({"sql", "--server", server, "--account", account, "--user", user, "select count(*) from BM"},
              QString(), QString(), {{QStringLiteral("NV_PASSWORD"), password}});
    // Every refusal exits with 1, prints nothing on stdout and starts its stderr with "nvctl: ".
    QCOMPARE(result.exitCode, 1);
    QVERIFY(result.out.isEmpty());
    QVERIFY2(result.errText().startsWith(QStringLiteral("nvctl: ")), result.err.constData());
    QVERIFY2(result.errText().contains(message), result.err.constData());
    // A password that was given must never appear in the message.
    if (!password.isEmpty())
        QVERIFY(!result.errText().contains(password));
}

void TestNvctl::passwdThenLogin() {
    const QString data = m_serverData;
    QCOMPARE(nvctl({"account", "create", "--data", data, "--code", "P1", "--name", "Passwords"}).exitCode, 0);
    const QString sql = QStringLiteral("select uCode from AppUser");
    // The server has the account set open while its password changes.
    QCOMPARE(remoteSql("P1", sql, QStringLiteral("")).exitCode, 0);

    const QString password = QStringLiteral("Neu-Geheim 9");
    // The user code is given in lower case; the confirmation names SYS as stored.
    const Result changed = nvctl({"passwd", "--data", data, "--account", "P1", "--user", "sys"}, QString(),
                                 QString(), {{QStringLiteral("NV_NEW_PASSWORD"), password}});
    // The change goes through the files while the server holds the same account set open.
    QVERIFY2(changed.exitCode == 0, changed.err.constData());
    QCOMPARE(changed.outText(), QStringLiteral("Password of SYS in P1 changed.\n"));

    // Logging in as sys with the new password works, and the query sees SYS as the only user.
    const Result withNew = remoteSql("P1", sql, password, {"--format", "csv"}, QStringLiteral("sys"));
    QVERIFY2(withNew.exitCode == 0, withNew.err.constData());
    QCOMPARE(withNew.out, QByteArray("uCode\r\nSYS\r\n"));
    // The old empty password is now refused with the server's message.
    const Result withOld = remoteSql("P1", sql, QStringLiteral(""));
    QCOMPARE(withOld.exitCode, 1);
    QVERIFY2(withOld.errText().contains(QStringLiteral("无效的密码, 请重新输入!")), withOld.err.constData());

    // Only a salted hash is stored, in the server-only table.
    const QVector<QStringList> stored =
        query(data, "P1", "select Hash from MSysNvSecret where uCode = 'SYS'");
    QCOMPARE(stored.size(), 2); // the header and the row
    // The stored value carries the pbkdf2-sha256$ prefix and does not hold the password text.
    QVERIFY(stored.at(1).first().startsWith(QLatin1String("pbkdf2-sha256$")) &&
            !stored.at(1).first().contains(password));

    // --empty gives SYS the empty password of a new account set again.
    const Result emptied = nvctl({"passwd", "--data", data, "--account", "P1", "--user", "SYS", "--empty"});
    // After --empty the empty password works again, and the password set before is refused.
    QCOMPARE(emptied.exitCode, 0);
    QCOMPARE(remoteSql("P1", sql, QStringLiteral("")).exitCode, 0);
    QCOMPARE(remoteSql("P1", sql, password).exitCode, 1);

    for (const Result& result : {changed, withNew, withOld, emptied})
        QVERIFY(!result.outText().contains(password) && !result.errText().contains(password));
    // The server's log does not show the password either.
    QVERIFY(!m_server->output().contains(password));
}

void TestNvctl::passwdRefusals_data() {
    QTest::addColumn<QStringList>("extra");   ///< after --data DIR --account
    QTest::addColumn<QString>("newPassword"); ///< NV_NEW_PASSWORD; null: unset
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown user") << QStringList{"Q1", "--user", "NOBODY"} << "Pw-12345" << 1
                                  << "There is no user 'NOBODY' in account set 'Q1'.";
    // The quotes stay part of a user code that does not exist, so no user matches and nothing
    // changes.
    QTest::newRow("quote in the user code")
        << QStringList{"Q1", "--user", "SYS' or '1'='1"} << "Pw-12345" << 1 << "There is no user";
    QTest::newRow("unknown account set")
        << QStringList{"NOPE", "--user", "SYS"} << "Pw-12345" << 1 << "There is no account set 'NOPE'.";
    // An empty NV_NEW_PASSWORD is refused unless --empty asks for it, and the message points to
    // that option.
    QTest::newRow("empty without --empty") << QStringList{"Q1", "--user", "SYS"} << "" << 1 << "--empty";
    QTest::newRow("no password and no terminal")
        << QStringList{"Q1", "--user", "SYS"} << QString() << 1
        << "no new password: set NV_NEW_PASSWORD or run from a terminal";
    // Contradicting options are a usage error (exit code 2), like the missing --user below.
    QTest::newRow("--empty and a password")
        << QStringList{"Q1", "--user", "SYS", "--empty"} << "Pw-12345" << 2 << "'--empty'";
    QTest::newRow("no user") << QStringList{"Q1"} << "Pw-12345" << 2 << "missing option '--user'";
}

void TestNvctl::passwdRefusals() {
    QFETCH(QStringList, extra);
    QFETCH(QString, newPassword);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString data = makeDataFolder(dir);
    QCOMPARE(nvctl({"account", "create", "--data", data, "--code", "Q1", "--name", "Refusals"}).exitCode, 0);
    // A known password is set first, so an unchanged Hash after the refused call shows that
    // nothing was written.
    QCOMPARE(nvctl({"passwd", "--data", data, "--account", "Q1", "--user", "SYS"}, QString(), QString(),
                   {{QStringLiteral("NV_NEW_PASSWORD"), QStringLiteral("Alt-Passwort")}})
                 .exitCode,
             0);
    // A snapshot of every stored hash, compared again once the refused call has run.
    const QVector<QStringList> before =
        query(data, "Q1", "select uCode, Hash from MSysNvSecret order by uCode");

    const Result result = nvctl(QStringList{"passwd", "--data", data, "--account"} + extra, QString(),
                                QString(), {{QStringLiteral("NV_NEW_PASSWORD"), newPassword}});
    // Exit codes differ by row: 1 for refusals of the command, 2 for usage errors.
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY(result.out.isEmpty());
    QVERIFY2(result.errText().contains(message), result.err.constData());
    // The new password must not be echoed in the refusal.
    if (!newPassword.isEmpty())
        QVERIFY(!result.errText().contains(newPassword));
    QCOMPARE(query(data, "Q1", "select uCode, Hash from MSysNvSecret order by uCode"), before);
}

QTEST_GUILESS_MAIN(TestNvctl)
#include "tst_nvctl.moc"
