// The quick search over the whole register and the register of a category with its sub-categories,
// against a real server: substring matches in Chinese and Latin, two-character words, the index
// following inserts, updates and deletes (change sets and plain statements), an account set made
// without the index getting it on open; the main window's search box and "含下级类别".

#include "ClientLogin.h"
#include "TestServer.h"
#include "client/data/DataSetScope.h"
#include "client/data/Dm.h"
#include "client/main/RegisterSearch.h"
#include "client/main/frmMainUnit.h"
#include "client/main/trees/TreeRules.h"
#include "client/session/SessionInfo.h"
#include "schema/QuickSearch.h"
#include "widgets/stDBTree.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

using namespace nv;
using namespace nv::test;

namespace {

// A three-level chain, 文书档案, 合同 and O'Brien合同, plus 财务档案. The four rows carry keeper, place and
// remark text that the search cases match. init runs this again before every test, so changes made
// by indexFollowsChanges do not reach later tests.
void seed(Connection& c) {
    c.execute(QStringLiteral("delete from Pub_ItemType"));
    c.execute(QStringLiteral(
        "insert into Pub_ItemType (ItemType, TypeName, ParentCode) values "
        "(1, '文书档案', null), (11, '合同', 1), (111, 'O''Brien合同', 11), (2, '财务档案', null)"));
    c.execute(QStringLiteral("delete from zc_Item"));
    c.execute(QStringLiteral("insert into zc_Item (ItemNO, ItemName, ItemType, BgEmpoyee, Config, BZ) values "
                             "('WS-2026-001', '关于谢国同志免职的通知', '文书档案', '张三', '一号柜', null), "
                             "('HT-001', '采购合同', '合同', '李四', '二号柜', 'Annual REVIEW due'), "
                             "('HT-002', '销售合同', 'O''Brien合同', '王五', '三号柜', '已归档'), "
                             "('CW-001', '年度财务报表', '财务档案', '张三丰', '一号柜', 'budget 100%')"));
}

// Collects ItemNO from first to eof in dataset order, leaving the cursor at eof.
QStringList numbers(ClientDataSet& items) {
    QStringList result;
    for (items.first(); !items.eof(); items.next())
        result.append(items.fieldByName(QStringLiteral("ItemNO")).asString());
    return result;
}

} // namespace

class TestQuickSearch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void conditionQuotesWords();
    void search_data();
    void search();
    void indexFollowsChanges();
    void existingAccountSetGetsIndex();
    void subCategories_data();
    void subCategories();
    void mainWindowSearchBox();
    void categoriesInGbkOrder();

private:
    QStringList searchFor(const QString& text, const QStringList& categories = {});

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TData> m_data;
};

void TestQuickSearch::initTestCase() {
    m_server = std::make_unique<TestServer>(TestServerSetup{.seed = seed});
    QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
}

void TestQuickSearch::init() {
    QVERIFY(m_server->waitForNoSessions());
    auto direct = m_server->openAccount();
    // Reseeds through a direct account connection, then drops it before the client connects.
    seed(*direct);
    direct.reset();
    m_data = std::make_unique<TData>();
    connectAsSys(m_data->cn, m_server->port(), QStringLiteral("T1"));
}

void TestQuickSearch::cleanup() {
    m_data.reset();
}

QStringList TestQuickSearch::searchFor(const QString& text, const QStringList& categories) {
    // Reruns the register with the SQL built by quickSearchSql and returns the numbers in result
    // order. The expected lists are in ascending ItemNO order.
    reopenWith(m_data->ZC_Item, quickSearchSql(text, categories));
    return numbers(m_data->ZC_Item);
}

void TestQuickSearch::conditionQuotesWords() {
    // Text of only spaces gives no condition.
    QVERIFY(quickSearchCondition(QStringLiteral("  ")).isEmpty());
    // A quote and a double quote are characters of the word, never syntax.
    QCOMPARE(quickSearchCondition(QStringLiteral("a'b\"c")),
             QStringLiteral(
                 "rowid in (select rowid from zc_ItemSearch where zc_ItemSearch match '\"a''b\"\"c\"')"));
    // The category names go into an in list, with any quote in them doubled.
    QCOMPARE(categoryCondition({QStringLiteral("O'Brien合同")}),
             QStringLiteral("ItemType in ('O''Brien合同')"));
}

void TestQuickSearch::search_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QStringList>("found");
    // An empty category list searches the whole register.
    const QStringList everywhere;
    QTest::newRow("Chinese substring of a name") << "同志免" << everywhere << QStringList{"WS-2026-001"};
    QTest::newRow("two Chinese characters") << "合同" << everywhere << QStringList{"HT-001", "HT-002"};
    QTest::newRow("two characters of a keeper")
        << "张三" << everywhere << QStringList{"CW-001", "WS-2026-001"};
    QTest::newRow("number part, any case") << "ht-00" << everywhere << QStringList{"HT-001", "HT-002"};
    QTest::newRow("Latin word of a remark, any case") << "review" << everywhere << QStringList{"HT-001"};
    // DU matches "due" in HT-001's remark, regardless of case.
    QTest::newRow("two Latin letters") << "DU" << everywhere << QStringList{"HT-001"};
    QTest::newRow("place") << "一号柜" << everywhere << QStringList{"CW-001", "WS-2026-001"};
    // Words separated by a space must all occur: 张三 matches CW-001 (张三丰) and WS-2026-001, but 报表
    // matches only CW-001.
    QTest::newRow("every word must occur") << "张三 报表" << everywhere << QStringList{"CW-001"};
    QTest::newRow("one character scans") << "归" << everywhere << QStringList{"HT-002"};
    // % matches only the row whose remark holds "100%", not every row as it would as a LIKE
    // wildcard.
    QTest::newRow("like wildcards taken literally") << "%" << everywhere << QStringList{"CW-001"};
    QTest::newRow("nothing") << "不存在的" << everywhere << QStringList();
    // HT-002 belongs to O'Brien合同, so restricting to 合同 alone, without sub-categories, leaves
    // HT-001.
    QTest::newRow("within categories") << "合同" << QStringList{"合同"} << QStringList{"HT-001"};
    QTest::newRow("quote in a category") << "合同" << QStringList{"O'Brien合同"} << QStringList{"HT-002"};
}

void TestQuickSearch::search() {
    QFETCH(QString, text);
    QFETCH(QStringList, categories);
    QFETCH(QStringList, found);
    QCOMPARE(searchFor(text, categories), found);
}

void TestQuickSearch::indexFollowsChanges() {
    ClientDataSet& items = m_data->ZC_Item;
    reopenWith(items, QStringLiteral("select * from zc_Item order by ItemNO"));
    // A change set: insert, update, delete.
    items.append();
    items.fieldByName(QStringLiteral("ItemNO")).setValue(QStringLiteral("NEW-1"));
    items.fieldByName(QStringLiteral("ItemName")).setValue(QStringLiteral("基建图纸"));
    items.post();
    QVERIFY(items.locate(QStringLiteral("ItemNO"), {QStringLiteral("HT-001")}));
    items.edit();
    items.fieldByName(QStringLiteral("ItemName")).setValue(QStringLiteral("租赁协议"));
    items.post();
    QVERIFY(items.locate(QStringLiteral("ItemNO"), {QStringLiteral("HT-002")}));
    items.deleteRecord();
    // One applyUpdates call sends the insert, the update and the delete; the test expects it to
    // return 0.
    QCOMPARE(items.applyUpdates(-1), 0);
    // The new name is found from its start and from its end. 合同 finds nothing because HT-001 was
    // renamed and HT-002 deleted.
    QCOMPARE(searchFor(QStringLiteral("基建图")), QStringList{"NEW-1"});
    QCOMPARE(searchFor(QStringLiteral("图纸")), QStringList{"NEW-1"});
    QCOMPARE(searchFor(QStringLiteral("租赁协")), QStringList{"HT-001"});
    QCOMPARE(searchFor(QStringLiteral("合同")), QStringList());
    QCOMPARE(searchFor(QStringLiteral("销售合")), QStringList());

    // Plain statements, as the Excel import sends them.
    ClientDataSet& tmp = m_data->Tmp;
    // Runs a statement straight through Tmp, with no change set, so only the server-side index can
    // follow it.
    const auto run = [&tmp](const QString& sql) {
        tmp.close();
        tmp.setCommandText(sql);
        tmp.execute();
    };
    run(QStringLiteral("insert into zc_Item (ItemNO, ItemName) values ('IMP-1', '导入的会议纪要')"));
    run(QStringLiteral("update zc_Item set BZ = '密件' where ItemNO = 'NEW-1'"));
    run(QStringLiteral("delete from zc_Item where ItemNO = 'CW-001'"));
    QCOMPARE(searchFor(QStringLiteral("会议纪要")), QStringList{"IMP-1"});
    QCOMPARE(searchFor(QStringLiteral("密件")), QStringList{"NEW-1"});
    QCOMPARE(searchFor(QStringLiteral("财务报")), QStringList());
}

void TestQuickSearch::existingAccountSetGetsIndex() {
    m_data.reset();
    QVERIFY(m_server->waitForNoSessions());
    {
        auto direct = m_server->openAccount();
        // Drops the three triggers and both index tables while no client is connected.
        direct->executeScript(QStringLiteral(
            "DROP TRIGGER zc_Item_search_ai; DROP TRIGGER zc_Item_search_ad; DROP TRIGGER zc_Item_search_au; "
            "DROP TABLE zc_ItemSearch; DROP TABLE zc_ItemPairs;"));
        QVERIFY(!hasQuickSearch(*direct));
    }
    m_data = std::make_unique<TData>();
    // The searches that follow work, and hasQuickSearch turns true once the client has connected.
    connectAsSys(m_data->cn, m_server->port(), QStringLiteral("T1"));
    QCOMPARE(searchFor(QStringLiteral("同志免")), QStringList{"WS-2026-001"});
    QCOMPARE(searchFor(QStringLiteral("合同")), (QStringList{"HT-001", "HT-002"}));
    auto direct = m_server->openAccount();
    QVERIFY(hasQuickSearch(*direct));
}

void TestQuickSearch::subCategories_data() {
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<bool>("withSub");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("top, off") << "文书档案" << false << QStringList{"WS-2026-001"};
    QTest::newRow("top, on: three levels")
        << "文书档案" << true << QStringList{"HT-001", "HT-002", "WS-2026-001"};
    QTest::newRow("middle, on") << "合同" << true << QStringList{"HT-001", "HT-002"};
    QTest::newRow("middle, off") << "合同" << false << QStringList{"HT-001"};
    QTest::newRow("leaf with a quote, on") << "O'Brien合同" << true << QStringList{"HT-002"};
}

void TestQuickSearch::subCategories() {
    QFETCH(QString, clicked);
    QFETCH(bool, withSub);
    QFETCH(QStringList, found);
    SessionInfo session;
    session.UserCode = QStringLiteral("SYS");
    // A SYS window. The check box is set before the click, so the click reads it. The exact
    // recursive search must find one node.
    TfrmMain main(*m_data, session);
    main.show();
    main.cbSubCategories->setChecked(withSub);
    const QList<QTreeWidgetItem*> nodes =
        main.stDBTree1->findItems(clicked, Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(nodes.size(), 1);
    main.stDBTree1->setCurrentItem(nodes.first());
    main.stDBTree1Click();
    QCOMPARE(numbers(m_data->ZC_Item), found);
}

void TestQuickSearch::mainWindowSearchBox() {
    SessionInfo session;
    session.UserCode = QStringLiteral("SYS");
    TfrmMain main(*m_data, session);
    main.show();
    const QList<QTreeWidgetItem*> nodes =
        main.stDBTree1->findItems(QStringLiteral("合同"), Qt::MatchExactly | Qt::MatchRecursive);
    main.stDBTree1->setCurrentItem(nodes.first());
    main.stDBTree1Click();
    QCOMPARE(numbers(m_data->ZC_Item), QStringList{"HT-001"});
    // Everywhere: the items of other categories too.
    main.edtQuickSearch->setText(QStringLiteral("柜"));
    // Searching everywhere finds all four rows, since every Config value holds 柜.
    QTest::keyClick(main.edtQuickSearch, Qt::Key_Return);
    QCOMPARE(numbers(m_data->ZC_Item).size(), 4);
    // Within the selected category.
    main.cbSearchInCategory->setChecked(true);
    // The same text within the selected category 合同 leaves HT-001.
    QTest::keyClick(main.edtQuickSearch, Qt::Key_Return);
    QCOMPARE(numbers(m_data->ZC_Item), QStringList{"HT-001"});
    // Esc returns to the category view.
    main.cbSearchInCategory->setChecked(false);
    QTest::keyClick(main.edtQuickSearch, Qt::Key_Return);
    // Esc clears the box and returns to the category view, which is HT-001 only.
    QTest::keyClick(main.edtQuickSearch, Qt::Key_Escape);
    QVERIFY(main.edtQuickSearch->text().isEmpty());
    QCOMPARE(numbers(m_data->ZC_Item), QStringList{"HT-001"});
}

void TestQuickSearch::categoriesInGbkOrder() {
    // In code-point order 合 (U+5408) comes before 文 (U+6587) and 财 (U+8D22); in GBK 财 (B2C6) comes
    // first, then 合 (BACF), then 文 (CEC4).
    ClientDataSet& names = m_data->Tmp;
    // categoryNamesSql lists all four names. O'Brien合同 comes first, because its leading ASCII
    // letter precedes the two-byte GBK characters.
    reopenWith(names, categoryNamesSql());
    QStringList listed;
    for (names.first(); !names.eof(); names.next())
        listed.append(names.field(0).asString());
    names.close();
    QCOMPARE(listed, (QStringList{"O'Brien合同", "财务档案", "合同", "文书档案"}));

    SessionInfo session;
    session.UserCode = QStringLiteral("SYS");
    TfrmMain main(*m_data, session);
    main.show();
    QTreeWidgetItem* root = main.stDBTree1->RootNode();
    QVERIFY(root);
    QStringList top;
    for (int i = 0; i < root->childCount(); ++i)
        top.append(root->child(i)->text(0));
    // The root shows only the top-level categories, in the same GBK order.
    QCOMPARE(top, (QStringList{"财务档案", "文书档案"}));
}

// Runs every private slot under a Qt application; the moc include serves the Q_OBJECT class
// declared in this file.
QTEST_MAIN(TestQuickSearch)
#include "tst_quicksearch.moc"
