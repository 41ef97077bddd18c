// Datasets against a real server in the test process (a listener on a loopback port): packets
// fetched while navigating, change sets with a row changed meanwhile by another client, auto-numbers
// assigned on insert, blob values fetched on read, and two datasets applied in one transaction.

#include "TestServer.h"
#include "dataset/ClientDataSet.h"
#include "server/ServerMessages.h"

#include <QTest>

using namespace nv;
using namespace nv::test;

namespace {

// Number of seeded zc_Item rows, which the tests compare counts against: in packets of 50 the
// dataset holds 50 rows after open, then 100, then all 120.
constexpr int kItems = 120;

// Zero-pads to three digits, so 7 gives "N007" and 120 gives "N120". This keeps the text order of
// ItemNO equal to numeric order, which packets() relies on when it compares the n-th row against
// itemNo(n).
QString itemNo(int i) {
    return QStringLiteral("N%1").arg(i, 3, 10, QLatin1Char('0'));
}

// Uses the same three-digit padding as itemNo, so a name seeded for item i can be rebuilt as the
// expected value in checks.
QString itemName(int i) {
    return QStringLiteral("名称%1").arg(i, 3, 10, QLatin1Char('0'));
}

// A fixed 3000-byte pattern (byte i is i*7 cut to a char, byte 0 is zero), so the blob read back
// can be compared byte for byte with a fresh call.
QByteArray photo() {
    QByteArray bytes(3000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    return bytes;
}

/// What the reconcile handler was told.
struct Reconciled {
    QString message;
    // The kind of update whose apply failed, as passed to the handler.
    UpdateKind kind;
    // Read from the dataset while the handler runs, so it shows which row the dataset was
    // positioned on when the failure was reported.
    QString itemNo;
};

} // namespace

// Each test gets a fresh account that is seeded and logged into by init() and released by
// cleanup(). The one server lives from initTestCase to cleanupTestCase, so no test sees another
// test's rows or changes.
class TestDataSetServer : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestServer> m_server;
    // Created anew in init() for every test.
    QString m_account;
    std::unique_ptr<Connection> m_database; ///< the account's database, read directly to check results
    // Logged in as sys after seeding, and the default remote used by dataSet() when no other
    // connection is given.
    std::unique_ptr<wire::RemoteConnection> m_connection;

    // Seeds 120 items, 3 loans in zc_jc whose bh/mc match items 1 to 3, and two YG_Pict rows: ID 1
    // holds photo() and ID 2 has a null pict. DjDate's day is i % 28 + 1, so item 27 gets day 28
    // and item 28 wraps to day 01.
    void seed() {
        QString script;
        for (int i = 1; i <= kItems; ++i)
            script += QStringLiteral("insert into zc_Item (ItemNO, ItemName, ItemType, DjDate) values "
                                     "('%1', '%2', '文书档案', '2024-01-%3');")
                          .arg(itemNo(i), itemName(i))
                          .arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
        for (int i = 1; i <= 3; ++i)
            script += QStringLiteral("insert into zc_jc (BillDate, bh, mc, jcr, jyr) values "
                                     "('2024-05-0%1', '%2', '%3', '王五', '赵六');")
                          .arg(i)
                          .arg(itemNo(i), itemName(i));
        Transaction transaction(*m_database); // one commit, not one per row
        m_database->executeScript(script);
        // One prepared statement inserts both picture rows, binding by position: ID, YGID, then
        // the blob.
        auto picture = m_database->prepareNative(
            QStringLiteral("insert into YG_Pict (ID, YGID, Ext, pict, V1) values (?, ?, 'png', ?, 'a')"));
        picture->bind(1, 1);
        picture->bind(2, 10);
        picture->bind(3, photo());
        // An insert returns no rows, so stepping ends after its single execution.
        while (picture->step()) {
        }
        // Reset and cleared bindings let the same statement run again, with the second row's
        // values bound from scratch.
        picture->reset();
        picture->clearBindings();
        picture->bind(1, 2);
        picture->bind(2, 11);
        // An empty QVariant binds null, giving the null blob that blobFetchedOnRead finds on the
        // second row.
        picture->bind(3, QVariant());
        while (picture->step()) {
        }
        // Releases the statement before the transaction is committed.
        picture.reset();
        transaction.commit();
    }

    // The dataset is named after the provider without its first character, so "pTmp" gives "Tmp".
    // A packetRows of -1 brings every row with the open, as packets_data shows. When no connection
    // is passed, m_connection is used, so a second client can be given explicitly.
    std::unique_ptr<ClientDataSet> dataSet(const QString& provider, const QString& sql = QString(),
                                           int packetRows = -1,
                                           wire::RemoteConnection* connection = nullptr) {
        auto result = std::make_unique<ClientDataSet>(provider.mid(1));
        result->setRemoteServer(connection ? connection : m_connection.get());
        result->setProviderName(provider);
        result->setCommandText(sql);
        result->setPacketRecords(packetRows);
        return result;
    }

    // Reads the account's database directly, bypassing the server, to check what an apply really
    // stored.
    QVariant stored(const QString& sql) { return m_database->queryValue(sql); }

private slots:
    void initTestCase() {
        // Starts with no accounts; each test creates its own in init().
        m_server = std::make_unique<TestServer>(TestServerSetup{.accounts = {}});
        QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    }

    // Seeding goes through the direct database connection and finishes before the remote login.
    void init() {
        m_account = m_server->newAccount();
        m_database = m_server->openAccount(m_account);
        seed();
        m_connection = m_server->loginAsSys(m_account);
    }

    // Drops the remote session before the direct database handle; the server itself stays up for
    // the next test.
    void cleanup() {
        m_connection.reset();
        m_database.reset();
    }

    void cleanupTestCase() { m_server.reset(); }

    // firstCount is the recordCount expected right after open: one packet of 50, or all 120 rows
    // when packetRows is -1.
    void packets_data() {
        QTest::addColumn<int>("packetRows");
        QTest::addColumn<int>("firstCount");
        QTest::newRow("packets of 50") << 50 << 50;
        QTest::newRow("all rows at once") << -1 << kItems;
    }

    // The first packet comes with the open; further ones while navigating passes the last row received.
    void packets() {
        QFETCH(int, packetRows);
        QFETCH(int, firstCount);
        auto items = dataSet("pTmpl", "select * from zc_Item order by ItemNO", packetRows);
        items->open();
        QCOMPARE(items->recordCount(), firstCount);
        QCOMPARE(items->allFetched(), firstCount == kItems);
        QCOMPARE(items->fieldByName("ItemNO").asString(), itemNo(1));
        // The column was seeded from a text literal but is typed as a date-time field.
        QCOMPARE(items->fieldByName("DjDate").dataType(), FieldType::DateTime);
        int seen = 0;
        QList<int> counts;
        while (!items->eof()) {
            ++seen;
            QCOMPARE(items->fieldByName("ItemNO").asString(), itemNo(seen));
            if (seen % 50 == 0)
                counts.append(items->recordCount());
            items->next();
        }
        QCOMPARE(seen, kItems);
        QVERIFY(items->allFetched());
        QCOMPARE(items->recordCount(), kItems);
        if (packetRows == 50)
            QCOMPARE(counts, (QList<int>{50, 100})); // row 51 brought the second packet
    }

    // After open, 50 rows are loaded, and fetchMore adds the next 50, giving 100. locate for
    // "n115" matches "N115" case-insensitively beyond the loaded rows, so it fetches the rest.
    // After that, fetchMore has nothing left and returns 0.
    void fetchedOnDemand() {
        auto items = dataSet("pTmpl", "select * from zc_Item order by ItemNO", 50);
        items->open();
        QCOMPARE(items->fetchMore(), 50);
        QCOMPARE(items->recordCount(), 100);
        QVERIFY(items->locate("ItemNO", {"n115"}, LocateCaseInsensitive));
        QCOMPARE(items->recNo(), 115);
        QVERIFY(items->allFetched());
        QCOMPARE(items->fetchMore(), 0);
        items->setRecNo(1);
        items->last();
        QCOMPARE(items->fieldByName("ItemNO").asString(), itemNo(kItems));
    }

    // Skip leaves the failed change pending (one change left, local name "B"). Cancel drops it,
    // bringing back the name last received.
    void applyWithRowChangedMeanwhile_data() {
        QTest::addColumn<int>("action"); // a ReconcileAction
        QTest::addColumn<int>("pendingAfter");
        QTest::addColumn<QString>("localName");
        QTest::newRow("skip keeps it pending") << int(ReconcileAction::Skip) << 1 << "B";
        QTest::newRow("cancel undoes it") << int(ReconcileAction::Cancel) << 0 << itemName(2);
    }

    // The row another client changed in between fails alone; the others are stored, and
    // cancelUpdates brings the rows back as last received.
    void applyWithRowChangedMeanwhile() {
        QFETCH(int, action);
        QFETCH(int, pendingAfter);
        QFETCH(QString, localName);
        auto items = dataSet("pTmp", "select * from zc_Item order by ItemNO");
        items->open();
        QList<Reconciled> reconciled;
        // Called once for each row that fails. Its return value, taken from the test data, decides
        // what happens to that change.
        items->events().onReconcileError = [&](ClientDataSet& ds, const QString& message, UpdateKind kind) {
            reconciled.append({message, kind, ds.fieldByName("ItemNO").asString()});
            return ReconcileAction(action);
        };
        items->edit();
        items->fieldByName("ItemName").setValue("A");
        items->next();
        items->edit();
        items->fieldByName("ItemName").setValue("B");
        items->next();
        items->deleteRecord();
        QCOMPARE(items->changeCount(), 3);

        // A separate login, so the update comes from another client.
        auto other = m_server->loginAsSys(m_account);
        auto command = dataSet("pTmp", "update zc_Item set ItemName = '别人改的' where ItemNO = 'N002'", -1,
                               other.get());
        // execute() runs the command text and returns the number of rows affected.
        QCOMPARE(command->execute(), 1);

        items->first();
        // The return value counts the failed rows: here only N002.
        QCOMPARE(items->applyUpdates(-1), 1);
        QCOMPARE(reconciled.size(), 1);
        QCOMPARE(reconciled[0].message, msg::recordChanged());
        QCOMPARE(reconciled[0].kind, UpdateKind::Modify);
        QCOMPARE(reconciled[0].itemNo, itemNo(2)); // positioned on the failed row
        QCOMPARE(stored("select ItemName from zc_Item where ItemNO = 'N001'").toString(),
                 QStringLiteral("A"));
        QCOMPARE(stored("select ItemName from zc_Item where ItemNO = 'N002'").toString(),
                 QStringLiteral("别人改的"));
        QCOMPARE(stored("select count(*) from zc_Item where ItemNO = 'N003'").toInt(), 0);
        QCOMPARE(items->changeCount(), pendingAfter);
        QVERIFY(items->locate("ItemNO", {itemNo(2)}));
        QCOMPARE(items->fieldByName("ItemName").asString(), localName);

        // Only pending changes are undone. N003's delete was already stored, so 119 rows remain,
        // and N001 keeps "A" because its applied value became the received one.
        items->cancelUpdates();
        QCOMPARE(items->changeCount(), 0);
        QCOMPARE(items->recordCount(), kItems - 1);
        QVERIFY(items->locate("ItemNO", {itemNo(2)}));
        QCOMPARE(items->fieldByName("ItemName").asString(), itemName(2));
        items->first();
        QCOMPARE(items->fieldByName("ItemName").asString(), QStringLiteral("A"));
    }

    // The new loan has no BillNo until it is applied. The database then assigns it, and it must
    // exceed 3 because three loans were seeded. The dataset then shows the stored BillNo, and the
    // date set as a QDate comes back as a date-time at midnight.
    void autoNumberAfterInsert() {
        auto loans = dataSet("pZC_JieChu");
        loans->open();
        QCOMPARE(loans->recordCount(), 3);
        loans->append();
        loans->fieldByName("BillDate").setValue(QDate(2024, 6, 1));
        loans->fieldByName("bh").setValue(itemNo(10));
        loans->fieldByName("mc").setValue(itemName(10));
        loans->fieldByName("jcr").setValue(QStringLiteral("王五"));
        loans->post();
        QVERIFY(loans->fieldByName("BillNo").isNull());
        QCOMPARE(loans->applyUpdates(-1), 0);
        QCOMPARE(loans->changeCount(), 0);
        const qint64 billNo = stored("select BillNo from zc_jc where bh = 'N010'").toLongLong();
        QVERIFY(billNo > 3);
        QCOMPARE(loans->fieldByName("BillNo").asInteger(), billNo);
        QCOMPARE(loans->fieldByName("BillDate").asDateTime(), QDateTime(QDate(2024, 6, 1), QTime(0, 0)));
    }

    // The server log is cleared first, so the checks on "pict" only see requests made by this
    // test. The blob is reported as present and shown as "(BLOB)", but its bytes are requested
    // only when value() is read. The second row was seeded with a null blob.
    void blobFetchedOnRead() {
        auto pictures = dataSet("pYg_Pict");
        m_server->context().log.clear();
        pictures->open();
        Field& pict = pictures->fieldByName("pict");
        QCOMPARE(pict.dataType(), FieldType::Blob);
        QVERIFY(!pict.isNull());
        QCOMPARE(pict.displayText(), QStringLiteral("(BLOB)"));
        QVERIFY(!m_server->context().log.text().contains(QLatin1String("\"pict\""))); // not read yet
        QCOMPARE(pict.value().toByteArray(), photo());
        QVERIFY(m_server->context().log.text().contains(QLatin1String("\"pict\"")));
        pictures->next();
        QVERIFY(pict.isNull());
        QVERIFY(!pict.value().isValid());

        // A row whose blob was never fetched can still be changed.
        pictures->first();
        pictures->edit();
        pictures->fieldByName("V1").setValue(QStringLiteral("b"));
        pictures->post();
        QCOMPARE(pictures->applyUpdates(-1), 0);
        QCOMPARE(stored("select V1 from YG_Pict where ID = 1").toString(), QStringLiteral("b"));
        // Still 3000 bytes, so applying the V1 edit left the blob that was never fetched as it
        // was.
        QCOMPARE(stored("select length(pict) from YG_Pict where ID = 1").toInt(), photo().size());
    }

    // The conflict case removes the loan row behind the dataset's back, so its delete fails.
    void applyTogether_data() {
        QTest::addColumn<bool>("conflict");
        QTest::newRow("all rows stored") << false;
        QTest::newRow("one row fails, nothing stored") << true;
    }

    // A return: the return row is inserted and the loan deleted in one transaction.
    void applyTogether() {
        QFETCH(bool, conflict);
        auto returns = dataSet("pZC_Gh");
        auto loans = dataSet("pZC_JieChu");
        returns->open();
        loans->open();
        QCOMPARE(returns->recordCount(), 0);
        QVERIFY(loans->locate("bh", {itemNo(1)}));
        returns->append();
        // The return copies the loan's columns, then adds its own return date.
        for (const char* name : {"BillDate", "bh", "mc", "jcr", "jyr"})
            returns->fieldByName(name).setValue(loans->fieldByName(name).value());
        returns->fieldByName("ghrq").setValue(QDate(2024, 6, 2));
        returns->post();
        loans->deleteRecord();
        if (conflict)
            m_database->execute(QStringLiteral("delete from zc_jc where bh = 'N001'"));

        // When one row fails, the whole call throws. Both datasets keep their pending changes, and
        // zc_gh stays empty, so the already-sent insert of the return was rolled back. BillNo
        // stays null.
        if (conflict) {
            try {
                ClientDataSet::applyUpdatesTogether({returns.get(), loans.get()});
                QFAIL("applied although a row failed");
            } catch (const DataSetError& error) {
                QVERIFY2(error.message().contains(msg::recordChanged()), qPrintable(error.message()));
            }
            QCOMPARE(returns->changeCount(), 1);
            QCOMPARE(loans->changeCount(), 1);
            QCOMPARE(stored("select count(*) from zc_gh").toInt(), 0);
            QVERIFY(returns->fieldByName("BillNo").isNull());
            return;
        }
        ClientDataSet::applyUpdatesTogether({returns.get(), loans.get()});
        QCOMPARE(returns->changeCount(), 0);
        QCOMPARE(loans->changeCount(), 0);
        QCOMPARE(stored("select count(*) from zc_gh where bh = 'N001'").toInt(), 1);
        QCOMPARE(stored("select count(*) from zc_jc where bh = 'N001'").toInt(), 0);
        // The return's auto-numbered BillNo comes back into the dataset after a successful apply.
        QCOMPARE(returns->fieldByName("BillNo").asInteger(), stored("select BillNo from zc_gh").toLongLong());
    }

    // A failed open throws the server's error and leaves the dataset closed. Changing the command
    // text then lets the same dataset open normally.
    void refusedOpenKeepsItClosed() {
        auto query = dataSet("pTmp", "select * from no_such_table");
        QVERIFY_THROWS_EXCEPTION(wire::RemoteError, query->open());
        QVERIFY(!query->active());
        query->setCommandText(QStringLiteral("select ItemNO from zc_Item where ItemNO = 'N007'"));
        query->open();
        QCOMPARE(query->fieldCount(), 1);
        QCOMPARE(query->fieldByName("ItemNO").asString(), itemNo(7));
    }

    void executeAndDeclaredFields() {
        auto command = dataSet("pTmp", "delete from zc_Item where ItemNO = 'N120'");
        // Deleting N120 leaves 119 items, which the lookup count below relies on.
        QCOMPARE(command->execute(), 1);

        // Declared fields come first with their captions; a declared field the result lacks is refused.
        auto lookup = dataSet("pTmp", "select ItemNO as Code, ItemName as Name, ItemType from zc_Item");
        // A declared field with a size and caption. Opening places it first, followed by the
        // remaining result columns, Name and ItemType, giving three fields. After close, only the
        // declared field remains, and a result without a Code column is refused.
        FieldDef code;
        code.name = QStringLiteral("Code");
        code.size = 20;
        code.displayLabel = QStringLiteral("代码");
        lookup->addFieldDef(code);
        lookup->open();
        QCOMPARE(lookup->fieldCount(), 3);
        QCOMPARE(lookup->field(0).displayLabel(), QStringLiteral("代码"));
        QCOMPARE(lookup->field(1).fieldName(), QStringLiteral("Name"));
        QCOMPARE(lookup->recordCount(), kItems - 1);
        lookup->close();
        QCOMPARE(lookup->fieldCount(), 1);
        lookup->setCommandText(QStringLiteral("select ItemName from zc_Item"));
        QVERIFY_THROWS_EXCEPTION(DataSetError, lookup->open());
        QVERIFY(!lookup->active());
    }
};

// Builds main with a core application object and no GUI.
QTEST_GUILESS_MAIN(TestDataSetServer)
#include "tst_dataset_server.moc"
