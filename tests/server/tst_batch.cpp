// The one-transaction statement batch (the call ExecBatch) through a real listener: all statements or
// none, the failing statement's error, the login gate, the statement rule and the statement log.

#include "ServerFixture.h"

#include <QCryptographicHash>
#include <QTest>

using namespace nv;
using namespace nv::test;

namespace {

/// A digest of every row of every table of the database, to tell whether anything at all changed.
QByteArray databaseDigest(Connection& db) {
    // Tables are read in name order and each name is hashed before its rows, so a table that is
    // added, dropped or renamed also changes the digest.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    auto tables = db.prepareNative(QStringLiteral(
        "select name from sqlite_master where type = 'table' and name not like 'sqlite_%' order by name"));
    QStringList names;
    while (tables->step())
        names.append(tables->value(0).toString());
    for (const QString& table : names) {
        hash.addData(table.toUtf8());
        // Sorted row texts: the digest does not depend on the order in which a table hands out its rows.
        auto rows = db.prepareNative(QStringLiteral("select * from \"%1\"").arg(table));
        QStringList texts;
        while (rows->step()) {
            QString text;
            for (int i = 0; i < rows->columns().size(); ++i)
                text += rows->value(i).toString() + QChar(0x1f);
            texts.append(text);
        }
        texts.sort();
        hash.addData(texts.join(QChar(0x1e)).toUtf8());
    }
    return hash.result();
}

qint64 count(Connection& db, const QString& sql) {
    auto query = db.prepareNative(sql);
    // The first column of the first row, or -1 when the query returns no row.
    return query->step() ? query->value(0).toLongLong() : -1;
}

// The provider named in every batch of this test.
const QString kProvider = QStringLiteral("pTmp");

} // namespace

class TestBatch : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestServer> m_server;

    // The server context's statement log. successfulBatchCommitsAllAndLogsEach clears it first, so
    // its checks see only its own batch.
    QString log() { return m_server->context().log.text(); }

private slots:
    void initTestCase() {
        // One server serves every test function, so each test removes the rows and tables it adds.
        m_server = std::make_unique<TestServer>();
        QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    }
    void cleanupTestCase() { m_server.reset(); }

    // In each row the bad statement comes third, after an insert and a delete that would both
    // leave a mark, and before one more insert. An empty error or code column skips that check.
    void failingStatementLeavesEverythingAsBefore_data() {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("error"); // a part of the expected error text
        QTest::addColumn<QString>("code");  // the expected error code
        const QString insertGroup =
            QStringLiteral("insert into AppUserGroup (gName, gMemo, bmid) values ('批组', '', 0)");
        const QString insertMenu =
            QStringLiteral("insert into Sys_GroupFuncRight (UserGroupNo, FuncNodeNo) values ('批组', '01')");
        const QString deleteUsers = QStringLiteral("delete from Sys_GroupFuncRight");
        QTest::newRow("third statement names no table")
            << QStringList{insertGroup, deleteUsers, QStringLiteral("insert into NoSuchTable (a) values (1)"),
                           insertMenu}
            << QStringLiteral("NoSuchTable") << QString();
        QTest::newRow("third statement does not parse")
            << QStringList{insertGroup, deleteUsers, QStringLiteral("insert into AppUserGroup (gName values"),
                           insertMenu}
            << QString() << QString();
        QTest::newRow("third statement refused by the statement rule")
            << QStringList{insertGroup, deleteUsers, QStringLiteral("update AppUser"), insertMenu}
            << QString() << QStringLiteral("statement-refused");
        QTest::newRow("transaction control is refused before anything runs")
            << QStringList{insertGroup, deleteUsers, QStringLiteral("commit"), insertMenu}
            << QStringLiteral("commit") << QString();
    }
    void failingStatementLeavesEverythingAsBefore() {
        QFETCH(QStringList, statements);
        QFETCH(QString, error);
        QFETCH(QString, code);
        auto db = m_server->openAccount();
        // Sys_GroupFuncRight must have rows, otherwise the batch's delete would leave the digest
        // unchanged even if it were committed.
        QVERIFY(count(*db, QStringLiteral("select count(*) from Sys_GroupFuncRight")) > 0);
        const QByteArray before = databaseDigest(*db);

        auto client = m_server->loginAsSys(QStringLiteral("T1"));
        QVector<wire::ExecuteRequest> requests;
        for (const QString& sql : statements)
            requests.append({QString(), sql, {}});
        try {
            client->executeBatch(kProvider, requests);
            QFAIL("the batch went through");
        } catch (const wire::RemoteError& e) {
            if (!error.isEmpty())
                QVERIFY2(e.message().contains(error), qPrintable(e.message()));
            if (!code.isEmpty())
                QCOMPARE(e.code(), code);
        }
        // An unchanged digest shows that the insert and the delete that ran before the failure
        // were both taken back.
        QCOMPARE(databaseDigest(*db), before);

        // The connection goes on working, and a later batch is not part of a left-over transaction.
        QCOMPARE(client->executeBatch(kProvider,
                                      {{QString(), QStringLiteral("delete from AppSelect where 1 = 0"), {}}}),
                 QVector<qint64>{0});
        client->disconnect();
        QCOMPARE(databaseDigest(*db), before);
    }

    void errorIsTheFirstFailingStatements() {
        auto client = m_server->loginAsSys(QStringLiteral("T1"));
        try {
            // The first statement succeeds and the second and third would both fail. Only the
            // second may appear in the error.
            client->executeBatch(
                kProvider, {{QString(), QStringLiteral("delete from AppSelect where 1 = 0"), {}},
                            {QString(), QStringLiteral("insert into FirstMissing (a) values (1)"), {}},
                            {QString(), QStringLiteral("insert into SecondMissing (a) values (1)"), {}}});
            QFAIL("the batch went through");
        } catch (const wire::RemoteError& e) {
            QVERIFY2(e.message().contains(QLatin1String("FirstMissing")), qPrintable(e.message()));
            QVERIFY(!e.message().contains(QLatin1String("SecondMissing")));
        }
        // Because the log holds no SecondMissing, the batch stopped at the first failure and did
        // not run the third statement.
        QVERIFY(!log().contains(QLatin1String("SecondMissing"))); // not even tried
    }

    void successfulBatchCommitsAllAndLogsEach() {
        auto db = m_server->openAccount();
        m_server->context().log.clear();
        auto client = m_server->loginAsSys(QStringLiteral("T1"));
        // The second statement binds :g by name from its parameter map.
        const QVector<qint64> affected = client->executeBatch(
            kProvider,
            {{QString(),
              QStringLiteral("insert into AppUserGroup (gName, gMemo, bmid) values ('好组', '', 0)"),
              {}},
             {QString(),
              QStringLiteral("insert into AppGroupDesktopClass (gName, cName) values (:g, 'mnuA')"),
              {{QStringLiteral("g"), QStringLiteral("好组")}}},
             {QString(),
              QStringLiteral("insert into AppGroupDesktopClass (gName, cName) values ('好组', 'mnuB')"),
              {}},
             {QString(),
              QStringLiteral("update AppGroupDesktopClass set cName = cName where gName = '好组'"),
              {}}});
        // Each insert affects 1 row, and the update touches the two AppGroupDesktopClass rows for
        // the group, which gives 2.
        QCOMPARE(affected, (QVector<qint64>{1, 1, 1, 2}));
        QCOMPARE(count(*db, QStringLiteral("select count(*) from AppGroupDesktopClass where gName = '好组'")),
                 2);
        const QString text = log();
        // The log keeps the SQL as it was sent, with the :g placeholder and not its bound value.
        for (const char* piece : {"values ('好组', '', 0)", "values (:g, 'mnuA')", "values ('好组', 'mnuB')",
                                  "set cName = cName"})
            QVERIFY2(text.contains(QString::fromUtf8(piece)), piece);
        client->disconnect();
        // The rows are removed straight through the account database because the server is shared
        // with later tests.
        db->execute(QStringLiteral("delete from AppGroupDesktopClass where gName = '好组'"));
        db->execute(QStringLiteral("delete from AppUserGroup where gName = '好组'"));
    }

    void tenThousandInsertsInOneBatch() {
        auto db = m_server->openAccount();
        // The table is created straight in the account database, outside the server.
        db->execute(QStringLiteral("create table BatchRows (n integer)"));
        auto client = m_server->loginAsSys(QStringLiteral("T1"));
        QVector<wire::ExecuteRequest> requests;
        for (int i = 0; i < 10000; ++i)
            requests.append({QString(), QStringLiteral("insert into BatchRows (n) values (%1)").arg(i), {}});
        const QVector<qint64> affected = client->executeBatch(kProvider, requests);
        QCOMPARE(affected.size(), 10000);
        QCOMPARE(count(*db, QStringLiteral("select count(*) from BatchRows")), 10000);
        // A failure in the last statement takes all 10,000 rows of the next batch back with it.
        requests.append({QString(), QStringLiteral("insert into NoSuchTable (a) values (1)"), {}});
        QVERIFY_THROWS_EXCEPTION(wire::RemoteError, client->executeBatch(kProvider, requests));
        QCOMPARE(count(*db, QStringLiteral("select count(*) from BatchRows")), 10000);
        client->disconnect();
        db->execute(QStringLiteral("drop table BatchRows"));
    }

    void refusedBeforeLogin() {
        auto db = m_server->openAccount();
        const QByteArray before = databaseDigest(*db);
        auto client = m_server->connect();
        // ConnectAct answers 0 through the wire, so the connection has an account set but no
        // login.
        QCOMPARE(client->call(QStringLiteral("ConnectAct"),
                              {QString(), QStringLiteral("T1"), QString(), QString()}),
                 QVariant(0));
        try {
            client->executeBatch(kProvider,
                                 {{QString(), QStringLiteral("delete from Sys_GroupFuncRight"), {}}});
            QFAIL("a batch ran before login");
        } catch (const wire::RemoteError& e) {
            // The refusal carries the loginRequired code, and the digest below shows that the
            // delete did not run.
            QCOMPARE(e.code(), QString(errc::loginRequired));
        }
        QCOMPARE(databaseDigest(*db), before);
    }

    void malformedBatchIsRefused() {
        auto client = m_server->loginAsSys(QStringLiteral("T1"));
        // Calling ExecBatch by name with a plain string, or with a list holding a number, in place
        // of a list of statements is refused. An empty batch is not refused: it returns an empty
        // list of counts.
        QVERIFY_THROWS_EXCEPTION(
            wire::RemoteError,
            client->call(QStringLiteral("ExecBatch"), {kProvider, QStringLiteral("delete from x")}));
        QVERIFY_THROWS_EXCEPTION(wire::RemoteError,
                                 client->call(QStringLiteral("ExecBatch"), {kProvider, QVariantList{42}}));
        QCOMPARE(client->executeBatch(kProvider, {}), QVector<qint64>{});
    }
};

// A test main without a GUI application.
QTEST_GUILESS_MAIN(TestBatch)
#include "tst_batch.moc"
