// The server over real sockets: every request kind end to end through the listener and a session
// thread, the rules of the account connection, providers and change sets as a client on the wire sees
// them, several clients at once, and durability of acknowledged change sets.

#include "ServerFixture.h"
#include "schema/UserSecrets.h"
#include "server/PasswordHash.h"
#include "server/ServerMessages.h"

#include <QDate>
#include <QMutex>
#include <QTest>

using namespace nv;
using namespace nv::test;

namespace {

// Runs one TestServer for the whole test run. initTestCase makes the shared account m_code and
// fills its register with 120 items numbered P001 to P120, which several tests count on. Other
// tests add rows under prefixes of their own so their LIKE filters never see one another's rows.
// Password cases use a second account that hashAccount() makes on first use and caches for later
// slots. After every slot, cleanup() waits until the server has no active session left. kSeparator
// is the text the server log puts after every logged statement, and log checks split or rebuild
// the log on it.
const QString kSeparator = QStringLiteral("\r\n\r\n");

/// Position of a column by name in an answer.
int column(const wire::OpenAnswer& answer, const QString& name) {
    // Every row of an answer holds its values in the same order as answer.columns, so this index
    // addresses a field in any row of that answer.
    return columnIndex(answer.columns, name);
}

/// All rows of an open query: the first packet and every further one.
QVector<wire::Row> readAll(wire::RemoteConnection& client, const wire::OpenRequest& request,
                           QVector<int>* packetSizes = nullptr) {
    // The open answer already carries the first packet. Its last flag tells whether any fetch is
    // needed at all.
    wire::OpenAnswer answer = client.open(request);
    QVector<wire::Row> rows = answer.rows;
    if (packetSizes)
        packetSizes->append(int(answer.rows.size()));
    bool last = answer.last;
    // Stops as soon as the server marks a packet as last. A further fetch would be answered with
    // the closed-dataset error, as packets() checks.
    while (!last) {
        // A fetch names only the provider, so the open query is found on the session by that name.
        const wire::FetchAnswer next = client.fetch(request.provider);
        rows += next.rows;
        if (packetSizes)
            packetSizes->append(int(next.rows.size()));
        last = next.last;
    }
    return rows;
}

} // namespace

// QTest runs the private slots in the order they are declared, and they share the server, the
// account and the register rows made by earlier slots.
class TestNetServer : public QObject {
    Q_OBJECT

private:
    // Created once in initTestCase and reset in cleanupTestCase.
    std::unique_ptr<TestServer> m_server;
    QString m_code;                   ///< the account set most tests work on
    // Rows written through this connection are seen by the server's sessions, and its queries see
    // what those sessions commit.
    std::unique_ptr<Connection> m_db; ///< a direct connection to it, for preparing data and checking

    // Bumped once per data row of rowChangedByAnotherClient, which gives the prefixes R1, R2 and
    // R3.
    int m_rowSets = 0; ///< register rows made for one test each

    // Empty until hashAccount() first runs. After that it holds the cached code.
    QString m_hashAccount; ///< account set whose users have passwords (made by hashAccount())

    // The log lists the newest statement first, each one followed by kSeparator, and keeps at most
    // 10240 characters.
    QString log() { return m_server->context().log.text(); }

    /// An account set whose SYS has the password "pw-1" (set through ChangePassword) and a second
    /// user U2 with a stored hash; made on first use.
    QString hashAccount() {
        // The same account is returned on every later call, so changes that one slot makes to its
        // users are seen by the slots after it.
        if (!m_hashAccount.isEmpty())
            return m_hashAccount;
        // U2 is written straight into AppUser, and its secret is stored directly here instead of
        // being sent over the wire.
        const QString code = m_server->newAccount();
        auto db = m_server->openAccount(code);
        db->execute(QStringLiteral(
            "insert into AppUser (ID, uCode, uName, gName) values (2, 'U2', '用户二', '系统管理组')"));
        storeUserSecret(*db, QStringLiteral("U2"), PasswordHash::make(QStringLiteral("u2"), 1000));
        auto client = m_server->loginAsSys(code);
        // The first argument is left empty. Afterwards SYS logs in with "pw-1", as
        // loginWithPassword does.
        client->call(QStringLiteral("ChangePassword"), {QString(), QStringLiteral("pw-1")});
        client->disconnect();
        // Cached only after the whole setup has run, so a failure partway leaves the field empty.
        m_hashAccount = code;
        return code;
    }

    /// A connection logged in to the hash account as SYS with its password.
    std::unique_ptr<wire::RemoteConnection> loginWithPassword() {
        auto client = m_server->connect();
        // ConnectAct takes the account code as its second argument and answers 0 on success. Any
        // other answer gives nullptr, and the callers test for that with QVERIFY(client).
        if (client->call(QStringLiteral("ConnectAct"), {"", hashAccount(), "", ""}).toInt() != 0)
            return nullptr;
        // The login answer is not checked here. The callers see a failed login through what their
        // later requests do.
        client->call(QStringLiteral("Login"), {"SYS", "pw-1"});
        return client;
    }

    QString storedHash(const QString& user) {
        // Each call opens a new direct connection, so it reads what is committed at that moment.
        return userSecret(*m_server->openAccount(hashAccount()), user);
    }
    QVariant value(const QString& sql) { return m_db->queryValue(sql); }

    /// Items of the register for one test, numbered prefix1, prefix2, ...
    void addItems(const QString& prefix, int count) {
        // Prepared once for the whole loop. reset() before each row's binds lets the same
        // statement be stepped again.
        auto insert = m_db->prepareNative(
            QStringLiteral("insert into zc_Item (ItemNO, ItemName, Qty, BZ) values (?, ?, ?, ?)"));
        for (int i = 1; i <= count; ++i) {
            insert->reset();
            // The number is padded to three digits, so prefix "P" and i = 7 give "P007". Ordering
            // by ItemNO then follows the numbers up to 999.
            insert->bind(1, QStringLiteral("%1%2").arg(prefix).arg(i, 3, 10, QLatin1Char('0')));
            insert->bind(2, QStringLiteral("档案%1").arg(i));
            // Qty is ten times the number, so E002 holds 20, the value openExecuteAndApplyEndToEnd
            // checks.
            insert->bind(3, 10 * i);
            insert->bind(4, QStringLiteral("备注"));
            insert->step();
        }
    }

private slots:
    void initTestCase() {
        // Starts with no accounts. Every account used here comes from newAccount().
        m_server = std::make_unique<TestServer>(TestServerSetup{.accounts = {}});
        QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
        m_code = m_server->newAccount();
        m_db = m_server->openAccount(m_code);
        // packets, readAheadSendsSeveralPacketsAtOnce and reportObjectFollowsItsMainConnection
        // count on exactly these 120 P rows, and no slot adds more P items.
        addItems(QStringLiteral("P"), 120);
    }

    void cleanupTestCase() {
        m_server.reset();
        m_db.reset();
    }

    void cleanup() {
        // Every client of a test has said bye: its session has ended and its thread is gone.
        QTRY_COMPARE(m_server->activeSessions(), 0);
    }

    // ---- Calls and the main object's session ---------------------------------------------------------

    void callsBeforeAndAfterLogin() {
        auto client = m_server->connect();
        // A session token is handed out on connect, before any account or login.
        QVERIFY(!client->session().isEmpty());
        // The date is read before and after the call, so a run that crosses midnight still passes.
        const QString before = QDate::currentDate().toString(Qt::ISODate);
        const QString date = client->call(QStringLiteral("GetServerDate")).toString();
        QVERIFY(date == before || date == QDate::currentDate().toString(Qt::ISODate));
        QVERIFY(QDateTime::fromString(client->call(QStringLiteral("GetServerDateTime")).toString(),
                                      QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                    .isValid());
        // Choosing the account is enough for GetUsers to answer, even though nobody has logged in
        // yet.
        QCOMPARE(client->call(QStringLiteral("ConnectAct"), {"", m_code, "", ""}).toInt(), 0);
        const QVariantList users = client->call(QStringLiteral("GetUsers")).toList();
        QVERIFY(!users.isEmpty());
        const QVariantMap login = client->call(QStringLiteral("Login"), {"SYS", ""}).toMap();
        QCOMPARE(login.value(QStringLiteral("uCode")).toString(), QStringLiteral("SYS"));
        // The login answer's token is the same one the connection got when it connected.
        QCOMPARE(login.value(QStringLiteral("SessionToken")).toString(), client->session());
    }

    void connectActTwice_data() {
        QTest::addColumn<bool>("sameCode");
        QTest::addColumn<int>("secondResult");
        QTest::addColumn<QString>("dataFrom");
        // Choosing the same account again answers 0. Choosing another one after data has been read
        // answers -1.
        QTest::newRow("same code") << true << 0 << "first";
        QTest::newRow("other code after data was read") << false << -1 << "first";
    }

    void connectActTwice() {
        QFETCH(bool, sameCode);
        // Every data row makes a fresh account holding an item 'OTHER', so reading from that
        // account would give a count of 1.
        const QString other = m_server->newAccount();
        m_server->openAccount(other)->execute(
            QStringLiteral("insert into zc_Item (ItemNO) values ('OTHER')"));
        auto client = m_server->loginAsSys(m_code);
        const QString count = QStringLiteral("select count(*) as n from zc_item where ItemNO = 'OTHER'");
        // A count of 0 proves the first reading came from m_code.
        QCOMPARE(client->open(openRequest("pTmp", count)).rows[0][0].toInt(), 0);
        // QTEST compares the result with the row's "secondResult" column.
        QTEST(client->call(QStringLiteral("ConnectAct"), {"", sameCode ? m_code : other, "", ""}).toInt(),
              "secondResult");
        // The account database of the first choice stays in use, and so does the login.
        QCOMPARE(client->open(openRequest("pTmp", count)).rows[0][0].toInt(), 0);
    }

    void getAccounts() {
        // A server of its own, so GetAccounts starts from no accounts at all. It answers -1 then,
        // and 0 once CreateAccount has made one.
        TestServer server({.accounts = {}});
        QVERIFY2(server.isValid(), qPrintable(server.error()));
        auto client = server.connect();
        QCOMPARE(client->call(QStringLiteral("GetAccounts")).toInt(), -1);
        QCOMPARE(client->call(QStringLiteral("CreateAccount"), {"A1", "总部", "测试单位"}).toInt(), 0);
        QCOMPARE(client->call(QStringLiteral("GetAccounts")).toInt(), 0);
        // The session is ended and awaited here because cleanup() only watches m_server, and this
        // server is destroyed when the slot returns.
        client.reset();
        QTRY_COMPARE(server.activeSessions(), 0);
    }

    // ---- Providers ----------------------------------------------------------------------------------

    void openExecuteAndApplyEndToEnd() {
        // Adds E001 to E003, which only this slot reads.
        addItems(QStringLiteral("E"), 3);
        auto client = m_server->loginAsSys(m_code);

        const wire::OpenAnswer answer = client->open(openRequest(
            "pZC_Item", QStringLiteral("select * from zc_item where ItemNO like 'E%' order by ItemNO")));
        // All three rows come in the open answer, so no fetch is needed.
        QVERIFY(answer.last);
        QCOMPARE(answer.rows.size(), 3);
        const int itemNo = column(answer, "ItemNO");
        const int qty = column(answer, "Qty");
        QCOMPARE(answer.columns[itemNo].type, FieldType::Text);
        QCOMPARE(answer.columns[itemNo].size, 50);
        QCOMPARE(answer.rows[1][itemNo].toString(), QStringLiteral("E002"));
        QCOMPARE(answer.rows[1][qty].toLongLong(), 20);
        QCOMPARE(answer.rows[1][column(answer, "ItemName")].toString(), QStringLiteral("档案2"));
        // A NULL DjDate arrives as an invalid QVariant.
        QVERIFY(!answer.rows[1][column(answer, "DjDate")].isValid());

        wire::ExecuteRequest execute;
        execute.provider = QStringLiteral("pTmp");
        execute.sql = QStringLiteral("update zc_item set BZ = :bz where ItemNO like 'E%'");
        execute.params = {{QStringLiteral("bz"), QStringLiteral("已核对")}};
        // The named parameter :bz takes its value from params. The answer is the number of rows
        // changed, three here.
        QCOMPARE(client->execute(execute), 3);

        const QDateTime stamp(QDate(2024, 5, 6), QTime(9, 30));
        // One change set inserts E100, renames E001 (row 0) and deletes E003 (row 2). An empty
        // failed list means every change was applied.
        const wire::ApplyAnswer applied = client->apply(applyRequest(
            "pZC_Item", answer.columns,
            {insertRow(answer.columns, {{"ItemNO", "E100"}, {"ItemName", "新档案"}, {"DjDate", stamp}}),
             modifyRow(answer.columns, answer.rows[0], {{"ItemName", "改名"}}), deleteRow(answer.rows[2])}));
        QVERIFY(applied.failed.isEmpty());

        // Acknowledged means committed: a connection of its own on the file sees every change.
        auto fresh = m_server->openAccount(m_code);
        // Each of these queries runs on a new direct connection that took no part in the apply.
        QCOMPARE(fresh->queryValue(QStringLiteral("select ItemName from zc_item where ItemNO = 'E100'"))
                     .toString(),
                 QStringLiteral("新档案"));
        QCOMPARE(fresh->queryValue(QStringLiteral("select ItemName from zc_item where ItemNO = 'E001'"))
                     .toString(),
                 QStringLiteral("改名"));
        QCOMPARE(
            fresh->queryValue(QStringLiteral("select count(*) from zc_item where ItemNO = 'E003'")).toInt(),
            0);
        QCOMPARE(fresh->queryValue(QStringLiteral("select BZ from zc_item where ItemNO = 'E002'")).toString(),
                 QStringLiteral("已核对"));

        // The date travels both ways as a date-time.
        const wire::OpenAnswer back = client->open(
            openRequest("pTmp", QStringLiteral("select DjDate from zc_item where ItemNO = 'E100'")));
        // The DjDate column comes back typed as DateTime, and the value equals the stamp that was
        // inserted.
        QCOMPARE(back.columns[0].type, FieldType::DateTime);
        QCOMPARE(back.rows[0][0].toDateTime(), stamp);
    }

    void applyAllAndAutoNumbers() {
        auto client = m_server->loginAsSys(m_code);
        // "where 1=2" returns no rows but still returns the column list that insertRow needs.
        const wire::OpenAnswer lendings =
            client->open(openRequest("pZC_JieChu", "select * from zc_jc where 1=2"));
        const wire::OpenAnswer items =
            client->open(openRequest("pZC_Item", "select * from zc_item where 1=2"));
        wire::ApplyAllRequest request;
        // Each single-set request is built only for its changes, which are then queued in the
        // order pZC_JieChu, pZC_Item.
        request.sets.append(applyRequest("pZC_JieChu", lendings.columns,
                                         {insertRow(lendings.columns, {{"bh", "AA1"}, {"jcr", "王五"}})})
                                .changes);
        request.sets.append(
            applyRequest("pZC_Item", items.columns, {insertRow(items.columns, {{"ItemNO", "AA1"}})}).changes);
        const wire::ApplyAllAnswer answer = client->applyAll(request);
        // One answer per set, in the order the sets were sent.
        QCOMPARE(answer.sets.size(), 2);
        QVERIFY(answer.sets[0].failed.isEmpty() && answer.sets[1].failed.isEmpty());
        QCOMPARE(answer.sets[0].assigned.size(), 1);
        // assigned lists the values the server filled in. The column name is compared in lower
        // case, so any spelling of BillNo passes.
        QCOMPARE(answer.sets[0].assigned[0].column.toLower(), QStringLiteral("billno"));
        // The number the client is told equals the one stored in the row.
        QCOMPARE(answer.sets[0].assigned[0].value,
                 value(QStringLiteral("select BillNo from zc_jc where bh = 'AA1'")).toLongLong());
        QCOMPARE(value(QStringLiteral("select count(*) from zc_item where ItemNO = 'AA1'")).toInt(), 1);
    }

    void statementRule_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("fails");
        // refused means the server's statement rule answered with statementCancelled. fails means
        // any error at all. A leading blank slips past the rule but still fails when the statement
        // runs. "where 1=0" makes the valid UPDATE touch no rows.
        QTest::newRow("UPDATE without SET") << "UPDATE zc_item" << true << true;
        QTest::newRow("leading blank passes the rule") << " UPDATE zc_item" << false << true;
        QTest::newRow("UPDATE with SET") << "UPDATE zc_item SET BZ = BZ where 1=0" << false << false;
    }

    void statementRule() {
        QFETCH(QString, sql);
        QFETCH(bool, refused);
        QFETCH(bool, fails);
        auto client = m_server->loginAsSys(m_code);
        QString error;
        try {
            // The brace list is provider, SQL text and an empty parameter map.
            client->execute({QStringLiteral("pTmp"), sql, {}});
        } catch (const wire::RemoteError& e) {
            // An error answer leaves the connection open, unlike a lost connection.
            QVERIFY(!e.connectionLost());
            error = e.message();
        }
        QCOMPARE(!error.isEmpty(), fails);
        QCOMPARE(error == msg::statementCancelled(), refused);
        // The statement is the newest log entry either way. Refused ones get "Not Execute: " in
        // front of them.
        QVERIFY(log().startsWith((refused ? QStringLiteral("Not Execute: ") : QString()) + sql + kSeparator));
        // The connection goes on serving.
        QCOMPARE(client->call(QStringLiteral("GetServerDate")).toString().size(), 10);
    }

    void logKeepsTheNewest10240Characters() {
        auto client = m_server->loginAsSys(m_code);
        QStringList sent;
        // 300 entries of 100 characters plus the 4-character separator make 31200 characters, far
        // more than the 10240 the log keeps.
        for (int i = 0; i < 300; ++i) {
            const QString head = QStringLiteral("update zc_item set BZ = BZ where ItemNO = 'L%1")
                                     .arg(i, 3, 10, QLatin1Char('0'));
            // The head is 47 characters, e.g. "...ItemNO = 'L000". 52 x's and the closing quote
            // bring it to exactly 100.
            const QString sql = head + QString(100 - head.size() - 1, QLatin1Char('x')) + QLatin1Char('\'');
            QCOMPARE(sql.size(), 100);
            client->execute({QStringLiteral("pTmp"), sql, {}});
            // Prepending mirrors the log's order, newest first.
            sent.prepend(sql);
        }
        const QString text = log();
        QCOMPARE(text.size(), 10240);
        // The expected text is the newest entries, each followed by the separator, cut to 10240
        // characters: 98 whole entries of 104 characters (10192) and the first 48 characters of
        // the 99th.
        QCOMPARE(text, (sent.join(kSeparator) + kSeparator).left(10240));
    }

    void declaredColumns() {
        auto client = m_server->loginAsSys(m_code);
        // pBm checks that its text yields the column ParentName, and this text does not. pTmp
        // serves the same text without that check.
        const QString sql = QStringLiteral("select * from bm");
        try {
            client->open(openRequest("pBm", sql));
            QFAIL("pBm served a text without ParentName");
        } catch (const wire::RemoteError& e) {
            QCOMPARE(e.message(), msg::fieldNotFound(QStringLiteral("ParentName")));
        }
        QVERIFY(!client->open(openRequest("pTmp", sql)).columns.isEmpty());
    }

    void rowChangedByAnotherClient_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("otherClient");
        QTest::addColumn<bool>("fails");
        // The register provider fails when the other client changes ItemNO but accepts a change to
        // BZ. The generic provider fails on any change to a column it read.
        QTest::newRow("register row renumbered") << "pZC_Item"
                                                 << "set ItemNO = 'RENUMBERED'" << true;
        QTest::newRow("register row, remark changed") << "pZC_Item"
                                                      << "set BZ = '他人修改'" << false;
        QTest::newRow("generic query, remark changed") << "pTmp"
                                                       << "set BZ = '他人修改'" << true;
    }

    void rowChangedByAnotherClient() {
        QFETCH(QString, provider);
        QFETCH(QString, otherClient);
        QFETCH(bool, fails);
        // The counter gives a different prefix to each data row, so each case reads only its own
        // two rows.
        const QString prefix = QStringLiteral("R%1").arg(++m_rowSets);
        addItems(prefix, 2);
        auto mine = m_server->loginAsSys(m_code);
        auto theirs = m_server->loginAsSys(m_code);
        const wire::OpenAnswer read = mine->open(openRequest(
            provider,
            QStringLiteral("select ItemNO, ItemName, BZ from zc_item where ItemNO like '%1%' order by ItemNO")
                .arg(prefix)));
        QCOMPARE(read.rows.size(), 2);
        // Between the read and the apply, the second client changes only row 001.
        theirs->execute({QStringLiteral("pTmp"),
                         QStringLiteral("update zc_item ") + otherClient +
                             QStringLiteral(" where ItemNO = '") + prefix + QStringLiteral("001'"),
                         {}});

        // Both modifications start from the reading taken before that change.
        const wire::ApplyAnswer answer =
            mine->apply(applyRequest(provider, read.columns,
                                     {modifyRow(read.columns, read.rows[0], {{"ItemName", "我的修改"}}),
                                      modifyRow(read.columns, read.rows[1], {{"ItemName", "我的修改"}})}));
        // Only the row changed meanwhile fails; the other one is committed.
        QCOMPARE(answer.failed.size(), fails ? 1 : 0);
        if (fails)
            QCOMPARE(answer.failed[0], (wire::FailedRow{0, msg::recordChanged()}));
        // Row 002 is committed whether or not row 001 failed.
        QCOMPARE(value(QStringLiteral("select ItemName from zc_item where ItemNO = '") + prefix +
                       QStringLiteral("002'"))
                     .toString(),
                 QStringLiteral("我的修改"));
    }

    void twoRowsWithTheSameNumber() {
        // Two rows share the number DUP, and a third row, DUQ, is the only one with its number.
        m_db->executeScript(QStringLiteral("insert into zc_Item (ItemNO, ItemName) values ('DUP', '甲');"
                                           "insert into zc_Item (ItemNO, ItemName) values ('DUP', '乙');"
                                           "insert into zc_Item (ItemNO, ItemName) values ('DUQ', '丙');"));
        auto client = m_server->loginAsSys(m_code);
        // Ordering by ItemNO and then ItemName puts a DUP row first and DUQ last, at index 2.
        const wire::OpenAnswer read = client->open(openRequest(
            "pZC_Item", "select * from zc_item where ItemNO in ('DUP', 'DUQ') order by ItemNO, ItemName"));
        QCOMPARE(read.rows.size(), 3);
        const wire::ApplyAnswer answer =
            client->apply(applyRequest("pZC_Item", read.columns,
                                       {modifyRow(read.columns, read.rows[0], {{"BZ", "一"}}),
                                        modifyRow(read.columns, read.rows[2], {{"BZ", "二"}})}));
        // The DUP change matches two rows, so it fails with moreThanOneRecord and neither row is
        // changed. The DUQ change still lands.
        QCOMPARE(answer.failed.size(), 1);
        QCOMPARE(answer.failed[0], (wire::FailedRow{0, msg::moreThanOneRecord()}));
        QCOMPARE(
            value(QStringLiteral("select count(*) from zc_item where ItemNO = 'DUP' and BZ is null")).toInt(),
            2);
        QCOMPARE(value(QStringLiteral("select BZ from zc_item where ItemNO = 'DUQ'")).toString(),
                 QStringLiteral("二"));
    }

    void lendingDeletedByBillNoAlone() {
        m_db->execute(QStringLiteral("insert into zc_jc (bh, mc, jcr) values ('LD1', '合同', '王五')"));
        // BillNo is filled in by the database on insert, so it is read back here.
        const qint64 billNo = value(QStringLiteral("select BillNo from zc_jc where bh = 'LD1'")).toLongLong();
        auto mine = m_server->loginAsSys(m_code);
        auto theirs = m_server->loginAsSys(m_code);
        const wire::OpenAnswer read = mine->open(
            openRequest("pZC_JieChu", QStringLiteral("select * from zc_jc where BillNo = %1").arg(billNo)));
        QCOMPARE(read.rows.size(), 1);
        // Both jcr and mc change under the first client's feet, yet its delete still finds the
        // row.
        theirs->execute(
            {QStringLiteral("pTmp"),
             QStringLiteral("update zc_jc set jcr = '赵六', mc = '图纸' where BillNo = %1").arg(billNo),
             {}});
        QVERIFY(mine->apply(applyRequest("pZC_JieChu", read.columns, {deleteRow(read.rows[0])}))
                    .failed.isEmpty());
        QCOMPARE(value(QStringLiteral("select count(*) from zc_jc where BillNo = %1").arg(billNo)).toInt(),
                 0);
    }

    void packets_data() {
        QTest::addColumn<int>("packetRows");
        QTest::addColumn<QVector<int>>("packets");
        // 120 rows in packets of 50 come as 50, 50 and 20. A packet size of -1 sends every row in
        // the open answer.
        QTest::newRow("packets of 50") << 50 << QVector<int>{50, 50, 20};
        QTest::newRow("all rows") << -1 << QVector<int>{120};
    }

    void packets() {
        QFETCH(int, packetRows);
        auto client = m_server->loginAsSys(m_code);
        QVector<int> sizes;
        const QVector<wire::Row> rows =
            readAll(*client,
                    openRequest("pTmp", "select ItemNO from zc_item where ItemNO like 'P%' order by ItemNO",
                                packetRows),
                    &sizes);
        // QTEST compares the recorded packet sizes with the row's "packets" column.
        QTEST(sizes, "packets");
        QCOMPARE(rows.size(), 120);
        // Row order survives the split into packets: row i holds the number i + 1, padded as
        // addItems made it.
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i][0].toString(), QStringLiteral("P%1").arg(i + 1, 3, 10, QLatin1Char('0')));
        // The query is closed after its last packet.
        try {
            client->fetch(QStringLiteral("pTmp"));
            QFAIL("fetch after the last packet");
        } catch (const wire::RemoteError& e) {
            QCOMPARE(e.message(), msg::closedDataset());
        }
    }

    void readAheadSendsSeveralPacketsAtOnce() {
        auto client = m_server->loginAsSys(m_code);
        const wire::OpenAnswer first = client->open(
            openRequest("pTmp", "select ItemNO from zc_item where ItemNO like 'P%' order by ItemNO", 30));
        QCOMPARE(first.rows.size(), 30);
        // The second argument asks for two packets in one answer, so 60 rows come back, from P031
        // to P090.
        const wire::FetchAnswer two = client->fetch(QStringLiteral("pTmp"), 2);
        QCOMPARE(two.rows.size(), 60);
        QVERIFY(!two.last);
        QCOMPARE(two.rows[0][0].toString(), QStringLiteral("P031"));
        // More packets asked for than remain: the series ends with the last one.
        const wire::FetchAnswer rest = client->fetch(QStringLiteral("pTmp"), 10);
        QCOMPARE(rest.rows.size(), 30);
        QVERIFY(rest.last);
        QCOMPARE(rest.rows.last()[0].toString(), QStringLiteral("P120"));
        // The connection is in step: the next answer is the next request's.
        QCOMPARE(client->call(QStringLiteral("GetServerDate")).toString().size(), 10);
    }

    void closeEndsTheQuery() {
        auto client = m_server->loginAsSys(m_code);
        // Packets of 10 over the whole register leave the query open after the first answer.
        QVERIFY(!client->open(openRequest("pTmp", "select ItemNO from zc_item", 10)).last);
        // After close, the provider answers a fetch with closedDataset, just as it does after a
        // last packet.
        client->close(QStringLiteral("pTmp"));
        try {
            client->fetch(QStringLiteral("pTmp"));
            QFAIL("fetch after close");
        } catch (const wire::RemoteError& e) {
            QCOMPARE(e.message(), msg::closedDataset());
        }
    }

    // ---- Password hashes stay on the server ----------------------------------------------------------

    void hashesAreSentAsNull_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("sql"); // empty: the provider's own text
        QTest::addColumn<QString>("column");
        // -1 sends every row at once. 1 sends one row per packet.
        QTest::addColumn<int>("packetRows");

        QTest::newRow("generic provider") << "pTmp"
                                          << "select * from AppUser"
                                          << "uPwdHash" << -1;
        QTest::newRow("user provider, its own text") << "pAppUser"
                                                     << ""
                                                     << "uPwdHash" << -1;
        // The column to check is written in the spelling the query text uses for it.
        QTest::newRow("user provider, client text") << "pAppUser"
                                                    << "select * from appuser order by ID"
                                                    << "UPWDHASH" << -1;
        // With one row per packet, SYS and U2 arrive in separate packets, so the fetched packet is
        // checked as well as the first.
        QTest::newRow("packets of one row") << "pTmpl"
                                            << "select * from AppUser"
                                            << "uPwdHash" << 1;
        // The hash is still sent as NULL when it is renamed to h, read through a sub-select, or
        // read through a join.
        QTest::newRow("renamed") << "pTmp"
                                 << "select uCode, uPwdHash as h from AppUser"
                                 << "h" << -1;
        QTest::newRow("sub-select") << "pTmp"
                                    << "select * from (select uCode, upwdhash from [AppUser]) u"
                                    << "upwdhash" << -1;
        QTest::newRow("joined")
            << "pTmp"
            << "select g.gMemo, u.* from AppUserGroup g, AppUser u where g.gName = u.gName"
            << "uPwdHash" << -1;
    }

    void hashesAreSentAsNull() {
        QFETCH(QString, provider);
        QFETCH(QString, sql);
        QFETCH(QString, column);
        QFETCH(int, packetRows);
        // Both users do hold a stored hash, so a NULL on the wire is withheld data and not an
        // empty field.
        QVERIFY(!storedHash(QStringLiteral("SYS")).isEmpty());
        QVERIFY(!storedHash(QStringLiteral("U2")).isEmpty());

        auto client = loginWithPassword();
        QVERIFY(client);
        wire::OpenRequest request;
        request.provider = provider;
        // An empty text leaves request.sql unset, so the provider runs its own text.
        if (!sql.isEmpty())
            request.sql = sql;
        request.packetRows = packetRows;
        const wire::OpenAnswer first = client->open(request);
        QVector<wire::Row> rows = first.rows;
        // The same packet loop as readAll, run on the request built here.
        for (bool last = first.last; !last;) {
            const wire::FetchAnswer next = client->fetch(provider);
            rows += next.rows;
            last = next.last;
        }
        const int hash = columnIndex(first.columns, column);
        QVERIFY(hash >= 0);
        // The hash column is also marked read-only in the column list.
        QVERIFY(first.columns[hash].has(ColumnReadOnly));
        // The hash account holds exactly SYS and U2.
        QCOMPARE(rows.size(), 2);
        for (const wire::Row& row : rows) {
            QVERIFY(row[hash].isNull());
            // Only the hash is withheld. uCode still carries a value in every row.
            QVERIFY(!row[columnIndex(first.columns, QStringLiteral("uCode"))].toString().isEmpty());
        }
        client->disconnect();
    }

    // A change set that carries the hash column neither writes it nor needs it to find the row.
    void changeSetsNeverWriteHashes_data() {
        QTest::addColumn<QString>("provider");
        QTest::newRow("generic provider, every column locates") << "pTmp";
        QTest::newRow("user provider, by key") << "pAppUser";
    }

    void changeSetsNeverWriteHashes() {
        QFETCH(QString, provider);
        // Each case starts from U2's own hash.
        const QString hashBefore = PasswordHash::make(QStringLiteral("u2"), 1000);
        auto db = m_server->openAccount(hashAccount());
        storeUserSecret(*db, QStringLiteral("U2"), hashBefore);
        // The direct connection is closed before the client logs in.
        db.reset();
        auto client = loginWithPassword();
        QVERIFY(client);
        const wire::OpenAnswer users =
            client->open(openRequest(provider, QStringLiteral("select * from AppUser order by ID")));
        QCOMPARE(users.rows.size(), 2);
        const QString forged = PasswordHash::make(QStringLiteral("forged"), 1000);
        const QString newName = QStringLiteral("改名") + provider;
        // The modify sends a new name and a forged hash for U2. The insert sends user 30 with a
        // forged hash. Both must be applied without writing the hash.
        const wire::ApplyAnswer applied = client->apply(applyRequest(
            provider, users.columns,
            {modifyRow(users.columns, users.rows[1], {{"uName", newName}, {"uPwdHash", forged}}),
             insertRow(users.columns, {{"ID", 30}, {"uCode", provider.left(8)}, {"uPwdHash", forged}})}));
        QVERIFY2(applied.failed.isEmpty(), qPrintable(applied.failed.value(0).message));
        // U2's stored hash is unchanged, while the name from the same change was written.
        QCOMPARE(storedHash(QStringLiteral("U2")), hashBefore);
        QCOMPARE(m_server->openAccount(hashAccount())
                     ->queryValue(QStringLiteral("select uName from AppUser where uCode = 'U2'"))
                     .toString(),
                 newName);
        // The inserted user got no stored hash.
        QVERIFY(storedHash(provider.left(8)).isEmpty());
        // The inserted user is removed again, so the account is left with SYS and U2 alone.
        client->execute({QStringLiteral("pTmp"), QStringLiteral("delete from AppUser where ID = 30"), {}});

        // The stored hashes still check the logins.
        QVERIFY(
            client->call(QStringLiteral("Login"), {"U2", "u2"}).toMap().contains(QStringLiteral("uCode")));
        // The SYS login goes through with the password set in hashAccount.
        QVERIFY(client->call(QStringLiteral("Login"), {"SYS", "pw-1"}).isValid());
        try {
            // Logging in with the password behind the forged hash is refused with wrongPassword.
            client->call(QStringLiteral("Login"), {"U2", "forged"});
            QFAIL("a forged hash was accepted");
        } catch (const wire::RemoteError& error) {
            QCOMPARE(error.message(), msg::wrongPassword());
        }
        client->disconnect();
    }

    // Two clerks edit the same item of the register from the same first reading: the same column
    // conflicts (the second is told, the first value stays); different columns both land.
    void concurrentEditsOfTheRegister_data() {
        QTest::addColumn<QString>("firstColumn");
        QTest::addColumn<QString>("secondColumn");
        QTest::addColumn<bool>("secondApplies");
        // The same column: the second apply fails with recordChanged. Different columns: both
        // changes land.
        QTest::newRow("same column") << "ItemName"
                                     << "ItemName" << false;
        QTest::newRow("different columns") << "ItemName"
                                           << "GG" << true;
    }

    void concurrentEditsOfTheRegister() {
        QFETCH(QString, firstColumn);
        QFETCH(QString, secondColumn);
        QFETCH(bool, secondApplies);
        // The prefix is cut to six characters, so the data tags give "LUsame" and "LUdiff", and
        // items such as "LUsame001".
        const QString prefix = QStringLiteral("LU%1-").arg(QTest::currentDataTag()).left(6);
        addItems(prefix, 1);
        const QString item = prefix + QStringLiteral("001");
        auto first = m_server->loginAsSys(m_code);
        auto second = m_server->loginAsSys(m_code);
        const QString sql = QStringLiteral("select * from zc_item where ItemNO = '%1'").arg(item);
        // Both clients read the item before either one writes.
        const wire::OpenAnswer one = first->open(openRequest("pZC_Item", sql));
        const wire::OpenAnswer two = second->open(openRequest("pZC_Item", sql));
        QCOMPARE(one.rows.size(), 1);
        const wire::ApplyAnswer firstAnswer = first->apply(applyRequest(
            "pZC_Item", one.columns, {modifyRow(one.columns, one.rows[0], {{firstColumn, "甲"}})}));
        QVERIFY(firstAnswer.failed.isEmpty());
        const wire::ApplyAnswer secondAnswer = second->apply(applyRequest(
            "pZC_Item", two.columns, {modifyRow(two.columns, two.rows[0], {{secondColumn, "乙"}})}));
        if (secondApplies) {
            QVERIFY2(secondAnswer.failed.isEmpty(), qPrintable(secondAnswer.failed.value(0).message));
        } else {
            QCOMPARE(secondAnswer.failed.size(), 1);
            QCOMPARE(secondAnswer.failed[0].message, msg::recordChanged());
        }
        // The first client's value stays in both cases.
        QCOMPARE(value(QStringLiteral("select %1 from zc_item where ItemNO = '%2'").arg(firstColumn, item))
                     .toString(),
                 QStringLiteral("甲"));
        if (secondApplies)
            QCOMPARE(
                value(QStringLiteral("select %1 from zc_item where ItemNO = '%2'").arg(secondColumn, item))
                    .toString(),
                QStringLiteral("乙"));
        first->disconnect();
        second->disconnect();
    }

    // A change set never drops what it cannot write while reporting the row applied.
    void unwritableChangesAreRefused_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("kind"); ///< insert or modify
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("message");
        // Each row gives provider, query, change kind, values and the message the failed row must
        // carry.
        QTest::newRow("insert, unknown column")
            << "pZC_Item"
            << "select * from zc_item where 1=2"
            << "insert" << QVariantMap{{"ItemNO", "UNK-1"}, {"Nope", "x"}} << msg::fieldNotFound("Nope");
        QTest::newRow("modify, unknown column")
            << "pZC_Item"
            << "select * from zc_item"
            << "modify" << QVariantMap{{"Nope", "x"}} << msg::fieldNotFound("Nope");
        // The only value in this change is the hash, which pAppUser withholds, so the row is
        // refused instead of being reported as applied with nothing written.
        QTest::newRow("modify, only a withheld column")
            << "pAppUser"
            << "select * from AppUser"
            << "modify" << QVariantMap{{"uPwdHash", PasswordHash::make("x", 1000)}}
            << msg::fieldNotWritable("uPwdHash");
    }

    void unwritableChangesAreRefused() {
        QFETCH(QString, provider);
        QFETCH(QString, sql);
        QFETCH(QString, kind);
        QFETCH(QVariantMap, values);
        QFETCH(QString, message);
        // Makes sure at least one register row exists.
        addItems(QStringLiteral("UW%1-").arg(QTest::currentDataTag()).left(6), 1);
        auto client = m_server->loginAsSys(m_code);
        wire::OpenAnswer answer = client->open(openRequest(provider, sql));
        // A column Nope, which the table lacks, is added to the column list, and every row gets a
        // NULL for it, so the change can name Nope.
        ColumnList columns = answer.columns;
        ColumnInfo extra;
        extra.name = QStringLiteral("Nope");
        columns.append(extra);
        for (wire::Row& row : answer.rows)
            row.append(QVariant());
        const wire::ChangeRow change = kind == QLatin1String("insert")
                                           ? insertRow(columns, values)
                                           : modifyRow(columns, answer.rows.value(0), values);
        const wire::ApplyAnswer applied = client->apply(applyRequest(provider, columns, {change}));
        QCOMPARE(applied.failed.size(), 1);
        QCOMPARE(applied.failed[0].message, message);
        // The refused insert wrote nothing.
        QCOMPARE(value("select count(*) from zc_item where ItemNO = 'UNK-1'").toInt(), 0);
        client->disconnect();
    }

    // No blob request reads the hash or finds rows by it.
    void hashesAreNoBlobs() {
        auto client = loginWithPassword();
        QVERIFY(client);
        client->open(openRequest("pAppUser", QStringLiteral("select * from AppUser")));
        // Asking for the hash column of user 1 as a blob gives NULL.
        QVERIFY(client->fetchBlob({QStringLiteral("pAppUser"), QStringLiteral("uPwdHash"), {{"ID", 1}}})
                    .isNull());
        const QString hash = storedHash(QStringLiteral("SYS"));
        try {
            // Naming the hash as the locating value finds no row and gets an error answer.
            client->fetchBlob({QStringLiteral("pAppUser"), QStringLiteral("uName"), {{"uPwdHash", hash}}});
            QFAIL("a row was found by its hash");
        } catch (const wire::RemoteError&) {
        }
        client->disconnect();
    }

    void blobFetchedOnDemand() {
        // The bytes contain zero bytes, so the length is passed explicitly and not taken from the
        // first NUL.
        const QByteArray picture("\x89PNG\r\n\x1a\n\0\0-picture", 19);
        auto insert = m_db->prepareNative(
            QStringLiteral("insert into YG_Pict (ID, YGID, Ext, pict) values (?, ?, ?, ?)"));
        insert->bind(1, 501);
        insert->bind(2, 1);
        insert->bind(3, QStringLiteral(".png"));
        insert->bind(4, picture);
        insert->step();
        auto client = m_server->loginAsSys(m_code);
        const wire::OpenAnswer answer =
            client->open(openRequest("pYg_Pict", "select * from yg_pict where ID = 501"));
        const int pict = column(answer, "pict");
        // The open answer carries a DeferredValue in place of the bytes. fetchBlob gets them by
        // provider, column and locating values.
        QCOMPARE(answer.rows[0][pict].metaType(), QMetaType::fromType<wire::DeferredValue>());
        const QVariant fetched = client->fetchBlob(
            {QStringLiteral("pYg_Pict"), QStringLiteral("pict"), {{QStringLiteral("ID"), 501}}});
        QCOMPARE(fetched.toByteArray(), picture);
    }

    void valuesOfEveryColumnType() {
        // Yes/no, decimal, date, float and integers as the wire carries them, straight from storage.
        auto client = m_server->loginAsSys(m_code);
        const wire::OpenAnswer company =
            client->open(openRequest("pCompanyInfo", "select * from CompanyInfo"));
        QVERIFY(!company.rows.isEmpty());
        // Every non-NULL value of the first row must carry the wire type its column declares.
        // Columns of other types are not checked.
        for (int i = 0; i < company.columns.size(); ++i) {
            const QVariant v = company.rows[0][i];
            if (!v.isValid())
                continue;
            switch (company.columns[i].type) {
            case FieldType::Boolean:
                QCOMPARE(v.metaType(), QMetaType::fromType<bool>());
                break;
            case FieldType::Decimal:
                // Decimals travel as text, which keeps their digits, e.g. "17.50" and not 17.5.
                QCOMPARE(v.metaType(), QMetaType::fromType<QString>());
                break;
            case FieldType::DateTime:
                QCOMPARE(v.metaType(), QMetaType::fromType<QDateTime>());
                break;
            case FieldType::Integer:
                QCOMPARE(v.metaType(), QMetaType::fromType<qlonglong>());
                break;
            default:
                break;
            }
        }
        const wire::OpenAnswer mixed =
            client->open(openRequest("pTmp", "select fTaxRate, fIsAudit, fBeginDate from CompanyInfo"));
        // The same three kinds of value are written back through a modify on the generic provider.
        const wire::ApplyAnswer answer =
            client->apply(applyRequest("pTmp", mixed.columns,
                                       {modifyRow(mixed.columns, mixed.rows[0],
                                                  {{"fTaxRate", "17.50"},
                                                   {"fIsAudit", true},
                                                   {"fBeginDate", QDateTime(QDate(2024, 1, 1), QTime())}})}));
        QVERIFY(answer.failed.isEmpty());
        const wire::OpenAnswer again =
            client->open(openRequest("pTmp", "select fTaxRate, fIsAudit, fBeginDate from CompanyInfo"));
        // QVariant's == converts between types: compare the types on their own.
        QCOMPARE(again.rows[0][0].typeId(), QMetaType::QString);
        QCOMPARE(again.rows[0][0].toString(), QStringLiteral("17.50"));
        QCOMPARE(again.rows[0][1].typeId(), QMetaType::Bool);
        QVERIFY(again.rows[0][1].toBool());
        // A date-time with no time set reads back at midnight.
        QCOMPARE(again.rows[0][2].toDateTime(), QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    }

    void reportObjectFollowsItsMainConnection() {
        auto main = m_server->loginAsSys(m_code);
        // The report connection is tied to the session of main.
        auto report = m_server->net().connectReport(*main);
        const wire::OpenAnswer answer =
            report->open(openRequest("pBbPub", "select count(*) as n from zc_item where ItemNO like 'P%'"));
        QCOMPARE(answer.rows[0][0].toInt(), 120);
        main.reset(); // the main connection says bye
        // After main leaves, only the report's session is still active.
        QTRY_COMPARE(m_server->activeSessions(), 1);
        try {
            report->open(openRequest("pBbPub", "select 1 as n"));
            QFAIL("the report object served after its main connection ended");
        } catch (const wire::RemoteError& e) {
            // The report connection gets an error answer, and its connection stays up.
            QVERIFY(!e.connectionLost());
        }
    }

    // ---- Several clients at once ----------------------------------------------------------------------

    void concurrentEditsAndReadsStayConsistent() {
        // One client moves quantity between two rows in change sets of two rows each; another keeps
        // reading the sum. A change set is one transaction, so the sum never changes.
        m_db->executeScript(QStringLiteral("insert into zc_Item (ItemNO, Qty) values ('K1', 500);"
                                           "insert into zc_Item (ItemNO, Qty) values ('K2', 500);"));
        // Failures from either thread are gathered in this list under the mutex and checked once
        // the writer has finished.
        QMutex mutex;
        QStringList problems;
        auto note = [&](const QString& problem) {
            QMutexLocker lock(&mutex);
            problems.append(problem);
        };
        // Cleared when the writer's loop ends or throws, so the reader knows to stop.
        std::atomic<bool> writing{true};
        std::unique_ptr<QThread> writer(QThread::create([&] {
            try {
                auto client = m_server->loginAsSys(m_code);
                const QString sql = QStringLiteral(
                    "select ItemNO, Qty from zc_item where ItemNO in ('K1','K2') order by ItemNO");
                // 60 rounds each move 7 from K1 to K2, so K1 ends at 500 - 420 = 80.
                for (int i = 0; i < 60; ++i) {
                    const wire::OpenAnswer rows = client->open(openRequest("pZC_Item", sql));
                    // Quantities are read again every round, so each modify starts from the
                    // current values.
                    const qint64 k1 = rows.rows[0][1].toLongLong();
                    const qint64 k2 = rows.rows[1][1].toLongLong();
                    const wire::ApplyAnswer answer = client->apply(
                        applyRequest("pZC_Item", rows.columns,
                                     {modifyRow(rows.columns, rows.rows[0], {{"Qty", k1 - 7}}),
                                      modifyRow(rows.columns, rows.rows[1], {{"Qty", k2 + 7}})}));
                    if (!answer.failed.isEmpty())
                        note(QStringLiteral("apply failed: ") + answer.failed[0].message);
                }
            } catch (const std::exception& e) {
                note(QStringLiteral("writer: ") + QString::fromUtf8(e.what()));
            }
            writing = false;
        }));
        writer->start();
        int reads = 0;
        try {
            auto reader = m_server->loginAsSys(m_code);
            // The reader goes on until the writer is done and has read at least 10 times, even if
            // the writer finished first.
            while (writing || reads < 10) {
                const wire::OpenAnswer sum = reader->open(
                    openRequest("pTmp", "select sum(Qty) as total from zc_item where ItemNO in ('K1','K2')"));
                // K1 + K2 starts at 1000, and every change set keeps that sum.
                if (sum.rows[0][0].toLongLong() != 1000)
                    note(QStringLiteral("inconsistent sum %1").arg(sum.rows[0][0].toLongLong()));
                ++reads;
            }
        } catch (const std::exception& e) {
            note(QStringLiteral("reader: ") + QString::fromUtf8(e.what()));
        }
        // Joined before the list is read, so no thread appends to it any more.
        writer->wait();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        // 60 moves of 7 leave K1 at 80.
        QCOMPARE(value(QStringLiteral("select Qty from zc_item where ItemNO = 'K1'")).toInt(), 500 - 60 * 7);
    }

    void logStaysWholeUnderConcurrentAppends() {
        // Two texts go through execute and one through open. All three are logged.
        const QStringList texts{QStringLiteral("update zc_item set BZ = BZ where ItemNO = 'LOG-A'"),
                                QStringLiteral("update zc_item set GG = GG where ItemNO = 'LOG-B'"),
                                QStringLiteral("select count(*) as n from zc_item where ItemNO = 'LOG-C'")};
        QMutex mutex;
        QStringList problems;
        std::vector<std::unique_ptr<QThread>> threads;
        for (const QString& text : texts) {
            // text is captured by value, so each thread keeps its own copy while the loop goes on.
            // Each thread logs in with a client of its own.
            threads.emplace_back(QThread::create([&, text] {
                try {
                    auto client = m_server->loginAsSys(m_code);
                    // 450 statements in all, each at least 50 characters plus a separator, which
                    // is more than the 10240 characters the log keeps.
                    for (int i = 0; i < 150; ++i) {
                        if (text.startsWith(QLatin1String("select")))
                            client->open(openRequest("pTmp", text));
                        else
                            client->execute({QStringLiteral("pTmp"), text, {}});
                    }
                } catch (const std::exception& e) {
                    QMutexLocker lock(&mutex);
                    problems.append(QString::fromUtf8(e.what()));
                }
            }));
            threads.back()->start();
        }
        for (auto& thread : threads)
            thread->wait();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        const QString text = log();
        // The log is full, so it holds exactly the capped length.
        QCOMPARE(text.size(), 10240);
        QStringList entries = text.split(kSeparator);
        // The oldest entry is cut by the length limit and comes last after the split.
        entries.removeLast(); // the oldest entry may be cut
        QVERIFY(entries.size() > 50);
        for (const QString& entry : std::as_const(entries))
            QVERIFY2(texts.contains(entry), qPrintable(entry));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestNetServer)
#include "tst_netserver.moc"
