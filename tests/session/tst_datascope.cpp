// The data scope of a logged-in user (TSystemFunctionRight) and the value lists of the drop-down boxes,
// against a real server: the department tree and the staff live in the account set's database.

#include "ClientLogin.h"
#include "TestServer.h"
#include "client/admin/basedata/GetProjectValueUnit.h"
#include "client/data/ClientError.h"
#include "client/data/Dm.h"
#include "client/session/GlobalUnit.h"
#include "client/session/SystemFunctionRightUnit.h"
#include "wire/WireError.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

using namespace nv;
using namespace nv::test;

namespace {

// What the scope methods return for a SYS code: whole select statements over bm rather than lists
// of values, compared verbatim with their leading and trailing blanks.
const QString kAllIds = QStringLiteral(" select id from bm ");
const QString kAllNames = QStringLiteral(" select mc from bm ");
// The department query that every scope starts from; a restricted scope appends " where C.ID in
// (...)" to it, as scopeTextsOfRestrictedUser and groupWithoutDepartment expect.
const QString kSysDeptQuery =
    QStringLiteral(" SELECT A.MC  AS ParentName, C.* FROM BM C LEFT JOIN  BM  A ON C.ParentCode=A.ID");

/// The department tree, in the order of its rows: 销售部 (10) with 华东区 (11, under it 上海组 12) and
/// 华北区 (13) and 华南 区 (14, a name with a blank); 财务部 (20) with 会计科 (21); 30 and 31 each other's
/// parent; 40 under a department that does not exist. The template's own department 1 comes first.
void seed(Connection& db) {
    // Rows are inserted in this order, not by id: 12 comes after 20, and 14 comes last. The
    // expected lists of 销售组 (10,11,12,13,14) follow this insertion order; a level-by-level walk
    // would give 10,11,13,14,12 instead.
    const char* departments[] = {
        "(10, '销售部', 0)",  "(11, '华东区', 10)",  "(20, '财务部', 0)", "(12, '上海组', 11)",
        "(21, '会计科', 20)", "(13, '华北区', 10)",  "(30, '环甲', 31)",  "(31, '环乙', 30)",
        "(40, '孤儿部', 99)", "(14, '华南 区', 10)",
    };
    for (const char* row : departments)
        db.execute(QStringLiteral("insert into BM (ID, MC, ParentCode) values ") + QString::fromUtf8(row));
    // 无部门组 gets no bmid and is used by groupWithoutDepartment. In O''Brien the quote is doubled so
    // that the stored name is O'Brien组.
    db.execute(QStringLiteral("insert into AppUserGroup (gName, bmid) values ('销售组', 10)"));
    db.execute(QStringLiteral("insert into AppUserGroup (gName, bmid) values ('上海组', 12)"));
    db.execute(QStringLiteral("insert into AppUserGroup (gName, bmid) values ('环组', 30)"));
    db.execute(QStringLiteral("insert into AppUserGroup (gName) values ('无部门组')"));
    db.execute(QStringLiteral("insert into AppUserGroup (gName, bmid) values ('O''Brien组', 20)"));
    // Rows are (ID, XM, BMID). Departments 13, 10 and 12 lie in the scope of 销售组; 20 and the
    // cycle's 31 lie outside it.
    const char* staff[] = {"(1, '王五', 13)", "(2, '张三', 10)", "(3, '李四', 12)", "(4, '赵六', 20)",
                           "(5, '钱七', 31)"};
    for (const char* row : staff)
        db.execute(QStringLiteral("insert into YG (ID, XM, BMID) values ") + QString::fromUtf8(row));
    // A list whose order by OrderIndex differs from its order by Name; one value not flagged 0.
    db.execute(QStringLiteral("delete from zc_Project where Pid = 9992"));
    // Rows are (id, Pid, Name, Flag, OrderIndex). OrderIndex gives 卷宗, 图纸, 合同, while valueLists
    // expects 卷宗, 合同, 图纸; 图纸 carries Flag 1.
    const char* values[] = {"(5001, 9992, '卷宗', 0, '1')", "(5002, 9992, '图纸', 1, '2')",
                            "(5003, 9992, '合同', 0, '3')"};
    for (const char* row : values)
        db.execute(QStringLiteral("insert into zc_Project (id, Pid, Name, Flag, OrderIndex) values ") +
                   QString::fromUtf8(row));
}

// Reads the texts in index order, so a comparison checks both the content and the order of the
// choices.
QStringList items(const QComboBox& box) {
    QStringList result;
    for (int i = 0; i < box.count(); ++i)
        result.append(box.itemText(i));
    return result;
}

} // namespace

// A single server and a single seeded account set serve every test. The tests share m_data and its
// Tmp dataset, so each test leaves Tmp closed.
class TestDataScope : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sysMakesNoQuery_data();
    void sysMakesNoQuery();
    void restrictedScope_data();
    void restrictedScope();
    void scopeTextsOfRestrictedUser();
    void deptSourceRunsOnServer();
    void groupWithoutDepartment();
    void collectSubtreeOfOtherFields();
    void valueLists_data();
    void valueLists();
    void valueListsOfSys();
    void boxFilledOnce();
    void valueListsWithoutSession();

private:
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TData> m_offline; ///< never connected: any query on it fails
    // Logged in as SYS on account set T1; the restricted scopes below run their queries through
    // it.
    std::unique_ptr<TData> m_data;
};

void TestDataScope::initTestCase() {
    // The server is created once, in initTestCase, so every test and every data row sees the same
    // seeded rows and nothing is seeded again.
    m_server = std::make_unique<TestServer>(TestServerSetup{.accounts = twoAccountSets()});
    QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    seed(*m_server->openAccount(QStringLiteral("T1")));
    // The connected module is created last: it is the process's data module.
    m_offline = std::make_unique<TData>();
    m_data = std::make_unique<TData>();
    // Logs m_data's connection in as SYS on T1; m_offline stays unconnected.
    connectAsSys(m_data->cn, m_server->port(), QStringLiteral("T1"));
}

void TestDataScope::cleanupTestCase() {
    // Releases the client modules before the server they talk to, in the reverse order of their
    // creation.
    m_data.reset();
    m_offline.reset();
    m_server.reset();
}

void TestDataScope::sysMakesNoQuery_data() {
    QTest::addColumn<QString>("code");
    QTest::newRow("upper") << "SYS";
    QTest::newRow("lower") << "sys";
    QTest::newRow("mixed") << "sYs";
}

void TestDataScope::sysMakesNoQuery() {
    QFETCH(QString, code);
    // Uses the module that was never connected: any query made on the SYS path would fail, so
    // passing shows that a SYS scope needs no database. The rows also show that the code is
    // matched without regard to case.
    TSystemFunctionRight right(*m_offline);
    // The group is given but plays no part for SYS: the root stays empty.
    right.SetScope(code, QStringLiteral("销售组"));
    QCOMPARE(right.ScopeRootId(), QString());
    QCOMPARE(right.ScopeIdList(), kAllIds);
    QCOMPARE(right.ScopeNameList(), kAllNames);
    QCOMPARE(right.GetDeptNames(), kAllNames);
    QCOMPARE(right.DeptQuery(), kSysDeptQuery);
    // For SYS the source is the bare table under alias C, while a restricted scope wraps DeptQuery
    // as a derived table that is also named C. Statements written against C. columns therefore
    // work in both cases.
    QCOMPARE(right.DeptSource(), QStringLiteral(" BM C "));
}

void TestDataScope::restrictedScope_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("rootId");
    QTest::addColumn<QString>("ids");
    QTest::addColumn<QString>("names");
    QTest::newRow("two levels below, in the order of the rows")
        << "销售组"
        << "10"
        << "10,11,12,13,14"
        << "'销售部','华东区','上海组','华北区',\"'华南 区'\"";
    QTest::newRow("leaf department") << "上海组"
                                     << "12"
                                     << "12"
                                     << "'上海组'";
    // 30 and 31 are each other's parent. The walk from 30 reaches 31, then stops on meeting 30
    // again, giving 30,31 instead of looping.
    QTest::newRow("cycle ends, holds only the root's part") << "环组"
                                                            << "30"
                                                            << "30,31"
                                                            << "'环甲','环乙'";
    // The lookup finds bmid 20 for O'Brien组, so the quote in the group name reached the server
    // intact.
    QTest::newRow("group name with a quote") << "O'Brien组"
                                             << "20"
                                             << "20,21"
                                             << "'财务部','会计科'";
}

void TestDataScope::restrictedScope() {
    QFETCH(QString, group);
    QFETCH(QString, rootId);
    QFETCH(QString, ids);
    QFETCH(QString, names);
    // Uses the connected module, because a restricted scope reads AppUserGroup and BM.
    TSystemFunctionRight right(*m_data);
    // Any code other than SYS in any case, here ZHANG, takes the restricted path.
    right.SetScope(QStringLiteral("ZHANG"), group);
    QCOMPARE(right.ScopeRootId(), rootId);
    QCOMPARE(right.ScopeIdList(), ids);
    QCOMPARE(right.ScopeNameList(), QString()); // worked out on first request
    QCOMPARE(right.GetDeptNames(), names);
    QCOMPARE(right.ScopeNameList(), names);
    QVERIFY(!m_data->Tmp.active()); // the shared dataset is left closed
}

void TestDataScope::scopeTextsOfRestrictedUser() {
    TSystemFunctionRight right(*m_data);
    right.SetScope(QStringLiteral("LI"), QStringLiteral("上海组"));
    // The leaf 上海组 has the id list "12", so its clause is " where C.ID in (12)".
    const QString query = kSysDeptQuery + QStringLiteral(" where C.ID in (12)");
    QCOMPARE(right.DeptQuery(), query);
    QCOMPARE(right.DeptSource(), QStringLiteral("(") + query + QStringLiteral(") C"));
}

void TestDataScope::deptSourceRunsOnServer() {
    TSystemFunctionRight right(*m_data);
    right.SetScope(QStringLiteral("LI"), QStringLiteral("销售组"));
    ClientDataSet& tmp = m_data->Tmp;
    tmp.close();
    // The scope's source used as a FROM item. ParentName comes from the self-join inside
    // DeptQuery, and order by ID sorts on C.ID.
    tmp.setCommandText(QStringLiteral(" select ParentName, MC from ") + right.DeptSource() +
                       QStringLiteral(" order by ID "));
    tmp.open();
    QStringList rows;
    for (tmp.first(); !tmp.eof(); tmp.next())
        rows.append(tmp.field(0).asString() + QLatin1Char('/') + tmp.field(1).asString());
    tmp.close();
    // 销售部 has ParentCode 0 and no row has ID 0, so the left join leaves its ParentName empty,
    // giving "/销售部". Departments 20 and up are outside the scope and do not appear.
    QCOMPARE(rows,
             (QStringList{"/销售部", "销售部/华东区", "华东区/上海组", "销售部/华北区", "销售部/华南 区"}));
}

void TestDataScope::groupWithoutDepartment() {
    TSystemFunctionRight right(*m_data);
    // Both a group without a bmid and a group name missing from AppUserGroup give an empty root
    // and empty lists.
    for (const QString& group : {QStringLiteral("无部门组"), QStringLiteral("没有这个组")}) {
        right.SetScope(QStringLiteral("LI"), group);
        QCOMPARE(right.ScopeRootId(), QString());
        QCOMPARE(right.ScopeIdList(), QString());
        QCOMPARE(right.GetDeptNames(), QString());
        // The where clause is kept, with an empty "in ()".
        QCOMPARE(right.DeptQuery(), kSysDeptQuery + QStringLiteral(" where C.ID in ()"));
    }
    // Statements that splice the empty list are refused by the server with its own text.
    ClientDataSet& tmp = m_data->Tmp;
    tmp.close();
    tmp.setCommandText(QStringLiteral(" select MC from ") + right.DeptSource());
    // The server rejects the statement and the error reaches the caller as wire::RemoteError
    // thrown from open.
    QVERIFY_THROWS_EXCEPTION(wire::RemoteError, tmp.open());
    // Closes Tmp after the throw so the next test finds the shared dataset closed.
    tmp.close();
}

void TestDataScope::collectSubtreeOfOtherFields() {
    // No SetScope call: CollectSubtree works only from its own arguments.
    TSystemFunctionRight right(*m_data);
    // The root compared without regard to case; MC quoted in any spelling of its name, other fields not.
    QCOMPARE(right.CollectSubtree(QStringLiteral("11"), QStringLiteral("Mc"),
                                  QStringLiteral("select ID, ParentCode, MC from bm")),
             (QStringList{"'华东区'", "'上海组'"}));
    // The subtree of 20 is 20 and 21, whose ParentCode values are 0 and 20, returned without
    // quotes.
    QCOMPARE(right.CollectSubtree(QStringLiteral("20"), QStringLiteral("ParentCode"),
                                  QStringLiteral("select ID, ParentCode, MC from bm")),
             (QStringList{"0", "20"}));
}

void TestDataScope::valueLists_data() {
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QStringList>("choices");
    // Staff of the departments 10 to 14 (not 赵六 of 财务部, not 钱七 of the cycle), by code point.
    const QStringList staff{"张三", "李四", "王五"};
    // The three staff rows differ only in the case of the box name and in the suffixes _jy, _jc or
    // none; all of them give the same list.
    QTest::newRow("staff, suffix _jy") << "COMBGEMPLOYEE_jy" << staff;
    QTest::newRow("staff, suffix _jc") << "ComBgEmployee_jc" << staff;
    QTest::newRow("staff, plain name") << "COMBGEMPLOYEE" << staff;
    QTest::newRow("departments in scope")
        << "ComDepart" << QStringList{"上海组", "华东区", "华北区", "华南 区", "销售部"};
    // A suffix on the department box name, unlike the staff suffixes, leaves the box empty.
    QTest::newRow("department name with suffix gets nothing") << "COMDEPART2" << QStringList{};
    QTest::newRow("values by Name, whatever OrderIndex and Flag")
        << "comItemName" << QStringList{"卷宗", "合同", "图纸"};
    QTest::newRow("unknown name gets nothing") << "comOther" << QStringList{};
}

void TestDataScope::valueLists() {
    QFETCH(QString, boxName);
    QFETCH(QStringList, choices);
    TSystemFunctionRight right(*m_data);
    // The scope of 销售组 (departments 10 to 14) narrows both the department and the staff lists.
    right.SetScope(QStringLiteral("LI"), QStringLiteral("销售组"));
    QComboBox box;
    box.setObjectName(boxName);
    // FillValueList picks its query from the box's objectName and fills the box through the
    // module's Tmp dataset.
    FillValueList(box, *m_data, right);
    QCOMPARE(items(box), choices);
    QVERIFY(!m_data->Tmp.active());
}

void TestDataScope::valueListsOfSys() {
    TSystemFunctionRight right(*m_data);
    // SYS with an empty group: all departments and all staff are in scope.
    right.SetScope(QStringLiteral("SYS"), QString());
    QComboBox departments;
    departments.setObjectName(QStringLiteral("COMDEPART"));
    FillValueList(departments, *m_data, right);
    QCOMPARE(departments.count(), 11); // the template's department and the ten above
    QComboBox staff;
    staff.setObjectName(QStringLiteral("COMBGEMPLOYEE_jy"));
    FillValueList(staff, *m_data, right);
    // Includes 赵六 (department 20) and 钱七 (department 31), both of which the 销售组 scope leaves out.
    QCOMPARE(items(staff), (QStringList{"张三", "李四", "王五", "赵六", "钱七"}));
}

void TestDataScope::boxFilledOnce() {
    // No SetScope call is needed for a value list that is not tied to departments.
    TSystemFunctionRight right(*m_data);
    QComboBox box;
    box.setObjectName(QStringLiteral("COMITEMNAME"));
    // A box that already holds an item is left as it is by FillValueList.
    box.addItem(QStringLiteral("已有"));
    FillValueList(box, *m_data, right);
    QCOMPARE(items(box), QStringList{"已有"});

    // FillFromQuery itself replaces whatever the list held.
    FillFromQuery(box, *m_data, QStringLiteral("select MC from BM where ID in (10, 20) order by ID"));
    // Ordered by ID: 10 gives 销售部, then 20 gives 财务部; the earlier item 已有 is gone.
    QCOMPARE(items(box), (QStringList{"销售部", "财务部"}));
}

void TestDataScope::valueListsWithoutSession() {
    // The process-wide form needs a main window's session state; without one it says so.
    QComboBox box;
    box.setObjectName(QStringLiteral("COMITEMNAME"));
    // No TGlobal exists before this point, while the connected module is already registered as the
    // process's data module.
    QVERIFY(!TGlobal::instance());
    QCOMPARE(TData::instance(), m_data.get());
    // The argument-less form throws ClientError when there is no TGlobal.
    QVERIFY_THROWS_EXCEPTION(ClientError, FillValueList(box));
    // Constructing TGlobal over m_data registers it as the instance for as long as this test
    // function runs.
    TGlobal global(*m_data);
    QCOMPARE(TGlobal::instance(), &global);
    FillValueList(box);
    // The argument-less form now fills the box through the global session, giving the same order
    // by Name as valueLists.
    QCOMPARE(items(box), (QStringList{"卷宗", "合同", "图纸"}));
}

QTEST_MAIN(TestDataScope)
#include "tst_datascope.moc"
