// The grid over a register opened from a real server in packets of 50 rows: it shows the rows
// received, asks for the next packet when the user scrolls to the end (without moving the current
// record), and follows the dataset when navigation fetches the rest.

#include "TestServer.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "widgets/DBGridEh.h"

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

using namespace nv;
using namespace nv::test;

class TestDBGridServer : public QObject {
    Q_OBJECT

private slots:
    void scrollingFetchesPackets() {
        TestServer server({.seed = [](Connection& db) {
            db.begin();
            for (int i = 1; i <= 180; ++i)
                db.execute(QStringLiteral("insert into zc_Item (ItemNO, ItemName) values ('N%1', '档案%2')")
                               .arg(i, 3, 10, QLatin1Char('0'))
                               .arg(i));
            db.commit();
        }});
        QVERIFY2(server.isValid(), qPrintable(server.error()));
        auto connection = server.loginAsSys(QStringLiteral("T1"));

        ClientDataSet items(QStringLiteral("ZC_Item"));
        items.setRemoteServer(connection.get());
        items.setProviderName(QStringLiteral("pZC_Item"));
        items.setPacketRecords(50);
        items.setCommandText(QStringLiteral("select * from zc_Item order by ItemNO"));
        items.open();
        DataSource source;
        source.setDataSet(&items);

        DBGridEh grid;
        grid.resize(400, 300);
        grid.setDataSource(&source);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.rowCount(), 50);
        QVERIFY(!items.allFetched());

        // Scrolling to the end asks for one more packet; the current record stays where it was.
        QScrollBar* bar = grid.view()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QTRY_COMPARE(grid.rowCount(), 100);
        QCOMPARE(items.recNo(), 1);
        QCOMPARE(grid.view()->currentIndex().row(), 0);
        const int column = grid.columnOfField(QStringLiteral("ItemNO"));
        QCOMPARE(grid.cellText(99, column), QStringLiteral("N100"));

        // Going to the last record fetches the rest; the grid follows.
        items.last();
        QCOMPARE(grid.rowCount(), 180);
        QVERIFY(items.allFetched());
        QCOMPARE(grid.view()->currentIndex().row(), 179);
        QCOMPARE(grid.cellText(179, column), QStringLiteral("N180"));
    }
};

QTEST_MAIN(TestDBGridServer)
#include "tst_dbgrid_server.moc"
