// nvctl run as a program, the way an administrator runs it: data folder, account sets, SQL with
// table and CSV output, demo data, exit codes and messages.

#include "engine/Engine.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace nv;

namespace {

struct Result {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    QString outText() const { return QString::fromUtf8(out); }
    QString errText() const { return QString::fromUtf8(err); }
};

QString nvctlProgram() {
    const QString binDir = qEnvironmentVariable("NV_BIN_DIR");
    return QDir(binDir.isEmpty() ? QCoreApplication::applicationDirPath() : binDir)
        .filePath(QStringLiteral("nvctl"));
}

/// Runs nvctl with the arguments; the database password variable is removed unless `password` is given.
Result nvctl(const QStringList& arguments, const QString& password = QString(),
             const QString& workingDirectory = QString()) {
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("NV_DB_PASSWORD"));
    if (!password.isNull())
        environment.insert(QStringLiteral("NV_DB_PASSWORD"), password);
    process.setProcessEnvironment(environment);
    process.start(nvctlProgram(), arguments);
    Result result;
    if (!process.waitForStarted(10000)) {
        result.err = "nvctl did not start: " + process.errorString().toUtf8();
        return result;
    }
    process.waitForFinished(240000);
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

/// Reads RFC 4180 CSV (as nvctl writes it) into rows of fields.
QVector<QStringList> parseCsv(const QByteArray& bytes) {
    const QString text = QString::fromUtf8(bytes);
    QVector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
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
    return rows;
}

} // namespace

class TestNvctl : public QObject {
    Q_OBJECT

private slots:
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

private:
    /// A fresh data folder made by nvctl init, inside `dir`.
    QString makeDataFolder(const QTemporaryDir& dir);
    /// The rows of a query as CSV fields, the header row first; fails the test when nvctl fails.
    QVector<QStringList> query(const QString& data, const QString& account, const QString& sql);
    qint64 count(const QString& data, const QString& account, const QString& sql);
};

QString TestNvctl::makeDataFolder(const QTemporaryDir& dir) {
    const QString data = dir.filePath(QStringLiteral("data"));
    const Result result = nvctl({"init", "--data", data});
    if (result.exitCode != 0)
        qWarning("nvctl init failed: %s", result.err.constData());
    return data;
}

QVector<QStringList> TestNvctl::query(const QString& data, const QString& account, const QString& sql) {
    const Result result = nvctl({"sql", "--data", data, "--account", account, "--format", "csv", sql});
    if (result.exitCode != 0)
        qWarning("nvctl sql failed for %s: %s", qPrintable(sql), result.err.constData());
    return parseCsv(result.out);
}

qint64 TestNvctl::count(const QString& data, const QString& account, const QString& sql) {
    const QVector<QStringList> rows = query(data, account, sql);
    if (rows.size() != 2 || rows.at(1).size() != 1)
        return -1;
    bool ok = false;
    const qint64 value = rows.at(1).first().toLongLong(&ok);
    return ok ? value : -1;
}

void TestNvctl::initCreatesDataFolderOnce() {
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("nested/data"));
    const Result first = nvctl({"init", "--data", data});
    QCOMPARE(first.exitCode, 0);
    QVERIFY(QFileInfo::exists(data + QStringLiteral("/NvSys.mdb")));
    QVERIFY(QFileInfo::exists(data + QStringLiteral("/NvData.mdb")));
    QCOMPARE(first.outText().count(QStringLiteral("Created")), 2);

    const QDateTime before = QFileInfo(data + QStringLiteral("/NvData.mdb")).lastModified();
    const Result second = nvctl({"init", "--data", data});
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(second.outText().count(QStringLiteral("exists already")), 2);
    QVERIFY(!second.outText().contains(QStringLiteral("Created")));
    QCOMPARE(QFileInfo(data + QStringLiteral("/NvData.mdb")).lastModified(), before);
}

void TestNvctl::usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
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
    QTest::newRow("sql two statements")
        << QStringList{"sql", "--data", "d", "--system", "select", "1"} << "only one SQL is taken";
    QTest::newRow("demo bad count") << QStringList{"demo", "--data", "d", "--account", "A", "--items", "many"}
                                    << "'--items' takes a whole number";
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

    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.errText().contains(message), result.err.constData());
    QVERIFY2(result.errText().contains(QStringLiteral("Usage: nvctl")), result.err.constData());
    QVERIFY(result.out.isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("d"))));
}

void TestNvctl::helpTexts_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("mentions");
    QTest::newRow("tool") << QStringList{"--help"}
                          << QStringList{"init", "account list", "account create", "account delete",
                                         "sql",  "demo",         "NV_DB_PASSWORD"};
    QTest::newRow("family") << QStringList{"account", "--help"}
                            << QStringList{"account list", "account create", "account delete"};
    QTest::newRow("init") << QStringList{"init", "--help"} << QStringList{"Usage: nvctl init --data DIR"};
    QTest::newRow("account create")
        << QStringList{"account", "create", "--help"}
        << QStringList{"Usage: nvctl account create --data DIR --code CODE --name NAME [--company NAME]"};
    QTest::newRow("sql") << QStringList{"sql", "--help"}
                         << QStringList{"(--account CODE | --system)", "--format table|csv"};
    QTest::newRow("demo") << QStringList{"demo", "--help"} << QStringList{"--items N", "[--seed S]"};
    QTest::newRow("help wins over missing options")
        << QStringList{"demo", "--items", "x", "--help"} << QStringList{"Usage: nvctl demo"};
}

void TestNvctl::helpTexts() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, mentions);
    const Result result = nvctl(arguments);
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
    created = nvctl({"account", "create", "--data", data, "--code", "b2", "--name", "Second"});
    QCOMPARE(created.exitCode, 0);

    const Result listed = nvctl({"account", "list", "--data", data});
    QCOMPARE(listed.exitCode, 0);
    // Columns line up by display width: the Chinese name takes eight columns.
    QCOMPARE(listed.outText(), QStringLiteral("Code  Name      Company\n"
                                              "----  --------  ----------------\n"
                                              "A01   测试帐套  华信科技有限公司\n"
                                              "b2    Second\n"));

    const Result deleted = nvctl({"account", "delete", "--data", data, "--code", "A01"});
    QCOMPARE(deleted.exitCode, 0);
    QVERIFY(!QFileInfo::exists(data + QStringLiteral("/A01")));
    const Result after = nvctl({"account", "list", "--data", data});
    QVERIFY(!after.outText().contains(QStringLiteral("A01")));
    QVERIFY(after.outText().contains(QStringLiteral("b2")));

    const Result again = nvctl({"account", "delete", "--data", data, "--code", "A01"});
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.errText().contains(QStringLiteral("A01")), again.err.constData());
}

void TestNvctl::accountRefusals_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("reason");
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
    QTest::newRow("existing in other case") << "e1"
                                            << "已存在" << false;
}

void TestNvctl::accountRefusals() {
    QFETCH(QString, code);
    QFETCH(QString, reason);
    QFETCH(bool, invalid);
    QTemporaryDir dir;
    const QString data = makeDataFolder(dir);
    QCOMPARE(nvctl({"account", "create", "--data", data, "--code", "E1", "--name", "Existing"}).exitCode, 0);
    const QStringList entriesBefore = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot) +
                                      QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QByteArray listBefore = nvctl({"account", "list", "--data", data}).out;

    const Result result = nvctl({"account", "create", "--data", data, "--code", code, "--name", "Refused"});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errText().contains(reason), result.err.constData());
    QVERIFY(result.out.isEmpty());

    const QStringList entriesAfter = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot) +
                                     QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QCOMPARE(entriesAfter, entriesBefore);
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
        QCOMPARE(inserted.outText(), QStringLiteral("1 row(s) affected\n"));
    }
    const Result result = nvctl({"sql", "--data", data, "--account", "C1", "--format", "csv",
                                 "select ItemNO, ItemName, GG, BZ, DjDate, CompanyDate, Qty from zc_Item "
                                 "order by ItemNO"});
    QCOMPARE(result.exitCode, 0);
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
    QCOMPARE(updated.outText(), QStringLiteral("3 row(s) affected\n"));
    QCOMPARE(
        nvctl({"sql", "--data", data, "--account", "S1", "delete * from BM where ID > 200 and ZT = True"})
            .outText(),
        QStringLiteral("3 row(s) affected\n"));

    const Result accounts = nvctl({"sql", "--data", data, "--system", "--format", "csv",
                                   "select AccountNo, AccountName from Act_NVSys"});
    QCOMPARE(accounts.exitCode, 0);
    QCOMPARE(accounts.out, QByteArray("AccountNo,AccountName\r\nS1,System\r\n"));

    const Result missing = nvctl({"sql", "--data", data, "--account", "NOPE", "select 1"});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY2(missing.errText().contains(QStringLiteral("NOPE")), missing.err.constData());
    QVERIFY(!QFileInfo::exists(data + QStringLiteral("/NOPE")));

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
    QCOMPARE(nvctl({"init", "--data", data}, password).exitCode, 0);
    const Result created =
        nvctl({"account", "create", "--data", data, "--code", "P1", "--name", "Pw"}, password);
    QCOMPARE(created.exitCode, 0);

    const Result withDefault = nvctl({"account", "list", "--data", data});
    QCOMPARE(withDefault.exitCode, 1);
    QVERIFY(!withDefault.err.isEmpty());
    const Result withPassword = nvctl({"account", "list", "--data", data}, password);
    QCOMPARE(withPassword.exitCode, 0);
    QVERIFY(withPassword.outText().contains(QStringLiteral("P1")));
    for (const Result& result : {created, withDefault, withPassword})
        QVERIFY(!result.outText().contains(password) && !result.errText().contains(password));
}

void TestNvctl::demoIsReproducible() {
    QTemporaryDir first;
    QTemporaryDir second;
    QByteArray registers[3];
    const QTemporaryDir* dirs[3] = {&first, &second, &first};
    const QStringList seeds{"7", "7", "8"};
    for (int i = 0; i < 3; ++i) {
        const QString data = i < 2 ? makeDataFolder(*dirs[i]) : first.filePath(QStringLiteral("data"));
        const QString account = i < 2 ? QStringLiteral("DEMO") : QStringLiteral("OTHER");
        const Result demo =
            nvctl({"demo", "--data", data, "--account", account, "--items", "50", "--seed", seeds.at(i)});
        QCOMPARE(demo.exitCode, 0);
        QVERIFY2(demo.outText().contains(QStringLiteral("50 items, 1 open loans and 3 returns")),
                 demo.out.constData());
        QVERIFY2(demo.errText().contains(QStringLiteral("100%")), demo.err.constData());
        const Result csv = nvctl({"sql", "--data", data, "--account", account, "--format", "csv",
                                  "select * from zc_Item order by ItemNO"});
        QCOMPARE(csv.exitCode, 0);
        registers[i] = csv.out;
        QCOMPARE(parseCsv(csv.out).size(), 51);
    }
    QCOMPARE(registers[0], registers[1]);
    QVERIFY(registers[0] != registers[2]);

    // The demo account set was made by the command, and a second run refuses to add to its register.
    const QString data = first.filePath(QStringLiteral("data"));
    QVERIFY(nvctl({"account", "list", "--data", data}).outText().contains(QStringLiteral("演示帐套")));
    const Result again = nvctl({"demo", "--data", data, "--account", "DEMO", "--items", "5"});
    QCOMPARE(again.exitCode, 1);
    QVERIFY(!again.err.isEmpty());
    QCOMPARE(count(data, "DEMO", "select count(*) from zc_Item"), 50);
}

void TestNvctl::demoRowsAreConsistent() {
    QTemporaryDir dir;
    const QString data = makeDataFolder(dir);
    const Result demo = nvctl({"demo", "--data", data, "--account", "D1", "--items", "400", "--seed", "3"});
    QCOMPARE(demo.exitCode, 0);
    const QString a = QStringLiteral("D1");

    QCOMPARE(count(data, a, "select count(*) from zc_Item"), 400);
    QCOMPARE(count(data, a, "select count(*) from zc_jc"), 8);
    QCOMPARE(count(data, a, "select count(*) from zc_gh"), 20);

    // Categories: a tree of three levels, top level with an empty parent, unique names.
    QCOMPARE(count(data, a,
                   "select count(*) from Pub_ItemType where ParentCode is not null and ParentCode not in "
                   "(select ItemType from Pub_ItemType)"),
             0);
    QCOMPARE(count(data, a,
                   "select count(*) from ((Pub_ItemType a inner join Pub_ItemType b on b.ItemType = "
                   "a.ParentCode) inner join Pub_ItemType c on c.ItemType = b.ParentCode) inner join "
                   "Pub_ItemType d on d.ItemType = c.ParentCode"),
             0);
    QVERIFY(count(data, a,
                  "select count(*) from (Pub_ItemType a inner join Pub_ItemType b on b.ItemType = "
                  "a.ParentCode) inner join Pub_ItemType c on c.ItemType = b.ParentCode where c.ParentCode "
                  "is null") >= 20);
    QCOMPARE(query(data, a, "select TypeName from Pub_ItemType group by TypeName having count(*) > 1").size(),
             1);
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
    QCOMPARE(query(data, a, "select ID from BM group by ID having count(*) > 1").size(), 1);
    QCOMPARE(count(data, a,
                   "select count(*) from BM where ParentCode <> 0 and ParentCode not in "
                   "(select ID from BM where ParentCode = 0)"),
             0);
    QVERIFY(count(data, a, "select count(*) from BM where ParentCode <> 0") >= 10);
    QVERIFY(count(data, a, "select count(*) from YG") >= 30);
    QCOMPARE(count(data, a, "select count(*) from YG where BMID not in (select ID from BM)"), 0);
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
    QCOMPARE(items.size(), 401);
    const QRegularExpression number(QStringLiteral("^(WS|KJ|RS|KY|JJ|SX|SW)-(\\d{4})-\\d{6}$"));
    const QRegularExpression place(QStringLiteral("^[A-F]区-\\d\\d柜-[1-6]层$"));
    const QStringList grades{"公开", "内部", "秘密", "机密", "绝密"};
    QSet<QString> numbers;
    int withRemark = 0;
    for (qsizetype i = 1; i < items.size(); ++i) {
        const QStringList& item = items.at(i);
        const auto match = number.match(item.at(0));
        QVERIFY2(match.hasMatch(), qPrintable(item.at(0)));
        QCOMPARE(match.captured(2), item.at(3).left(4)); // the number carries the item's year
        numbers.insert(item.at(0));
        QVERIFY(!item.at(1).isEmpty() && item.at(1).size() <= 50);
        QVERIFY2(!item.at(1).contains(QLatin1Char('{')), qPrintable(item.at(1)));
        QVERIFY2(grades.contains(item.at(2)), qPrintable(item.at(2)));
        QVERIFY(item.at(3) >= QLatin1String("2000-01-01") && item.at(3) <= QLatin1String("2026-12-31"));
        QCOMPARE(item.at(3).size(), 10);
        QVERIFY2(place.match(item.at(4)).hasMatch(), qPrintable(item.at(4)));
        withRemark += item.at(5).isEmpty() ? 0 : 1;
    }
    QCOMPARE(numbers.size(), 400);
    QVERIFY(withRemark > 0 && withRemark < 400);
}

QTEST_GUILESS_MAIN(TestNvctl)
#include "tst_nvctl.moc"
