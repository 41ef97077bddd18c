// The Excel import against a real server: workbooks written by our own xls writer, imported in both
// modes; a refused row or a cancel leaves the table as it was.
#include "ClientLogin.h"
#include "TestServer.h"
#include "client/data/Dm.h"
#include "client/exchange/import/TranExcel.h"
#include "platform/widgets/GridContent.h"
#include "platform/widgets/GridXlsWriter.h"
#include "widgets/MessageBox.h"

#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace nv;
using namespace nv::test;

namespace {

// Two existing rows, OLD1 and A002 with Qty 1, are the state that any refused or cancelled import
// must leave behind. Qty is added to the map as a numeric ('F') column with OrderIndex 99, so it
// sorts after the template's columns. ImpNumbered gets a single mapped column, Code.
void seed(Connection& c) {
    c.execute(QStringLiteral("delete from zc_Item"));
    c.execute(QStringLiteral("insert into zc_Item (ItemNO, ItemName, Qty) values ('OLD1', '旧档案', 5), "
                             "('A002', '旧名称', 1)"));
    // A numeric column in the map, after the template's text columns.
    c.execute(QStringLiteral("delete from ExportCompTable where Code = 'Qty'"));
    c.execute(QStringLiteral("insert into ExportCompTable (Code, Name, DataType, Type, NVSystem, OrderIndex) "
                             "values ('Qty', '数量', 'F', 'zc_Item', 'zc', 99)"));
    // A table with an id column for the numbered import.
    c.execute(QStringLiteral("create table if not exists ImpNumbered (id integer, Code varchar(20))"));
    c.execute(QStringLiteral("delete from ImpNumbered"));
    c.execute(QStringLiteral("delete from ExportCompTable where Type = 'ImpNumbered'"));
    c.execute(QStringLiteral("insert into ExportCompTable (Code, Name, DataType, Type, NVSystem, OrderIndex) "
                             "values ('Code', '编号', 'S', 'ImpNumbered', 'zc', 1)"));
}

using Sheet = QList<QStringList>;

// The first sheet row becomes the column titles and the rest become data rows, written with the
// sheet name 档案. The sheet must hold at least the heading row. The result is false when the writer
// reports failure.
bool writeSheet(const QString& path, const Sheet& sheet) {
    GridTable table;
    for (const QString& title : sheet.first())
        table.columns.push_back({title});
    for (int row = 1; row < sheet.size(); ++row)
        table.rows.push_back(sheet.at(row));
    return writeGridXls(table, path, QStringLiteral("档案"), {}).ok();
}

} // namespace

class TestTranExcel : public QObject {
    Q_OBJECT

private slots:
    // Besides the client home, the working directory is moved into the temporary directory, so
    // files written relative to it stay out of the source tree.
    void initTestCase() {
        QVERIFY(m_home.isValid());
        qputenv("NV_CLIENT_HOME", m_home.path().toLocal8Bit());
        QDir::setCurrent(m_home.path());
        m_server = std::make_unique<TestServer>(TestServerSetup{.seed = seed});
        QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    }
    // m_shown is cleared here so that a test's message checks see only the messages from that
    // test.
    void init() {
        QVERIFY(m_server->waitForNoSessions());
        seed(*m_server->openAccount());
        m_data = std::make_unique<TData>();
        connectAsSys(m_data->cn, m_server->port(), QStringLiteral("T1"));
        m_shown.clear();
    }
    void cleanup() { m_data.reset(); }

    // Each mapping entry names the workbook heading for the map row at its index, and an empty
    // entry leaves that row unmapped. import() routes the 数量 entry to the last map row, which is
    // Qty. content is the expected zc_Item after the import, in tableContent's format.
    void import_data() {
        QTest::addColumn<Sheet>("sheet");
        QTest::addColumn<QStringList>("mapping"); // per map row: 档案编号, 档案名称, …, 数量 last
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("content"); // ItemNO:ItemName:Qty sorted by ItemNO, joined by "|"
        // The name with an apostrophe exercises quoting. A002's empty quantity must end up null.
        // The row with an empty 编号 ends reading, so A004 below it is never imported.
        const Sheet sheet{{"编号", "名称", "数量", "备注"},
                          {"A001", "O'Brien 的信", "3", "x"},
                          {"A002", "新名称", "", ""},
                          {"", "空编号之后不读", "1", ""},
                          {"A004", "不会导入", "1", ""}};
        // Replace drops OLD1 and the old A002 and keeps only A001 and A002 from the sheet. A002's
        // Qty is null, shown as empty.
        QTest::newRow("replace: quote, null number, stop at empty key")
            << sheet << QStringList{"编号", "名称", "", "", "", "", "", "数量"} << int(ImportMode::Replace)
            << true << "A001:O'Brien 的信:3|A002:新名称:";
        // 名称 is mapped to a heading the workbook lacks and Qty is left unmapped, so both keys
        // arrive with empty names and quantities.
        QTest::newRow("row not in the list and empty rows left out")
            << sheet << QStringList{"编号", "不存在的列"} << int(ImportMode::Replace) << true
            << "A001::|A002::";
        // A workbook with a heading row only, imported with Replace, leaves zc_Item empty and
        // still reports success.
        QTest::newRow("heading row only empties the table")
            << Sheet{{"编号", "名称"}} << QStringList{"编号", "名称"} << int(ImportMode::Replace) << true
            << "";
        // "一百" cannot go into the numeric Qty column. The import fails, and even A001, read before
        // it, is not kept: the table stays at the seeded OLD1 and A002.
        QTest::newRow("refused row keeps the table")
            << Sheet{{"编号", "名称", "数量"}, {"A001", "桌", "1"}, {"A002", "椅", "一百"}}
            << QStringList{"编号", "名称", "", "", "", "", "", "数量"} << int(ImportMode::Replace) << false
            << "A002:旧名称:1|OLD1:旧档案:5";
        // AddOrUpdate keys on ItemNO: A001 is added, A002 takes the sheet's name and a null Qty,
        // and OLD1, absent from the sheet, stays.
        QTest::newRow("add and update by ItemNO")
            << sheet << QStringList{"编号", "名称", "", "", "", "", "", "数量"}
            << int(ImportMode::AddOrUpdate) << true << "A001:O'Brien 的信:3|A002:新名称:|OLD1:旧档案:5";
    }
    void import() {
        QFETCH(Sheet, sheet);
        QFETCH(QStringList, mapping);
        QFETCH(int, mode);
        QFETCH(bool, ok);
        QFETCH(QString, content);
        const QString path = m_home.filePath(QStringLiteral("sheet.xls"));
        QVERIFY(writeSheet(path, sheet));
        // Every question is answered Yes, and every message is recorded. The last recorded message
        // is the import's final report.
        ScopedMessageHook hook([this](const MessageRequest& request) {
            m_shown.append(request);
            return MessageResult::Yes;
        });
        TFrmTranExcel form(*m_data, QStringLiteral("zc"), QStringLiteral("zc_Item"), false);
        // import() relies on this: the seeded Qty row is last in the map, so the 数量 entry can be
        // aimed at mapping().size() - 1.
        QCOMPARE(form.mapping().back().Code, QStringLiteral("Qty"));
        QVERIFY(form.openWorkbook(path));
        // An entry's index is its map row, except 数量. With the eight-entry list, rows 0 to 6 take
        // 编号, 名称 and five empties, and 数量 goes to the last row, whatever its index.
        for (int row = 0; row < mapping.size(); ++row)
            form.setMapping(mapping.at(row) == QLatin1String("数量") ? int(form.mapping().size()) - 1 : row,
                            mapping.at(row));
        form.setMode(ImportMode(mode));
        QCOMPARE(form.importData(), ok);
        QVERIFY(!m_shown.isEmpty());
        const QString last = m_shown.constLast().text;
        // Success starts with the fixed re-login text and names the log file with native
        // separators. Failure starts with 导入数据出错. In both cases the log file must exist
        // afterwards.
        if (ok) {
            QVERIFY2(last.startsWith(QStringLiteral("数据导入成功，请关闭软件，重新登陆系统！")),
                     qPrintable(last));
            QVERIFY(last.contains(QDir::toNativeSeparators(form.logPath())));
        } else {
            QVERIFY2(last.startsWith(QStringLiteral("导入数据出错")), qPrintable(last));
        }
        QCOMPARE(tableContent(), content);
        QVERIFY(QFile::exists(form.logPath()));
    }

    // With the numbering flag, rows get ids in sheet order starting at 1. The check joins id and
    // Code ordered by id, which must give "1B1,2B2".
    void withIdNumbering() {
        const QString path = m_home.filePath(QStringLiteral("ids.xls"));
        QVERIFY(writeSheet(path, {{"编号"}, {"B1"}, {"B2"}}));
        ScopedMessageHook hook([this](const MessageRequest& request) {
            m_shown.append(request);
            return MessageResult::Yes;
        });
        TFrmTranExcel form(*m_data, QStringLiteral("zc"), QStringLiteral("ImpNumbered"), true);
        QVERIFY(form.openWorkbook(path));
        form.setMapping(0, QStringLiteral("编号"));
        // On failure the last message shown is printed. value() yields an empty request when
        // nothing was shown.
        QVERIFY2(form.importData(), qPrintable(m_shown.value(m_shown.size() - 1).text));
        QCOMPARE(m_server->openAccount()
                     ->queryValue(QStringLiteral("select group_concat(id || Code, ',') from (select id, Code "
                                                 "from ImpNumbered order by id)"))
                     .toString(),
                 QStringLiteral("1B1,2B2"));
    }

    // Each case makes importData refuse before touching the table: no workbook opened, or map row
    // 0 (the key) left empty.
    void refusals_data() {
        QTest::addColumn<bool>("openBook");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("no workbook") << false << "编号"
                                     << "选择源Excel文件";
        QTest::newRow("key not mapped") << true << ""
                                        << "第一个字段是关键字段，不能为空！";
    }
    // A refusal shows exactly one message, the expected one, and leaves the seeded rows unchanged.
    void refusals() {
        QFETCH(bool, openBook);
        QFETCH(QString, key);
        QFETCH(QString, message);
        const QString path = m_home.filePath(QStringLiteral("r.xls"));
        QVERIFY(writeSheet(path, {{"编号"}, {"B1"}}));
        ScopedMessageHook hook([this](const MessageRequest& request) {
            m_shown.append(request);
            return MessageResult::Yes;
        });
        TFrmTranExcel form(*m_data, QStringLiteral("zc"), QStringLiteral("zc_Item"), false);
        if (openBook)
            QVERIFY(form.openWorkbook(path));
        form.setMapping(0, key);
        QVERIFY(!form.importData());
        QCOMPARE(m_shown.size(), 1);
        QCOMPARE(m_shown.at(0).text, message);
        QCOMPARE(tableContent(), QStringLiteral("A002:旧名称:1|OLD1:旧档案:5"));
    }

    // The 500 rows carry the read past several points where events are processed. The zero-time
    // timer can only fire at one of those points inside importData, because the test does not
    // return to the event loop before the call.
    void cancelLeavesTable() {
        const QString path = m_home.filePath(QStringLiteral("c.xls"));
        Sheet sheet{{"编号"}};
        for (int i = 0; i < 500; ++i)
            sheet.append({QStringLiteral("C%1").arg(i)});
        QVERIFY(writeSheet(path, sheet));
        // Questions are answered Yes here without recording them. Only the table content is
        // checked.
        ScopedMessageHook hook([](const MessageRequest&) { return MessageResult::Yes; });
        TFrmTranExcel form(*m_data, QStringLiteral("zc"), QStringLiteral("zc_Item"), false);
        QVERIFY(form.openWorkbook(path));
        form.setMapping(0, QStringLiteral("编号"));
        // The cancel arrives while the rows are read (the window processes events every 200 rows).
        QTimer::singleShot(0, &form, [&form] { form.cancelImport(); });
        QVERIFY(!form.importData());
        QCOMPARE(tableContent(), QStringLiteral("A002:旧名称:1|OLD1:旧档案:5"));
    }

    // Answering No to the opening question stops Execute after that single question, titled 询问.
    void launchQuestion() {
        QList<MessageRequest> shown;
        ScopedMessageHook hook([&](const MessageRequest& request) {
            shown.append(request);
            return MessageResult::No;
        });
        TFrmTranExcel::Execute(*m_data, QStringLiteral("zc"), QStringLiteral("zc_Item"), false);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).text, QStringLiteral("本次操作将清除以前的资料，继续吗？"));
        QCOMPARE(shown.at(0).title, QStringLiteral("询问"));
    }

private:
    // Reads zc_Item through a separate server account. Each row becomes ItemNO:ItemName:Qty, with
    // nulls as empty text, ordered by ItemNO and joined by "|". An empty table makes group_concat
    // return null, which converts to an empty string.
    QString tableContent() const {
        auto c = m_server->openAccount();
        const QVariant value =
            c->queryValue(QStringLiteral("select group_concat(ItemNO || ':' || coalesce(ItemName, '') || ':' "
                                         "|| coalesce(Qty, ''), '|') from "
                                         "(select ItemNO, ItemName, Qty from zc_Item order by ItemNO)"));
        return value.toString();
    }

    QTemporaryDir m_home;
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TData> m_data;
    // Messages shown during the current test. init clears it, and the hooks in import,
    // withIdNumbering and refusals append to it.
    QList<MessageRequest> m_shown;
};

QTEST_MAIN(TestTranExcel)
#include "tst_tranexcel.moc"
