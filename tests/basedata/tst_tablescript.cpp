// The SQL-script export: each kind of value as the script writes it, the shape of the script, and a
// script run back into the emptied table through the server restoring every row and column.

#include "ClientLogin.h"
#include "TestServer.h"
#include "client/admin/basedata/ComJbzlScript.h"
#include "client/data/Dm.h"

#include <QTest>

using namespace nv;
using namespace nv::test;

namespace {

// Row 1 holds a quote, a date, a date-time, a float, both booleans, empty text, nulls and a memo.
// Row 2 is mostly nulls. Together they give the round trip each kind of value. AppSelect gets one
// row for the shape test.
void seed(Connection& c) {
    c.execute(QStringLiteral("delete from yg"));
    c.execute(QStringLiteral(
        "insert into yg (ID, BH, XM, XB, BMID, CSRQ, BYRQ, JBGZ, LZ, YWYBZ, S1, BZ, GRJL, YGIMAGE) values "
        "(1, '001', 'it''s', '男', 1, #1990-05-17#, #2012-07-01 08:30:00#, 3500.5, True, False, '', Null, "
        "'line one', Null), "
        "(2, '002', '李四', '女', 2, Null, Null, Null, False, True, 'LS', '备注', Null, Null)"));
    c.execute(QStringLiteral("delete from AppSelect"));
    c.execute(QStringLiteral(
        "insert into AppSelect (DATASET, FIELDNAME, AUTOUPDATE, DATASELECT, DefaultRow) values "
        "('Yg', 'MZ', True, 'select MC from BM', 3)"));
}

/// Every row of a table as display texts, ordered by `order`.
QList<QStringList> snapshot(ClientDataSet& query, const QString& table, const QString& order) {
    query.close();
    query.setCommandText(QStringLiteral("select * from %1 order by %2").arg(table, order));
    query.open();
    QList<QStringList> rows;
    for (query.first(); !query.eof(); query.next()) {
        QStringList row;
        for (int i = 0; i < query.fieldCount(); ++i)
            row << query.field(i).fieldName() + QLatin1Char('=') +
                       (query.field(i).isNull() ? QStringLiteral("<null>") : query.field(i).displayText());
        rows << row;
    }
    query.close();
    return rows;
}

} // namespace

class TestTableScript : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        m_server = std::make_unique<TestServer>(TestServerSetup{.seed = seed});
        QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    }
    void init() {
        QVERIFY(m_server->waitForNoSessions());
        seed(*m_server->openAccount());
        m_data = std::make_unique<TData>();
        connectAsSys(m_data->cn, m_server->port(), QStringLiteral("T1"));
    }
    void cleanup() { m_data.reset(); }

    // Expected forms: text is trimmed and quoted with doubled quotes. A null is Null for any type.
    // Dates are quoted in ISO form. A memo keeps its CR LF. A blob becomes Null.
    void values_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("quote") << int(FieldType::Text) << QVariant(QStringLiteral("it's")) << "'it''s'";
        QTest::newRow("empty text") << int(FieldType::Text) << QVariant(QString()) << "''";
        QTest::newRow("blanks trimmed")
            << int(FieldType::Text) << QVariant(QStringLiteral(" a b\t")) << "'a b'";
        QTest::newRow("null text") << int(FieldType::Text) << QVariant() << "Null";
        QTest::newRow("null number") << int(FieldType::Integer) << QVariant() << "Null";
        QTest::newRow("number") << int(FieldType::Integer) << QVariant(42) << "42";
        QTest::newRow("float") << int(FieldType::Float) << QVariant(2.5) << "2.5";
        QTest::newRow("date") << int(FieldType::Date) << QVariant(QDate(2026, 3, 4)) << "'2026-03-04'";
        QTest::newRow("date and time")
            << int(FieldType::DateTime) << QVariant(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)))
            << "'2026-03-04 09:05:07'";
        QTest::newRow("memo with line break")
            << int(FieldType::Memo) << QVariant(QStringLiteral("a\r\nb's")) << "'a\r\nb''s'";
        QTest::newRow("blob") << int(FieldType::Blob) << QVariant(QByteArray("\x89PNG", 4)) << "Null";
    }
    void values() {
        QFETCH(int, type);
        QFETCH(QVariant, value);
        QFETCH(QString, written);
        ClientDataSet local(QStringLiteral("local"));
        FieldDef def;
        def.name = QStringLiteral("F");
        def.type = FieldType(type);
        // Only text fields get a size (20); the others use 0.
        def.size = type == int(FieldType::Text) ? 20 : 0;
        local.addFieldDef(def);
        local.createDataSet();
        local.append();
        local.fieldByName(QStringLiteral("F")).setValue(value);
        local.post();
        QCOMPARE(scriptValue(local.fieldByName(QStringLiteral("F"))), written);
    }

    void shape() {
        // Expected script: a delete line, then one insert per row with a column list and a
        // Values(...) list, ending with a space and two CR LF pairs. The boolean's expected text
        // is read from Tmp after the build, which relies on Tmp still holding the AppSelect row.
        const QString script = BuildTableScript(m_data->Tmp, QStringLiteral("AppSelect"));
        QCOMPARE(script,
                 QStringLiteral("delete from AppSelect\r\n"
                                "insert into AppSelect(DATASET,FIELDNAME,AUTOUPDATE,DATASELECT,DefaultRow) "
                                "Values('Yg','MZ',%1,'select MC from BM',3) \r\n\r\n")
                     .arg(m_data->Tmp.fieldByName(QStringLiteral("AUTOUPDATE")).displayText()));
    }

    void blobWrittenAsNull() {
        m_server->openAccount()->execute(QStringLiteral("delete from YG_Pict"));
        m_server->openAccount()->execute(
            QStringLiteral("insert into YG_Pict (ID, YGID, Ext, pict) values (1, 1, '.png', 'abc')"));
        const QString script = BuildTableScript(m_data->Tmp, QStringLiteral("YG_Pict"));
        // In a whole-table script, the blob column comes out as lower-case null in the values
        // list.
        QVERIFY2(script.contains(QStringLiteral("Values(1,1,'.png',null,")), qPrintable(script));
    }

    void emptyTableGivesEmptyScript() {
        m_server->openAccount()->execute(QStringLiteral("delete from YG_Pict"));
        // An empty table gives an empty string, not even the delete line.
        QCOMPARE(BuildTableScript(m_data->Tmp, QStringLiteral("YG_Pict")), QString());
    }

    void fileNameAlwaysGetsTxt_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "员工资料"
                               << "员工资料.txt";
        QTest::newRow("typed with .txt") << "list.txt"
                                         << "list.txt.txt";
    }
    void fileNameAlwaysGetsTxt() {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        // ".txt" is appended whatever the chosen name already ends with.
        QCOMPARE(scriptFileName(chosen), written);
    }

    void roundTrip_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("order");
        QTest::newRow("YG") << "YG"
                            << "ID";
        QTest::newRow("AppSelect with a memo") << "AppSelect"
                                               << "DATASET";
    }
    void roundTrip() {
        QFETCH(QString, table);
        QFETCH(QString, order);
        // Puts a CR LF pair inside the memo, so the round trip shows that line breaks survive
        // splitting the script into statements.
        if (table == QLatin1String("AppSelect"))
            m_server->openAccount()->execute(QStringLiteral(
                "update AppSelect set DATASELECT = 'select MC' & Chr(13) & Chr(10) & 'from BM'"));
        const QList<QStringList> before = snapshot(m_data->Tmp, table, order);
        QVERIFY(!before.isEmpty());
        const QString script = BuildTableScript(m_data->Tmp, table);
        m_data->Tmp.close();
        // The table is emptied through a separate connection before the script runs.
        m_server->openAccount()->execute(QStringLiteral("delete from ") + table);
        const QStringList statements = splitTableScript(script);
        // The script must yield one insert statement per row plus the leading delete.
        QCOMPARE(statements.size(), before.size() + 1);
        for (const QString& statement : statements) {
            m_data->Tmp.setCommandText(statement);
            m_data->Tmp.execute();
        }
        QCOMPARE(snapshot(m_data->Tmp, table, order), before);
    }

private:
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TData> m_data;
};

QTEST_MAIN(TestTableScript)
#include "tst_tablescript.moc"
