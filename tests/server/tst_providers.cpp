// Providers of the main object on a real account database: SQL text replacing the query's, the
// statement rule and log on every statement, declared columns, packets, deferred blobs, filters,
// column flags and the providers this system does not contain.

#include "ServerFixture.h"
#include "server/DmsBb.h"
#include "server/ServerMessages.h"

#include <QTest>

using namespace nv;
using namespace nv::test;

// Each test gets its own new account, seeded with the register and logged in as SYS by init(); the
// fixture is built once in initTestCase, and cleanup drops the login before the next test makes a
// new account.
class TestProviders : public QObject {
    Q_OBJECT

private:
    // Built once and shared by every test; it provides the accounts, the connections, the logins
    // and the statement log.
    std::unique_ptr<ServerFixture> m_fixture;
    // Code of the current test's account, replaced in each init().
    QString m_code;
    // The SYS session that the tests call open, execute, fetch, blob and SetFilter on; it is reset
    // after each test.
    std::unique_ptr<TDatas> m_datas;

    /// 120 register rows (item numbers A001 … A120) in two categories; one row without a grade.
    void seedRegister(Connection& db) {
        // All 120 inserts run in one transaction that is committed explicitly at the end.
        Transaction transaction(db);
        auto insert = db.prepareNative(QStringLiteral(
            "insert into zc_Item (ItemNO, ItemName, ItemType, GG, DjDate) values (?, ?, ?, ?, ?)"));
        for (int i = 1; i <= 120; ++i) {
            insert->reset();
            // arg(i, 3, 10, '0') pads to three digits, so i = 7 gives A007 and i = 120 gives A120;
            // with the padding, text order matches numeric order, which the packet tests rely on
            // for A001 first and A120 last.
            insert->bind(1, QStringLiteral("A%1").arg(i, 3, 10, QLatin1Char('0')));
            insert->bind(2, QStringLiteral("档案%1").arg(i));
            // Odd i gets one category and even i the other, 60 rows each; that count is what the
            // first row of statementRule expects to change.
            insert->bind(3, i % 2 ? QStringLiteral("文书") : QStringLiteral("科技"));
            // Only row 7 is left without a grade (a null GG).
            insert->bind(4, i == 7 ? QVariant() : QVariant(QStringLiteral("秘密")));
            insert->bind(5, QStringLiteral("2024-03-01 09:30:00"));
            insert->step();
        }
        insert.reset();
        transaction.commit();
    }

private slots:
    void initTestCase() {
        m_fixture = std::make_unique<ServerFixture>();
        QVERIFY(m_fixture->isValid());
    }

    void init() {
        m_code = m_fixture->newAccount();
        seedRegister(*m_fixture->openAccount(m_code));
        m_datas = m_fixture->loginAsSys(m_code);
        // The log is cleared last, so the seeding and login statements are gone, and each log
        // check sees the test's own statement as the first entry.
        m_fixture->context().log.clear();
    }

    void cleanup() { m_datas.reset(); }

    void clientSqlReplacesTheQuery() {
        const wire::OpenAnswer first = m_datas->open(
            openRequest("pZC_Item", QStringLiteral("select ItemNO from zc_item where ItemNO='A005'")));
        QCOMPARE(first.columns.size(), 1);
        QCOMPARE(first.rows.size(), 1);
        // Without text the query runs the text it was given last, for the life of the instance.
        const wire::OpenAnswer again = m_datas->open(openRequest("pZC_Item"));
        QCOMPARE(again.rows, first.rows);
        // Designed text of a query never sent any: the whole register.
        QCOMPARE(m_datas->open(openRequest("pZC_Print")).rows.size(), 120);
    }

    void parameters() {
        wire::OpenRequest request =
            openRequest("pTmp", QStringLiteral("select ItemName from zc_item where ItemNO = :no"));
        // The parameter is keyed by its name without the colon, as it appears after :no in the
        // text.
        request.params.insert(QStringLiteral("no"), QStringLiteral("A042"));
        const wire::OpenAnswer answer = m_datas->open(request);
        QCOMPARE(answer.rows.size(), 1);
        QCOMPARE(answer.rows[0][0].toString(), QStringLiteral("档案42"));
    }

    // Each row holds the statement, the error expected (empty for none, "*" for any error other
    // than cancellation), the start of the log entry, and how many rows end with BZ = 'checked'.
    void statementRule_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("logEntry");
        QTest::addColumn<int>("changedRows");
        QTest::newRow("update with set runs")
            << "UPDATE zc_item SET BZ='checked' where ItemType='文书'"
            << ""
            << "UPDATE zc_item SET BZ='checked' where ItemType='文书'" << 60;
        // A refused statement is logged with the prefix "Not Execute: " and changes nothing.
        QTest::newRow("update without set refused")
            << "UPDATE zc_item" << msg::statementCancelled() << "Not Execute: UPDATE zc_item" << 0;
        // The leading blank lets the text past the statement rule, so it reaches the engine, which
        // rejects it; the log shows it without the refusal prefix.
        QTest::newRow("leading blank passes the rule, fails in the engine") << " UPDATE zc_item"
                                                                            << "*"
                                                                            << " UPDATE zc_item" << 0;
    }

    void statementRule() {
        QFETCH(QString, sql);
        QFETCH(QString, error);
        QFETCH(QString, logEntry);
        // errorOf runs the lambda and returns the error text, which is empty when the call
        // succeeds, as the first row's empty error column needs.
        const QString message = errorOf([&] { m_datas->execute(executeRequest("pTmpf", sql)); });
        if (error == QLatin1String("*")) {
            QVERIFY(!message.isEmpty());
            QVERIFY(message != msg::statementCancelled());
        } else {
            QCOMPARE(message, error);
        }
        // Every log entry ends with two CRLF pairs, and the test's entry comes first because
        // init() cleared the log.
        QVERIFY2(m_fixture->context().log.text().startsWith(logEntry + QStringLiteral("\r\n\r\n")),
                 qPrintable(m_fixture->context().log.text()));
        // The count is read through a separate connection to the account, not through the session
        // under test.
        auto db = m_fixture->openAccount(m_code);
        QTEST(db->queryValue(QStringLiteral("select count(*) from zc_item where BZ='checked'")).toInt(),
              "changedRows");
    }

    // The statement rule also guards open: an update without set is refused with the same message
    // and logged as not executed.
    void refusedOpenFailsTheRequest() {
        QCOMPARE(
            errorOf([&] { m_datas->open(openRequest("pTmp", QStringLiteral("update zc_item where 1=1"))); }),
            msg::statementCancelled());
        QVERIFY(m_fixture->context().log.text().startsWith(
            QStringLiteral("Not Execute: update zc_item where 1=1")));
    }

    void declaredColumns() {
        const QString withoutParent = QStringLiteral("select * from BM");
        // pBm declares its columns, so text that does not deliver ParentName fails with
        // fieldNotFound; pTmp declares none and takes the six columns of BM as selected.
        QCOMPARE(errorOf([&] { m_datas->open(openRequest("pBm", withoutParent)); }),
                 msg::fieldNotFound("ParentName"));
        const wire::OpenAnswer generic = m_datas->open(openRequest("pTmp", withoutParent));
        QCOMPARE(generic.columns.size(), 6);
        QVERIFY(!generic.rows.isEmpty());

        // The designed department query delivers exactly the declared columns, in their order.
        const QString designed = QStringLiteral(
            "SELECT A.MC  AS ParentName, B.*\r\nFROM  BM AS B LEFT JOIN  BM AS A ON B.ParentCode=A.ID");
        const wire::OpenAnswer departments = m_datas->open(openRequest("pBm", designed));
        QStringList names;
        for (const ColumnInfo& column : departments.columns)
            names.append(column.name);
        // ParentName is selected first in the text but comes last, as declared; it is read-only
        // because it comes from the join, and ID is the key.
        QCOMPARE(names, (QStringList{"ID", "MC", "ParentCode", "ZT", "S1", "S2", "ParentName"}));
        QVERIFY(departments.columns[6].has(ColumnReadOnly));
        QVERIFY(departments.columns[0].has(ColumnKey));

        // The print query delivers every register column but the remark, whatever its text selects.
        const wire::OpenAnswer print =
            m_datas->open(openRequest("pZC_Print", QStringLiteral("select * from zc_item")));
        // The text selects every column, yet 46 come back and BZ is not among them.
        QCOMPARE(print.columns.size(), 46);
        QCOMPARE(columnIndex(print.columns, "BZ"), -1);
    }

    // packetRows is the number of rows per packet and -1 means all in the open's answer: 120 rows
    // at 50 give 50, 50, 20, and at 40 the third packet is marked last, with no empty fourth one.
    void packets_data() {
        QTest::addColumn<int>("packetRows");
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("50 per packet") << 50 << QList<int>{50, 50, 20};
        QTest::newRow("all at once") << -1 << QList<int>{120};
        QTest::newRow("exact multiple") << 40 << QList<int>{40, 40, 40};
    }

    void packets() {
        QFETCH(int, packetRows);
        QFETCH(QList<int>, sizes);
        const wire::OpenAnswer first = m_datas->open(
            openRequest("pTmpl", QStringLiteral("select ItemNO from zc_item order by ItemNO"), packetRows));
        // The first size recorded is that of the rows the open itself returned; each fetch adds
        // one more.
        QList<int> seen{int(first.rows.size())};
        QStringList numbers;
        for (const wire::Row& row : first.rows)
            numbers.append(row[0].toString());
        bool last = first.last;
        while (!last) {
            // {name, 1} asks for one packet per fetch, and the loop ends on the packet marked
            // last.
            const QVector<wire::FetchAnswer> packets = m_datas->fetch({QStringLiteral("pTmpl"), 1});
            QCOMPARE(packets.size(), 1);
            seen.append(int(packets[0].rows.size()));
            for (const wire::Row& row : packets[0].rows)
                numbers.append(row[0].toString());
            last = packets[0].last;
        }
        QCOMPARE(seen, sizes);
        QCOMPARE(numbers.size(), 120);
        QCOMPARE(numbers.first(), QStringLiteral("A001"));
        QCOMPARE(numbers.last(), QStringLiteral("A120"));
        // The statement was closed after its last row.
        QVERIFY(m_datas->cursor(QStringLiteral("pTmpl")) == nullptr);
        // Once the cursor is gone, a fetch on the provider fails with closedDataset.
        QCOMPARE(errorOf([&] { m_datas->fetch({QStringLiteral("pTmpl"), 1}); }), msg::closedDataset());
    }

    void reopenStartsAgainAndFetchReadsAhead() {
        const QString sql = QStringLiteral("select ItemNO from zc_item order by ItemNO");
        m_datas->open(openRequest("pTmpl", sql, 50));
        // A second open with no text (nullopt) reuses the text and starts again at A001 rather
        // than continuing the first result.
        const wire::OpenAnswer again = m_datas->open(openRequest("pTmpl", std::nullopt, 50));
        QCOMPARE(again.rows.first()[0].toString(), QStringLiteral("A001"));
        // Several packets back to back, stopping after the last.
        const QVector<wire::FetchAnswer> packets = m_datas->fetch({QStringLiteral("pTmpl"), 5});
        // Five packets were asked for, but after the open's 50 rows only 70 remain, so the fetch
        // returns 50 and 20 and stops at the packet marked last.
        QCOMPARE(packets.size(), 2);
        QVERIFY(!packets[0].last);
        QVERIFY(packets[1].last);
        QCOMPARE(packets[1].rows.last()[0].toString(), QStringLiteral("A120"));
    }

    void cursorForFastEncoders() {
        ProviderCursor& cursor = m_datas->openCursor(
            openRequest("pTmp", QStringLiteral("select ItemName, ItemNO from zc_item order by ItemNO")));
        QCOMPARE(cursor.columns().size(), 2);
        QStringList names;
        // readPacket(3, f) calls f once per row with the engine statement and returns how many
        // rows it read; sourceColumn maps a cursor column to the statement column that f reads raw
        // values from.
        const int read = cursor.readPacket(3, [&](const Statement& statement) {
            QCOMPARE(statement.kind(cursor.sourceColumn(1)), ValueKind::Text);
            names.append(QString::fromUtf8(statement.utf8(cursor.sourceColumn(0))));
        });
        QCOMPARE(read, 3);
        QCOMPARE(names, (QStringList{"档案1", "档案2", "档案3"}));
        // The cursor is registered under the provider name, so the next fetch continues the same
        // result and delivers the remaining 117 rows in one packet.
        QCOMPARE(m_datas->cursor(QStringLiteral("pTmp")), &cursor);
        QCOMPARE(m_datas->fetch({QStringLiteral("pTmp"), 1})[0].rows.size(), 117);
    }

    void deferredBlob() {
        auto db = m_fixture->openAccount(m_code);
        const QByteArray picture("\x89PNG\r\n\x1a\n-not-really-a-picture", 27);
        auto insert = db->prepareNative(
            QStringLiteral("insert into YG_Pict (ID, YGID, Ext, pict) values (?, ?, ?, ?)"));
        insert->bind(1, 1);
        insert->bind(2, 10);
        insert->bind(3, QStringLiteral(".jpg"));
        insert->bind(4, picture);
        insert->step();
        // Row 2 has no picture, so its pict value is null.
        db->executeScript(QStringLiteral("insert into YG_Pict (ID, YGID, Ext) values (2, 11, '.bmp')"));

        const wire::OpenAnswer answer =
            m_datas->open(openRequest("pYg_Pict", QStringLiteral("select * from yg_pict order by ID")));
        const int pict = columnIndex(answer.columns, "pict");
        QCOMPARE(answer.columns[pict].type, FieldType::Blob);
        // Non-null blob cells come back as a DeferredValue placeholder, not as bytes; the content
        // is fetched separately through blob().
        QCOMPARE(answer.rows[0][pict].metaType(), QMetaType::fromType<wire::DeferredValue>());
        QVERIFY(!answer.rows[1][pict].isValid()); // a null photo needs no fetch
        QVERIFY(answer.columns[columnIndex(answer.columns, "ID")].has(ColumnKey));

        // The request names the provider, the blob column and the key values that locate the row;
        // a key that matches no row, such as ID 99, fails with recordChanged.
        wire::BlobRequest request{
            QStringLiteral("pYg_Pict"), QStringLiteral("pict"), {{QStringLiteral("ID"), 1}}};
        QCOMPARE(m_datas->blob(request).toByteArray(), picture);
        request.locate = {{QStringLiteral("ID"), 99}};
        QCOMPARE(errorOf([&] { m_datas->blob(request); }), msg::recordChanged());
    }

    void filter() {
        const QString sql = QStringLiteral("select ItemNO, ItemType from zc_item");
        // The filter is set on the query Tmp and applies to opens through pTmp; only the even rows
        // have this category, and of A001 to A010 that leaves A002, A004, A006, A008 and A010,
        // five rows.
        QCOMPARE(call(*m_datas, "SetFilter", {QVariantList{"Tmp", "ItemType = '科技' and ItemNO < 'A011'"}}),
                 QVariant());
        QCOMPARE(m_datas->open(openRequest("pTmp", sql)).rows.size(), 5);
        // Filters belong to their query: Tmpl is not filtered.
        QCOMPARE(m_datas->open(openRequest("pTmpl", sql)).rows.size(), 120);
        // An empty filter text removes the filter, and all 120 rows come back.
        call(*m_datas, "SetFilter", {QVariantList{"Tmp", ""}});
        QCOMPARE(m_datas->open(openRequest("pTmp", sql)).rows.size(), 120);
        QCOMPARE(errorOf([&] {
                     // A query name that does not exist fails with componentNotFound.
                     call(*m_datas, "SetFilter", {QVariantList{"NoSuchQuery", "1=1"}});
                 }),
                 msg::componentNotFound("NoSuchQuery"));
    }

    // Flags are stored as an int combination of the Column flags, and 0 means no flag is set.
    void columnFlags_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("flags");
        QTest::newRow("auto-number of a lending")
            << "pZC_JieChu"
            << "BillNo" << int(ColumnReadOnly | ColumnAutoNumber | ColumnKey);
        QTest::newRow("lending column") << "pZC_JieChu"
                                        << "jcr" << 0;
        QTest::newRow("register number") << "pZC_Item"
                                         << "ItemNO" << int(ColumnKey);
        QTest::newRow("joined department name") << "pAppUserGroup"
                                                << "mc" << int(ColumnReadOnly);
        QTest::newRow("group name locates") << "pAppUserGroup"
                                            << "gName" << int(ColumnKey);
        QTest::newRow("user key") << "pAppUser"
                                  << "ID" << int(ColumnKey);
        QTest::newRow("password hash never written") << "pAppUser"
                                                     << "uPwdHash" << int(ColumnReadOnly);
        QTest::newRow("password hash of a generic query") << "pTmp"
                                                          << "uPwdHash" << int(ColumnReadOnly);
        QTest::newRow("employee's department name") << "pYg"
                                                    << "aBMMC" << int(ColumnReadOnly);
        QTest::newRow("employee's pay method text") << "pYg"
                                                    << "aJSFF" << int(ColumnReadOnly);
        QTest::newRow("settings key") << "pAppSelect"
                                      << "DATASET" << int(ColumnKey);
        QTest::newRow("settings locating, not key") << "pAppSelect"
                                                    << "AUTOUPDATE" << 0;
    }

    void columnFlags() {
        QFETCH(QString, provider);
        QFETCH(QString, column);
        const wire::OpenAnswer answer = m_datas->open(
            provider == QLatin1String("pTmp") ? openRequest(provider, QStringLiteral("select * from AppUser"))
                                              : openRequest(provider));
        const int index = columnIndex(answer.columns, column);
        QVERIFY(index >= 0);
        QTEST(int(answer.columns[index].flags), "flags");
    }

    // Rows read in-process (the values path of the cursor) carry password hashes as null too, under
    // any name; the values of other columns are unaffected.
    void hashesReadAsNull_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("packetRows");
        QTest::newRow("every column") << "select * from AppUser" << -1;
        QTest::newRow("renamed, in packets") << "select uCode, uPwdHash as Secret from AppUser" << 1;
    }

    void hashesReadAsNull() {
        QFETCH(QString, sql);
        QFETCH(int, packetRows);
        auto db = m_fixture->openAccount(m_code);
        // Hashes are written through a direct connection, since client SQL cannot write them.
        db->execute(
            QStringLiteral("update AppUser set uPwdHash = 'pbkdf2-sha256$1$00$00' where uCode = 'SYS'"));
        db->execute(QStringLiteral("insert into AppUser (ID, uCode, uName, gName, uPwdHash) "
                                   "values (2, 'U2', '用户二', '', 'pbkdf2-sha256$1$01$01')"));
        const wire::OpenAnswer first = m_datas->open(openRequest("pTmp", sql, packetRows));
        QVector<wire::Row> rows = first.rows;
        for (bool last = first.last; !last;) {
            const QVector<wire::FetchAnswer> packets = m_datas->fetch({QStringLiteral("pTmp"), 1});
            rows += packets.value(0).rows;
            last = packets.value(0).last;
        }
        QCOMPARE(rows.size(), 2);
        const int code = columnIndex(first.columns, "uCode");
        // Only one of the two names exists in a given result; the other lookup gives -1, so the
        // larger index is the hash column.
        const int hash =
            std::max(columnIndex(first.columns, "uPwdHash"), columnIndex(first.columns, "Secret"));
        QVERIFY(hash >= 0);
        QStringList codes;
        for (const wire::Row& row : rows) {
            codes.append(row[code].toString());
            QVERIFY(row[hash].isNull());
        }
        codes.sort();
        QCOMPARE(codes, (QStringList{"SYS", "U2"}));
    }

    // Client SQL cannot reach the hashes through expressions or conditions either, nor change them;
    // the server's own statements (login, password change) still can.
    void hashesHiddenFromClientExpressions_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("concatenated") << "select uPwdHash || 'x' as h from AppUser" << QVariant();
        QTest::newRow("function") << "select length(uPwdHash) as h from AppUser" << QVariant();
        QTest::newRow("condition as oracle")
            << "select (select count(*) from AppUser where uPwdHash like 'pbkdf2%') as h from AppUser"
            << QVariant(0);
        QTest::newRow("iif") << "select iif(isnull(uPwdHash), 'hidden', 'seen') as h from AppUser"
                             << QVariant(QStringLiteral("hidden"));
        QTest::newRow("alias of a sub-select")
            << "select (select max(u.uPwdHash) from AppUser as u) as h from AppUser" << QVariant();
    }

    void hashesHiddenFromClientExpressions() {
        QFETCH(QString, sql);
        QFETCH(QVariant, value);
        auto db = m_fixture->openAccount(m_code);
        db->execute(
            QStringLiteral("update AppUser set uPwdHash = 'pbkdf2-sha256$1$00$00' where uCode = 'SYS'"));
        const wire::OpenAnswer answer = m_datas->open(openRequest("pTmp", sql, -1));
        QVERIFY(!answer.rows.isEmpty());
        const int column = columnIndex(answer.columns, "h");
        QVERIFY(column >= 0);
        for (const wire::Row& row : answer.rows) {
            // Nullness is compared first, and the text only where a value is expected.
            QCOMPARE(row[column].isNull(), value.isNull());
            if (!value.isNull())
                QCOMPARE(row[column].toString(), value.toString());
        }
    }

    void hashesCannotBeWrittenByClientSql() {
        auto db = m_fixture->openAccount(m_code);
        db->execute(
            QStringLiteral("update AppUser set uPwdHash = 'pbkdf2-sha256$1$00$00' where uCode = 'SYS'"));
        const QString message = errorOf([&] {
            m_datas->execute(executeRequest("pTmpf", "update AppUser set uPwdHash = '' where uCode = 'SYS'"));
        });
        // A client update of the hash column fails with a "not authorized" message, and the stored
        // value is left unchanged.
        QVERIFY2(message.contains(QLatin1String("not authorized")), qPrintable(message));
        QCOMPARE(
            db->queryValue(QStringLiteral("select uPwdHash from AppUser where uCode = 'SYS'")).toString(),
            QStringLiteral("pbkdf2-sha256$1$00$00"));
        // Other columns of the same table stay writable.
        m_datas->execute(executeRequest("pTmpf", "update AppUser set uName = '管理员' where uCode = 'SYS'"));
        QCOMPARE(db->queryValue(QStringLiteral("select uName from AppUser where uCode = 'SYS'")).toString(),
                 QStringLiteral("管理员"));
    }

    void employeeList() {
        auto db = m_fixture->openAccount(m_code);
        // Employees are inserted out of number order; employee 001 points to department 99, for
        // which no BM row exists, so its joined department name is absent.
        db->executeScript(
            QStringLiteral("insert into YGLB (ID, MC) values (3, '正式工');"
                           "insert into BM (ID, MC, ParentCode, ZT) values (501, '档案室', 0, 0);"
                           "insert into YG (ID, BH, XM, BMID, YGLBID, JSFF, YWYBZ, LZ) values (1, '002', "
                           "'李四', 501, 3, 2, 0, 1);"
                           "insert into YG (ID, BH, XM, BMID, YGLBID, JSFF, YWYBZ, LZ) values (2, '001', "
                           "'张三', 99, 3, 1, 1, 0);"));
        const wire::OpenAnswer answer = m_datas->open(openRequest("pYg"));
        QCOMPARE(answer.rows.size(), 2);
        const wire::Row& first = answer.rows[0]; // ordered by number
        QCOMPARE(first[columnIndex(answer.columns, "XM")].toString(), QStringLiteral("张三"));
        QVERIFY(!first[columnIndex(answer.columns, "aBMMC")].isValid()); // no such department
        QCOMPARE(first[columnIndex(answer.columns, "aYGLBMC")].toString(), QStringLiteral("正式工"));
        // The a-columns are texts derived from codes: JSFF 1 and 2 give the two pay-method texts
        // checked here, and YWYBZ 1 and LZ 1 give the same text.
        QCOMPARE(first[columnIndex(answer.columns, "aJSFF")].toString(), QStringLiteral("月薪"));
        QCOMPARE(first[columnIndex(answer.columns, "aYWYBZ")].toString(), QStringLiteral("是"));
        const wire::Row& second = answer.rows[1];
        QCOMPARE(second[columnIndex(answer.columns, "aBMMC")].toString(), QStringLiteral("档案室"));
        QCOMPARE(second[columnIndex(answer.columns, "aJSFF")].toString(), QStringLiteral("计件"));
        QCOMPARE(second[columnIndex(answer.columns, "aLZ")].toString(), QStringLiteral("是"));
        // The photo column of the register is not sent with the rows.
        QVERIFY(!second[columnIndex(answer.columns, "YGIMAGE")].isValid());
    }

    // Rows: a provider of another module is unavailable, an unknown name is not found, a provider
    // with no text fails with noCommandText, and a provider whose table is missing gets an engine
    // error that names the table.
    void missingOrAbsentProviders_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("error");
        QTest::newRow("other module's provider") << "pDq" << msg::providerUnavailable("pDq");
        QTest::newRow("unknown name") << "pNoSuch" << msg::providerNotFound("pNoSuch");
        QTest::newRow("no text yet") << "pZC_Tree" << msg::noCommandText();
        QTest::newRow("table missing") << "pProject"
                                       << "*";
    }

    void missingOrAbsentProviders() {
        QFETCH(QString, provider);
        QFETCH(QString, error);
        const QString message = errorOf([&] { m_datas->open(openRequest(provider)); });
        if (error == QLatin1String("*"))
            QVERIFY(message.contains(QLatin1String("project"), Qt::CaseInsensitive));
        else
            QCOMPARE(message, error);
    }

    void providerNamesIgnoreCase() {
        // The upper-case name still resolves to pZC_Item.
        QCOMPARE(m_datas->open(openRequest("PZC_ITEM", QStringLiteral("select * from zc_item"))).rows.size(),
                 120);
    }

    void notAQuery() {
        const QString message = errorOf([&] {
            // open needs a statement that returns rows, so a delete fails there rather than
            // running.
            m_datas->open(openRequest("pTmp", QStringLiteral("delete from zc_item where ItemNO='A001'")));
        });
        QVERIFY(message.contains(QLatin1String("does not return a result set")));
    }
};

QTEST_GUILESS_MAIN(TestProviders)
#include "tst_providers.moc"
