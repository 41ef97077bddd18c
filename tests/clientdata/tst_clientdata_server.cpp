// TData and the helpers that talk to a server, against a real server on loopback.

#include "ClientLogin.h"
#include "TestServer.h"
#include "client/data/BillNo.h"
#include "client/data/CodeLists.h"
#include "client/data/DataSetEventsSaver.h"
#include "client/data/DataSetPool.h"
#include "client/data/Dm.h"
#include "client/data/SqlHelpers.h"
#include "client/ui/CheckReferences.h"
#include "widgets/MessageBox.h"
#include "wire/WireError.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

using namespace nv;

namespace {

// With packets of 50, Tmpl holds 50 rows, then 100, then all 120; packetSizes checks each step.
constexpr int kItems = 120; // more than two packets of 50

/// Departments, an employee, user groups and archive items the cases below rely on.
void seed(Connection& db) {
    // IDs are fixed because later cases look them up. 10 has two rows in YG. The groups point at
    // 11 only through bmid, while the dept reference query counts AppUserGroup by gMemo, so 11
    // stays unreferenced.
    db.execute(QStringLiteral("insert into BM (ID, MC, ParentCode, ZT) values (10, '销售部', 0, False)"));
    db.execute(QStringLiteral("insert into BM (ID, MC, ParentCode, ZT) values (11, '空部门', 0, False)"));
    db.execute(QStringLiteral("insert into YGLB (ID, MC) values (3, '正式工')"));
    db.execute(QStringLiteral("insert into YG (ID, BH, XM, BMID, YGLBID, LZ, YWYBZ, HF, CB) "
                              "values (7, 'E007', '张三', 10, 3, False, False, False, False)"));
    db.execute(QStringLiteral("insert into YG (ID, BH, XM, BMID, YGLBID, LZ, YWYBZ, HF, CB) "
                              "values (8, 'E008', '李四', 10, 3, False, False, False, False)"));
    // The doubled quote stores the name with one quote, the key the YHZ reference cases pass.
    db.execute(QStringLiteral("insert into AppUserGroup (gName, gMemo, bmid) values ('O''Brien组', '', 11)"));
    db.execute(QStringLiteral("insert into AppUserGroup (gName, gMemo, bmid) values ('无人组', '', 11)"));
    db.execute(QStringLiteral(
        "insert into AppUser (ID, uCode, uName, gName) values (2, 'OB', '奥布', 'O''Brien组')"));
    // mLevel 2 is why menuCaptionIndented expects eight leading spaces.
    db.execute(QStringLiteral("insert into AppMenu (mName, mCaption, mLevel, mIndex, mIsParent) "
                              "values ('mnuTestUsers', '用户管理', 2, 9999, False)"));
    db.execute(QStringLiteral("insert into zc_gh (bh, mc, ghrq) values ('0001', '档案0001', '2009-03-07')"));
    // The 120 inserts share one transaction and one commit. Each number is zero-padded to four
    // digits ('0001' to '0120'), so ordering the text column gives numeric order, and the 51st row
    // is "0051".
    Transaction transaction(db);
    for (int i = 1; i <= kItems; ++i)
        db.execute(
            QStringLiteral("insert into zc_Item (ItemNO, ItemName, ItemType) values ('%1', '档案%1', '文书')")
                .arg(i, 4, 10, QLatin1Char('0')));
    transaction.commit();
}

/// What the update-error dialog was asked.
struct DialogCall {
    QString dataSet;
    QString message;
    UpdateKind kind;
};

} // namespace

// One server serves the whole run, built in initTestCase, so database changes carry from one test
// function to the next in slot order. For example, queryValue counts two rows for BMID 10 before
// reconcileShowsUpdateErrorDialog deletes ID 8. Each test function gets a fresh TData from init
// and loses it in cleanup.
class TestClientDataServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void poolNestedUseTakesNewDataSet();
    void nextBillNo_data();
    void nextBillNo();
    void checkReferences_data();
    void checkReferences();
    void inventoryKindsAreRefused();
    void queryValue_data();
    void queryValue();
    void execSql();
    void execSqlBatch();
    void fetchRowIntoFields_data();
    void fetchRowIntoFields();
    void menuCaptionIndented();
    void returnsDataSetShowsNoRows();
    void packetSizes();
    void employeeComputedNames();
    void reconcileShowsUpdateErrorDialog();
    void fillCodeList();

private:
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TData> m_data;
    QVector<DialogCall> m_dialogCalls;
    // This is what the handler returns. It stays as the last case set it.
    ReconcileAction m_dialogAnswer = ReconcileAction::Cancel;
};

void TestClientDataServer::initTestCase() {
    // The server is seeded once, with the rows above.
    m_server = std::make_unique<test::TestServer>(test::TestServerSetup{.seed = seed});
    QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
}

void TestClientDataServer::cleanupTestCase() {
    m_server.reset();
}

void TestClientDataServer::init() {
    // The previous test's TData and its connection were dropped in cleanup. Waiting for the server
    // to report no sessions comes before connecting again.
    QVERIFY(m_server->waitForNoSessions());
    m_dialogCalls.clear();
    // The handler records which dataset, message and kind it was given and answers with
    // m_dialogAnswer.
    m_data = std::make_unique<TData>([this](ClientDataSet& dataSet, const QString& message, UpdateKind kind) {
        m_dialogCalls.append({dataSet.name(), message, kind});
        return m_dialogAnswer;
    });
    // A live TData is reachable through instance(), and cleanup checks that destroying it clears
    // that again.
    QCOMPARE(TData::instance(), m_data.get());
    test::connectAsSys(m_data->cn, m_server->port(), QStringLiteral("T1"));
}

void TestClientDataServer::cleanup() {
    m_data.reset();
    QCOMPARE(TData::instance(), nullptr);
}

// GetPooledDataSet hands out the first closed dataset and grows the pool when all are open, naming
// them TMP0, TMP1 and so on on provider pTmp.
void TestClientDataServer::poolNestedUseTakesNewDataSet() {
    TData& data = *m_data;
    ClientDataSet& outer = GetPooledDataSet(data);
    QCOMPARE(outer.name(), QStringLiteral("TMP0"));
    QCOMPARE(outer.providerName(), QStringLiteral("pTmp"));
    outer.setCommandText(QStringLiteral("select ID from BM order by ID"));
    outer.open();

    // Nested use while TMP0 is open gets a second dataset.
    QCOMPARE(QueryValue(data, QStringLiteral("select MC from BM where ID = 10")).toString(),
             QStringLiteral("销售部"));
    QCOMPARE(data.pool().size(), 2);
    QCOMPARE(data.pool().at(1).name(), QStringLiteral("TMP1"));
    QVERIFY(!data.pool().at(1).active());

    // A closed pooled dataset is free again; the pool never shrinks.
    QCOMPARE(&GetPooledDataSet(data), &data.pool().at(1));
    outer.close();
    QCOMPARE(&GetPooledDataSet(data), &outer);
    QCOMPARE(data.pool().size(), 2);
}

void TestClientDataServer::nextBillNo_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("counter");
    QTest::newRow("BX") << "BX"
                        << "2009-03-07"
                        << "Wy_ZHBXzb"
                        << "BX2009030001"
                        << "BX2009030002"
                        << "Wy_ZHBXzb200903";
    QTest::newRow("X has five digits") << "X"
                                       << "2010-11-30"
                                       << "Xs"
                                       << "X20101100001"
                                       << "X20101100002"
                                       << "Xs201011";
    QTest::newRow("quote in base") << "Q"
                                   << "2011-01-02"
                                   << "O'Base"
                                   << "Q2011010001"
                                   << "Q2011010002"
                                   << "O'Base201101";
}

// The counter row is keyed by base plus year and month, so each data row uses a key of its own on
// the shared database. The first number ends in 1 and leaves MaxNo at 2, which is the next one to
// hand out. Prefix "X" gets five digits and the others four.
void TestClientDataServer::nextBillNo() {
    QFETCH(QString, prefix);
    QFETCH(QString, date);
    QFETCH(QString, base);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, counter);
    TData& data = *m_data;
    // The counter key is quoted by hand the way SQL needs, so the "O'Base" row can be looked up.
    const QString maxNo = QStringLiteral("select MaxNo from MaxBillNo where TableName = '%1'")
                              .arg(QString(counter).replace(QLatin1Char('\''), QLatin1String("''")));

    QCOMPARE(NextBillNo(prefix, date, base, data.Tmp), first);
    QCOMPARE(QueryValue(data, maxNo).toInt(), 2);
    QCOMPARE(NextBillNo(prefix, date, base, data.Tmp), second);
    QCOMPARE(QueryValue(data, maxNo).toInt(), 3);
    QVERIFY(!data.Tmp.active());
}

void TestClientDataServer::checkReferences_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("message"); // empty: not referenced, no box
    // Kinds are matched in any case. 10 has employees, while 11 and the group without users have
    // nothing pointing at them.
    QTest::newRow("dept referenced by an employee") << "dept"
                                                    << "10"
                                                    << "部门可能被【仓库，员工，用户组】引用,不能删除！";
    QTest::newRow("dept not referenced") << "DEPT"
                                         << "11"
                                         << "";
    QTest::newRow("group with a quote referenced by a user") << "YHZ"
                                                             << "O'Brien组"
                                                             << "用户组被【用户管理】引用,不能删除！";
    QTest::newRow("group without users") << "yhz"
                                         << "无人组"
                                         << "";
    QTest::newRow("category without goods") << "ITEMTYPE"
                                            << "1"
                                            << "";
    QTest::newRow("unknown kind") << "NONE"
                                  << "1"
                                  << "";
}

void TestClientDataServer::checkReferences() {
    QFETCH(QString, kind);
    QFETCH(QString, key);
    QFETCH(QString, message);
    // The hook catches message boxes instead of showing them and answers Ok. It is removed when it
    // goes out of scope.
    QVector<MessageRequest> shown;
    ScopedMessageHook hook([&shown](const MessageRequest& request) {
        shown.append(request);
        return MessageResult::Ok;
    });
    // True means referenced, in which case exactly one warning box is shown. False shows none, and
    // that includes an unknown kind.
    QCOMPARE(CheckReferences(*m_data, kind, key), !message.isEmpty());
    if (message.isEmpty()) {
        QVERIFY(shown.isEmpty());
        return;
    }
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, message);
    QCOMPARE(shown[0].title, QStringLiteral("资料删除失败"));
    QCOMPARE(shown[0].icon, MessageIcon::Warning);
}

// The query's error reaches the caller as a RemoteError; QFAIL runs only if nothing was thrown.
void TestClientDataServer::inventoryKindsAreRefused() {
    // The inventory tables these kinds count are not part of the archive database.
    for (const char* kind : {"HP", "CUST", "CK", "PUR"}) {
        try {
            CheckReferences(*m_data, QString::fromLatin1(kind), QStringLiteral("1"));
            QFAIL(kind);
        } catch (const wire::RemoteError& error) {
            QVERIFY2(error.message().contains(QLatin1String("no such table"), Qt::CaseInsensitive),
                     qPrintable(error.message()));
        }
    }
    // The pooled dataset went back to the pool.
    QVERIFY(!m_data->pool().at(0).active());
}

void TestClientDataServer::queryValue_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariant>("expected"); // invalid: null
    QTest::newRow("found") << "select XM from YG where ID = 7" << QVariant(QStringLiteral("张三"));
    QTest::newRow("empty text column")
        << "select MC from BM where ID = -1" << QVariant(QString(QLatin1String("")));
    QTest::newRow("empty integer column") << "select ID from BM where ID = -1" << QVariant(0);
    QTest::newRow("empty float column") << "select JBGZ from YG where ID = -1" << QVariant(0);
    QTest::newRow("empty yes/no column") << "select ZT from BM where ID = -1" << QVariant(0);
    QTest::newRow("empty date column") << "select CSRQ from YG where ID = -1" << QVariant();
    QTest::newRow("count") << "select count(*) from YG where BMID = 10" << QVariant(2);
}

void TestClientDataServer::queryValue() {
    QFETCH(QString, sql);
    QFETCH(QVariant, expected);
    const QVariant value = QueryValue(*m_data, sql);
    if (!expected.isValid()) {
        QVERIFY2(!value.isValid() || value.isNull(), qPrintable(value.toString()));
    } else if (expected.typeId() == QMetaType::QString) {
        QCOMPARE(value.typeId(), QMetaType::QString);
        QCOMPARE(value.toString(), expected.toString());
    } else {
        QVERIFY(value.isValid());
        QCOMPARE(value.toDouble(), expected.toDouble());
    }
    // Whatever the result, QueryValue leaves TMP0 closed.
    QVERIFY(!m_data->pool().at(0).active());
}

void TestClientDataServer::execSql() {
    TData& data = *m_data;
    // Unlike ExecSqlBatch, ExecSql reports a failed statement with false instead of throwing. It
    // still uses and frees a single pooled dataset.
    QVERIFY(!ExecSql(data, QStringLiteral("delete from NoSuchTable")));
    QVERIFY(!ExecSql(data, QStringLiteral("update YG")));
    QCOMPARE(data.pool().size(), 1);
    QVERIFY(!data.pool().at(0).active());
    QVERIFY(ExecSql(data, QStringLiteral("update BM set S1 = 'x' where ID = 11")));
    QCOMPARE(QueryValue(data, QStringLiteral("select S1 from BM where ID = 11")).toString(),
             QStringLiteral("x"));
    QCOMPARE(data.pool().size(), 1);
}

void TestClientDataServer::execSqlBatch() {
    TData& data = *m_data;
    // A failure in the middle: the error reaches the caller and the earlier statements are undone.
    try {
        ExecSqlBatch(data, {QStringLiteral("update BM set S1 = 'batch' where ID = 10"),
                            QStringLiteral("delete from NoSuchTable"),
                            QStringLiteral("update BM set S1 = 'batch' where ID = 11")});
        QFAIL("the batch went through");
    } catch (const wire::RemoteError& e) {
        QVERIFY2(e.message().contains(QLatin1String("NoSuchTable")), qPrintable(e.message()));
    }
    QCOMPARE(QueryValue(data, QStringLiteral("select count(*) from BM where S1 = 'batch'")).toInt(), 0);
    ExecSqlBatch(data, {QStringLiteral("update BM set S1 = 'batch' where ID = 10"),
                        QStringLiteral("update BM set S1 = 'batch' where ID = 11")});
    QCOMPARE(QueryValue(data, QStringLiteral("select count(*) from BM where S1 = 'batch'")).toInt(), 2);
    // Puts S1 back so later cases see the rows as seeded.
    ExecSqlBatch(data, {QStringLiteral("update BM set S1 = '' where ID in (10, 11)")});
}

void TestClientDataServer::fetchRowIntoFields_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("clearWhenEmpty");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("editing");
    // Columns are copied by position into the listed fields, and the target enters Edit with 1
    // returned. With no row, 0 is returned. Clearing then empties the fields and still edits,
    // while keeping leaves the row from ID 10 untouched and not in Edit.
    QTest::newRow("row copied") << "select ID + 100, MC from BM where ID = 11" << false << 1 << 111
                                << "空部门" << true;
    QTest::newRow("no row, cleared") << "select ID, MC from BM where ID = -5" << true << 0 << 0 << "" << true;
    QTest::newRow("no row, kept") << "select ID, MC from BM where ID = -5" << false << 0 << 10 << "销售部"
                                  << false;
    // The iif yields 1 on an empty table, so a row always comes back.
    QTest::newRow("next number of an empty table")
        << "select iif(isnull(max(ID)), 1, max(ID)+1), 'n' from YG_Pict where ID > 0" << false << 1 << 1
        << "n" << true;
}

void TestClientDataServer::fetchRowIntoFields() {
    QFETCH(QString, sql);
    QFETCH(bool, clearWhenEmpty);
    QFETCH(int, result);
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(bool, editing);
    // Opening on ID 10 first gives the kept case its expected values.
    ClientDataSet& target = m_data->Tmpf;
    target.setCommandText(QStringLiteral("select ID, MC from BM where ID = 10"));
    target.open();
    QCOMPARE(FetchRowIntoFields(*m_data, sql, target, QStringLiteral("ID;MC"), clearWhenEmpty), result);
    QCOMPARE(target.state() == DataSetState::Edit, editing);
    QCOMPARE(target.fieldByName(QStringLiteral("ID")).asInteger(), qint64(id));
    QCOMPARE(target.fieldByName(QStringLiteral("MC")).asString(), name);
}

// The indent comes from a handler on the field itself, so clearing the dataset's events does not
// remove it.
void TestClientDataServer::menuCaptionIndented() {
    ClientDataSet& menu = m_data->AppMenu;
    // The caption handler is the field's own: a window that clears the dataset's events keeps it.
    ClearEvents(menu);
    menu.open();
    QVERIFY(menu.locate(QStringLiteral("mName"), {QStringLiteral("mnuTestUsers")}));
    QCOMPARE(menu.fieldByName(QStringLiteral("mCaption")).displayText(), QStringLiteral("        用户管理"));
    QCOMPARE(menu.fieldByName(QStringLiteral("mCaption")).displayLabel(), QStringLiteral("项目"));
    QVERIFY(menu.allFetched());
}

// The module's command text selects no rows on purpose. The read-only flag and the size of 50 also
// come from the module's own field setup.
void TestClientDataServer::returnsDataSetShowsNoRows() {
    ClientDataSet& returns = m_data->ZC_gh;
    returns.open();
    QVERIFY(returns.isEmpty()); // zc_gh holds a row, but the module's own text selects none
    QCOMPARE(returns.commandText(), QStringLiteral("select * from zc_gh where 1=2 "));
    QVERIFY(returns.fieldByName(QStringLiteral("BillNo")).isReadOnly());
    QCOMPARE(returns.fieldByName(QStringLiteral("zxpzr")).size(), 50);
}

// Tmp fetches every row on open, while Tmpl fetches in packets of 50. The loop moves 49 times to
// reach row 50, the next move fetches a second packet, and last() fetches the rest.
void TestClientDataServer::packetSizes() {
    TData& data = *m_data;
    const QString sql = QStringLiteral("select ItemNO, ItemName from zc_Item order by ItemNO");
    data.Tmp.setCommandText(sql);
    data.Tmp.open();
    QVERIFY(data.Tmp.allFetched());
    QCOMPARE(data.Tmp.recordCount(), kItems);

    data.Tmpl.setCommandText(sql);
    data.Tmpl.open();
    QVERIFY(!data.Tmpl.allFetched());
    QCOMPARE(data.Tmpl.recordCount(), 50);
    for (int i = 1; i < 50; ++i)
        data.Tmpl.next();
    QCOMPARE(data.Tmpl.recordCount(), 50);
    data.Tmpl.next(); // past the first packet
    QCOMPARE(data.Tmpl.fieldByName(QStringLiteral("ItemNO")).asString(), QStringLiteral("0051"));
    QCOMPARE(data.Tmpl.recordCount(), 100);
    data.Tmpl.last();
    QVERIFY(data.Tmpl.allFetched());
    QCOMPARE(data.Tmpl.recordCount(), kItems);
}

// Yg's computed names stay empty while Bm and Yglb are closed. Opening one of them fills in its
// names for the current row and signals the data source. Changing BMID to an ID not in the list
// recomputes the name to empty at once, and cancel discards the edit.
void TestClientDataServer::employeeComputedNames() {
    TData& data = *m_data;
    // The local names are looked up in the module's department and class lists, also when those
    // open after the employees: the names shown are then looked up again.
    data.Yg.open();
    QVERIFY(data.Yg.locate(QStringLiteral("ID"), {7}));
    QVERIFY(data.Yg.fieldByName(QStringLiteral("cBMMC")).asString().isEmpty());
    QVERIFY(data.Yg.fieldByName(QStringLiteral("cYGLBMC")).asString().isEmpty());
    DataSource employees;
    employees.setDataSet(&data.Yg);
    // The spy is made before Bm opens so it catches the signal caused by that open.
    QSignalSpy changed(&employees, &DataSource::dataChanged);
    data.Bm.open();
    QCOMPARE(data.Yg.fieldByName(QStringLiteral("cBMMC")).asString(), QStringLiteral("销售部"));
    QVERIFY(data.Yg.fieldByName(QStringLiteral("cYGLBMC")).asString().isEmpty());
    QVERIFY(!changed.isEmpty()); // controls and grids showing the names hear of it
    data.Yglb.open();
    QCOMPARE(data.Yg.fieldByName(QStringLiteral("aBMMC")).asString(), QStringLiteral("销售部"));
    QCOMPARE(data.Yg.fieldByName(QStringLiteral("cBMMC")).asString(), QStringLiteral("销售部"));
    QCOMPARE(data.Yg.fieldByName(QStringLiteral("cBMMC")).displayLabel(), QStringLiteral("部门"));
    QCOMPARE(data.Yg.fieldByName(QStringLiteral("cYGLBMC")).asString(), QStringLiteral("正式工"));
    // A department the list does not hold gives an empty name.
    data.Yg.edit();
    data.Yg.fieldByName(QStringLiteral("BMID")).setValue(99);
    QVERIFY(data.Yg.fieldByName(QStringLiteral("cBMMC")).asString().isEmpty());
    data.Yg.cancel();
}

// The row is deleted on the server after Yg has loaded it, so the cached change to XM can only
// fail when applied. The handler is called once, with kind Modify and a message, and applyUpdates
// gives 1.
void TestClientDataServer::reconcileShowsUpdateErrorDialog() {
    TData& data = *m_data;
    data.Yg.open();
    QVERIFY(data.Yg.locate(QStringLiteral("ID"), {8}));
    // Another user removes the employee meanwhile: the change fails on the server.
    QVERIFY(ExecSql(data, QStringLiteral("delete from YG where ID = 8")));
    data.Yg.edit();
    data.Yg.fieldByName(QStringLiteral("XM")).setValue(QStringLiteral("李四四"));
    data.Yg.post();
    m_dialogAnswer = ReconcileAction::Cancel;
    QCOMPARE(data.Yg.applyUpdates(-1), 1);
    QCOMPARE(m_dialogCalls.size(), 1);
    QCOMPARE(m_dialogCalls[0].dataSet, QStringLiteral("Yg"));
    QCOMPARE(m_dialogCalls[0].kind, UpdateKind::Modify);
    QVERIFY(!m_dialogCalls[0].message.isEmpty());

    // The same dialog serves CompanyInfo and Yg_Pict.
    m_dialogAnswer = ReconcileAction::Abort;
    for (ClientDataSet* dataSet : {&data.CompanyInfo, &data.Yg_Pict}) {
        QVERIFY2(bool(dataSet->events().onReconcileError), qPrintable(dataSet->name()));
        QCOMPARE(dataSet->events().onReconcileError(*dataSet, QStringLiteral("m"), UpdateKind::Insert),
                 ReconcileAction::Abort);
    }
    QCOMPARE(m_dialogCalls.size(), 3);
    QCOMPARE(m_dialogCalls[2].dataSet, QStringLiteral("Yg_Pict"));
}

// The combo's objectName picks the code list, and Tmp fetches its entries. Once a box holds more
// than one entry, a second call adds nothing. An unknown code adds no entries.
void TestClientDataServer::fillCodeList() {
    QComboBox nation;
    nation.setObjectName(QStringLiteral("MZ"));
    FillCodeList(nation, m_data->Tmp);
    QVERIFY(nation.count() > 1);
    QCOMPARE(nation.itemText(0), QStringLiteral("汉族"));

    // Filled once: a box with more than one entry is left alone.
    const int count = nation.count();
    FillCodeList(nation, m_data->Tmp);
    QCOMPARE(nation.count(), count);

    QComboBox unknown;
    unknown.setObjectName(QStringLiteral("LAIYUAN"));
    FillCodeList(unknown, m_data->Tmp);
    QCOMPARE(unknown.count(), 0);
}

// The full main is needed because the cases create QComboBox widgets.
QTEST_MAIN(TestClientDataServer)
#include "tst_clientdata_server.moc"
