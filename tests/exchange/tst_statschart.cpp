// The statistics chart against a real server: the query text, the opening state, re-querying only on
// a change, the null group, pie percentages, an empty register and the saved chart image.
#include "ClientLogin.h"
#include "TestServer.h"
#include "client/data/Dm.h"
#include "client/exchange/stats/RptModalTuZC.h"
#include "client/exchange/stats/StatsQuery.h"
#include "widgets/DBGridEh.h"
#include "widgets/MessageBox.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace nv;
using namespace nv::test;

namespace {

// Empties zc_Item and inserts four items. A001 and A002 share 办公室, A003 is in 财务部, and A004 has a
// null type and department, so grouping by Depart gives three groups with counts 2, 1 and 1 that
// sum to 4.
void seed(Connection& c) {
    c.execute(QStringLiteral("delete from zc_Item"));
    c.execute(QStringLiteral(
        "insert into zc_Item (ItemNO, ItemName, ItemType, Depart) values "
        "('A001', '会议纪要', '文书档案', '办公室'), ('A002', '年度总结', '文书档案', '办公室'), "
        "('A003', '预算表', '会计档案', '财务部'), ('A004', '旧照片', null, null)"));
}

} // namespace

class TestStatsChart : public QObject {
    Q_OBJECT

private slots:
    // NV_CLIENT_HOME is pointed at the temporary directory before the server starts, and the
    // server is created once for all tests with seed as its setup.
    void initTestCase() {
        QVERIFY(m_home.isValid());
        qputenv("NV_CLIENT_HOME", m_home.path().toLocal8Bit());
        m_server = std::make_unique<TestServer>(TestServerSetup{.seed = seed});
        QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    }
    // The wait for no open sessions comes before reseeding, so every test starts from the same
    // four rows, including tests after emptyRegister, which deletes them. Each test then gets a
    // fresh TData connected as sys.
    void init() {
        QVERIFY(m_server->waitForNoSessions());
        seed(*m_server->openAccount());
        m_data = std::make_unique<TData>();
        connectAsSys(m_data->cn, m_server->port(), QStringLiteral("T1"));
    }
    void cleanup() { m_data.reset(); }

    // The label picks the grouped column and becomes its alias. The expected texts keep their
    // doubled spaces exactly, and a label the query builder does not know gives an empty string.
    void queryText_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::newRow("department")
            << "使用部门"
            << "select  Depart  as 使用部门,count(*) as 人数 from  zc_Item group by  Depart ";
        QTest::newRow("keeper")
            << "保管人员"
            << "select  BgEmpoyee  as 保管人员,count(*) as 人数 from  zc_Item group by  BgEmpoyee ";
        QTest::newRow("unknown") << "颜色"
                                 << "";
    }
    void queryText() {
        QFETCH(QString, label);
        QFETCH(QString, text);
        // The second argument is the caption given to the count(*) column.
        QCOMPARE(statsQueryText(label, QStringLiteral("人数")), text);
    }

    // open() asks for "barseries" on 使用部门, so the first view is the bar chart of the department
    // grouping on the first tab, reached with exactly one query.
    void openingState() {
        auto form = open();
        QCOMPARE(form->windowTitle(), QStringLiteral("人数分析"));
        QCOMPARE(form->chart()->title(), QStringLiteral("使用部门分析"));
        QCOMPARE(form->tabs()->currentIndex(), 0);
        auto* bars = qobject_cast<QBarSeries*>(form->series());
        QVERIFY(bars);
        QVERIFY(bars->isLabelsVisible());
        QCOMPARE(form->queryCount(), 1);
        // One table row per Depart value (the null one among them) and the sum under "合计".
        QCOMPARE(form->grid()->rowCount(), 3);
        QCOMPARE(form->grid()->footerText(0), QStringLiteral("合计"));
        QCOMPARE(form->grid()->footerText(1), QStringLiteral("4"));
        // The group texts are sorted before comparing because the test does not pin the row order
        // of group by. The null Depart shows as （空）.
        QStringList groups;
        for (int row = 0; row < 3; ++row)
            groups << form->grid()->cellText(row, 0);
        groups.sort();
        QCOMPARE(groups, (QStringList{"办公室", "财务部", "（空）"}));
        // The single bar set holds one value per group, the same three as the grid rows.
        QCOMPARE(bars->barSets().at(0)->count(), 3);
    }

    // Choosing chart kind 0 and dimension 0, which are already current, runs no query. Each real
    // change runs one more. Dimension 1 retitles the chart 资产分类分析, and kind 2 swaps in a line
    // series.
    void requeryOnlyOnChange() {
        auto form = open();
        form->chooseChartKind(0);
        form->chooseDimension(0);
        QCOMPARE(form->queryCount(), 1);
        form->chooseDimension(1);
        QCOMPARE(form->queryCount(), 2);
        QCOMPARE(form->chart()->title(), QStringLiteral("资产分类分析"));
        form->chooseChartKind(2);
        QCOMPARE(form->queryCount(), 3);
        QVERIFY(qobject_cast<QLineSeries*>(form->series()));
        QCOMPARE(form->chart()->series().size(), 1); // the one series of the latest query
    }

    // Each slice label is the group text, a space and its share with one decimal. Worked from the
    // seeded counts: 办公室 2 of 4 is 50.0%, while 财务部 and the null group each have 1 of 4, which is
    // 25.0%.
    void pieLabels() {
        auto form = open();
        form->chooseChartKind(1);
        auto* pie = qobject_cast<QPieSeries*>(form->series());
        QVERIFY(pie);
        QStringList labels;
        for (QPieSlice* slice : pie->slices()) {
            labels << slice->label();
            QVERIFY(slice->isLabelVisible());
        }
        labels.sort();
        QCOMPARE(labels, (QStringList{"办公室 50.0%", "财务部 25.0%", "（空） 25.0%"}));
    }

    // The rows are deleted through a separate server account after init has seeded them, so the
    // form opens on an empty register. It still builds one bar set, with zero values.
    void emptyRegister() {
        m_server->openAccount()->execute(QStringLiteral("delete from zc_Item"));
        auto form = open();
        QCOMPARE(form->grid()->rowCount(), 0);
        auto* bars = qobject_cast<QBarSeries*>(form->series());
        QVERIFY(bars);
        QCOMPARE(bars->barSets().at(0)->count(), 0);
        // The hook records every message and answers Ok, so export's refusal can be counted
        // without a dialog.
        QList<MessageRequest> shown;
        ScopedMessageHook hook([&](const MessageRequest& request) {
            shown.append(request);
            return MessageResult::Ok;
        });
        // With no rows, export shows exactly one message and nothing else.
        form->BtnExportClick();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).text, QStringLiteral("没有数据,不能导出！"));
    }

    // The PNG is expected at three times the pixel size of the chart tab's widget. Every seventh
    // pixel in both directions is sampled, and more than 50 non-white samples count as a drawn
    // chart. The same call with a .pdf path must write a file that begins with "%PDF-".
    void savedChart() {
        auto form = open();
        const QString png = m_home.filePath(QStringLiteral("chart.png"));
        QVERIFY(form->saveChart(png));
        QImage image(png);
        QVERIFY(!image.isNull());
        const QSize viewSize = form->tabs()->widget(0)->size();
        QCOMPARE(image.size(), viewSize * 3);
        // Not blank: some pixels differ from the white background.
        int coloured = 0;
        for (int y = 0; y < image.height(); y += 7) {
            for (int x = 0; x < image.width(); x += 7)
                coloured += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
        }
        QVERIFY(coloured > 50);
        QVERIFY(form->saveChart(m_home.filePath(QStringLiteral("chart.pdf"))));
        QFile pdf(m_home.filePath(QStringLiteral("chart.pdf")));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
    }

private:
    // The form works on the remote connection inside a 1000 by 700 rectangle. It gets the bar
    // series, the 使用部门 dimension and the 人数 measure before it is shown. The caller owns it, and
    // openingState expects one query at this point.
    std::unique_ptr<TFrmRptModal_Tu_ZC> open() {
        auto form = std::make_unique<TFrmRptModal_Tu_ZC>(m_data->cn.remote(), QRect(0, 0, 1000, 700));
        form->SetValues(QStringLiteral("barseries"), QStringLiteral("使用部门"), QStringLiteral("人数"));
        form->show();
        return form;
    }

    // The temporary directory serves as the client home and receives the saved chart files. It
    // lives for the whole test case.
    QTemporaryDir m_home;
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TData> m_data;
};

QTEST_MAIN(TestStatsChart)
#include "tst_statschart.moc"
