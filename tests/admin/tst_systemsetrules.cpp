// The rules of the settings window without widgets: approval-level items (checked on a real server
// through one batch), margins of the page setup, and the local date range file.

#include "TestServer.h"
#include "client/admin/settings/SystemSetRules.h"

#include <QTemporaryDir>
#include <QTest>

using namespace nv;
using namespace nv::test;

namespace {

/// The approval-level items as (IndexNo, FuncItemNo, FuncItemName) texts, in index order.
QStringList levelItems(Connection& db) {
    // The '04%' prefix picks out the approval-level items. Ordering by IndexNo gives the 041, 042,
    // ... sequence that the expected lists use.
    auto query = db.prepareNative(QStringLiteral(
        "select IndexNo, FuncItemNo, FuncItemName, ObjectType from Sys_FuncItem where IndexNo like '04%' "
        "order by IndexNo"));
    QStringList rows;
    // Each row is joined with '|', so a whole table compares as one QStringList. No matching rows
    // gives an empty list, which is what the "3 then 1" row expects.
    while (query->step())
        rows.append(QStringList{query->value(0).toString(), query->value(1).toString(),
                                query->value(2).toString(), query->value(3).toString()}
                        .join(QLatin1Char('|')));
    return rows;
}

// Counts every item outside the approval-level range, so the test can show that rewriting the
// levels leaves those items alone. -1 marks a query that returned no row.
qint64 otherItems(Connection& db) {
    auto query =
        db.prepareNative(QStringLiteral("select count(*) from Sys_FuncItem where IndexNo not like '04%'"));
    return query->step() ? query->value(0).toLongLong() : -1;
}

} // namespace

class TestSystemSetRules : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestServer> m_server;

private slots:
    // One server serves every test function. A failed start aborts the run with the server's own
    // error text.
    void initTestCase() {
        m_server = std::make_unique<TestServer>();
        QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    }
    void cleanupTestCase() { m_server.reset(); }

    // The rows take 2, 9 and 10: the first level above one, the last single digit and the first
    // two-digit number.
    void levelNames_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("name");
        QTest::newRow("2") << 2 << "二审";
        QTest::newRow("9") << 9 << "九审";
        QTest::newRow("10") << 10 << "十审";
    }
    void levelNames() {
        QFETCH(int, level);
        QFETCH(QString, name);
        QCOMPARE(auditLevelName(level), name);
    }

    // Each row lists the level counts applied in turn and the items left after the last one. "3
    // then 1" shows that going down to one level leaves no items. "1 then 4" shows that going up
    // from one gives one item per level from 2 to 4, numbered from 041.
    void levelItemsOnTheServer_data() {
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("3 then 1") << QList<int>{3, 1} << QStringList{};
        QTest::newRow("1 then 4") << QList<int>{1, 4}
                                  << QStringList{"041|Auditing2|二审|Bill", "042|Auditing3|三审|Bill",
                                                 "043|Auditing4|四审|Bill"};
        QTest::newRow("3") << QList<int>{3}
                           << QStringList{"041|Auditing2|二审|Bill", "042|Auditing3|三审|Bill"};
    }
    void levelItemsOnTheServer() {
        QFETCH(QList<int>, steps);
        QFETCH(QStringList, items);
        // The count of other items is taken before any change, so the final comparison measures
        // only what the batches did.
        auto db = m_server->openAccount();
        const qint64 others = otherItems(*db);
        auto client = m_server->loginAsSys(QStringLiteral("T1"));
        for (int levels : steps) {
            QVector<wire::ExecuteRequest> requests;
            // The statements for one level count go out as one batch, each request with an empty
            // first field and no parameters. The batches run in the order given by steps.
            for (const QString& sql : auditLevelStatements(levels))
                requests.append({QString(), sql, {}});
            client->executeBatch(QStringLiteral("pTmp"), requests);
        }
        QCOMPARE(levelItems(*db), items);
        QCOMPARE(otherItems(*db), others); // the other items stay
    }

    // Stored page setups are comma-separated. The rows show four cases. Six parts pass through as
    // typed, even when they are not numbers. Parts after the sixth are dropped. Fewer than six
    // parts, or an empty text, give the defaults.
    void margins_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("six parts") << "2,2,1.2,1.2,0.4,0.3"
                                   << QStringList{"2", "2", "1.2", "1.2", "0.4", "0.3"};
        QTest::newRow("letters kept as typed")
            << "a,2,x,1,0.5,0.5,extra" << QStringList{"a", "2", "x", "1", "0.5", "0.5"};
        QTest::newRow("too short gives the defaults") << "2,2,1" << defaultMargins();
        QTest::newRow("empty gives the defaults") << "" << defaultMargins();
    }
    void margins() {
        QFETCH(QString, stored);
        QFETCH(QStringList, shown);
        QCOMPARE(marginsOfPageSetup(stored), shown);
        // Joining the defaults back gives the stored form, so the defaults are 1.5,1.5,1,1,0.5,0.5
        // in that order.
        QCOMPARE(pageSetupOfMargins(defaultMargins()), QStringLiteral("1.5,1.5,1,1,0.5,0.5"));
    }

    // A fixed date keeps the expectations independent of the clock. The file sits in a temporary
    // folder that goes away with dir.
    void dateRangeFile() {
        QTemporaryDir dir;
        const QString path = systemSetIniPath(dir.path());
        const QDate today(2026, 5, 6);
        const BillDateRange missing = BillDateRange::read(path, today);
        QCOMPARE(missing.itemIndex, 0); // 当日 when the file is missing
        QCOMPARE(missing.day, 1);
        QCOMPARE(missing.dateA, today);
        // These values all differ from the missing-file defaults, and dateA lies after dateB. A
        // read that fell back to the defaults, or swapped the dates, would fail the comparisons.
        BillDateRange range{3, 12, QDate(2026, 1, 31), QDate(2026, 1, 1)};
        QVERIFY(range.write(path));
        const BillDateRange back = BillDateRange::read(path, today);
        QCOMPARE(back.itemIndex, 3);
        QCOMPARE(back.day, 12);
        QCOMPARE(back.dateA, QDate(2026, 1, 31));
        QCOMPARE(back.dateB, QDate(2026, 1, 1));
    }
};

QTEST_GUILESS_MAIN(TestSystemSetRules)
#include "tst_systemsetrules.moc"
