// Change sets turned into INSERT, UPDATE and DELETE statements: locating rows per provider and mode,
// rows changed by someone else meanwhile, rows that hit more than one record, auto-numbers, error
// limits and several change sets applied together.

#include "ServerFixture.h"
#include "server/ServerMessages.h"

#include <QTest>

using namespace nv;
using namespace nv::test;

// Checks how change sets sent to the server are turned into row writes and what the server reports
// back. Each test gets a new account from the shared fixture. A second connection (m_other) seeds
// the account and plays a concurrent user, and a sys login (m_datas) opens providers and applies
// changes. The usual path is to read a provider's rows, let m_other alter the database, and build
// modify, delete or insert entries from the columns and rows just read. The test then applies them
// and compares the answer's failed and assigned lists, whose indexes are positions in the change
// set, with what m_other reads back.
class TestResolver : public QObject {
    Q_OBJECT

private:
    // Built once in initTestCase and shared by every test; each test only takes a new account from
    // it.
    std::unique_ptr<ServerFixture> m_fixture;
    // Account code from newAccount; both the other-user connection and the sys login are opened on
    // it, so they see the same data.
    QString m_code;
    std::unique_ptr<TDatas> m_datas;
    std::unique_ptr<Connection> m_other; ///< another user's connection to the same database

    // Every check reads through the other user's connection, not through the session that applied
    // the change set.
    QVariant value(const QString& sql) { return m_other->queryValue(sql); }

    // Three zc_Item rows N1 to N3, with N2 lacking GG and N3 lacking Config, plus two zc_jc loans
    // for N1 and N2; tests pick rows by these numbers through ordered reads.
    void seed() {
        m_other->executeScript(QStringLiteral("insert into zc_Item (ItemNO, ItemName, GG, ItemType, Config) "
                                              "values ('N1', '合同', '秘密', '文书', '一号柜');"
                                              "insert into zc_Item (ItemNO, ItemName, GG, ItemType, Config) "
                                              "values ('N2', '图纸', NULL, '科技', '二号柜');"
                                              "insert into zc_Item (ItemNO, ItemName, GG, ItemType, Config) "
                                              "values ('N3', '发票', '公开', '财务', NULL);"
                                              "insert into zc_jc (BillDate, bh, mc, jcr, jyr) values "
                                              "('2024-05-06', 'N1', '合同', '王五', '赵六');"
                                              "insert into zc_jc (BillDate, bh, mc, jcr, jyr) values "
                                              "('2024-05-07', 'N2', '图纸', '王五', '孙七');"));
    }

    /// Opens a provider and returns its answer (every row at once).
    wire::OpenAnswer read(const QString& provider, const QString& sql) {
        return m_datas->open(openRequest(provider, sql));
    }

private slots:
    // A fixture that failed to start stops the whole run here.
    void initTestCase() {
        m_fixture = std::make_unique<ServerFixture>();
        QVERIFY(m_fixture->isValid());
    }

    // The order matters: the account must exist before either connection opens, the seed runs
    // before the sys login, and the log is cleared last so that log checks in a test see only that
    // test's statements.
    void init() {
        m_code = m_fixture->newAccount();
        m_other = m_fixture->openAccount(m_code);
        seed();
        m_datas = m_fixture->loginAsSys(m_code);
        m_fixture->context().log.clear();
    }

    // The sys session is closed before the other connection; the fixture itself lives on for the
    // next test.
    void cleanup() {
        m_datas.reset();
        m_other.reset();
    }

    // pZC_Item fails only when the row's ItemNO itself changed, while pTmp fails on any changed
    // value. A no-op update like Config=Config leaves every value equal and so still lets pTmp
    // find the row.
    void changedMeanwhile_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("otherUser");
        QTest::addColumn<bool>("fails");
        QTest::newRow("register row renumbered")
            << "pZC_Item"
            << "update zc_Item set ItemNO='N1x' where ItemNO='N1'" << true;
        QTest::newRow("register row, other column changed")
            << "pZC_Item"
            << "update zc_Item set Config='三号柜' where ItemNO='N1'" << false;
        QTest::newRow("generic query, other column changed")
            << "pTmp"
            << "update zc_Item set Config='三号柜' where ItemNO='N1'" << true;
        QTest::newRow("generic query, nothing changed")
            << "pTmp"
            << "update zc_Item set Config=Config where ItemNO='N1'" << false;
    }

    // Reading ordered by ItemNO puts N1 at rows[0] and N3 at rows[2]; only N1 is touched by the
    // other user.
    void changedMeanwhile() {
        QFETCH(QString, provider);
        QFETCH(QString, otherUser);
        QFETCH(bool, fails);
        const wire::OpenAnswer answer =
            read(provider, QStringLiteral("select * from zc_item order by ItemNO"));
        m_other->execute(otherUser);
        // Two edits in one change set: the first row may fail, the second is committed in any case.
        const wire::ApplyAnswer result = m_datas->apply(
            applyRequest(provider, answer.columns,
                         {modifyRow(answer.columns, answer.rows[0], {{"ItemName", "合同（改）"}}),
                          modifyRow(answer.columns, answer.rows[2], {{"ItemName", "发票（改）"}})}));
        // A failure is reported by the change's position in the set, so N1's edit appears as index
        // 0.
        QCOMPARE(result.failed.size(), fails ? 1 : 0);
        if (fails) {
            QCOMPARE(result.failed[0].index, 0);
            QCOMPARE(result.failed[0].message, msg::recordChanged());
        }
        // N1's new name is present only when its row could still be located.
        QCOMPARE(value("select count(*) from zc_item where ItemName='合同（改）'").toInt(), fails ? 0 : 1);
        QCOMPARE(value("select ItemName from zc_item where ItemNO='N3'").toString(),
                 QStringLiteral("发票（改）"));
    }

    // pTmp has to find each row by all its columns; rows[1] is N2 with a null GG and rows[2] is N3
    // with a null Config.
    void nullValuesLocateWithIsNull() {
        // Row N2 has no grade and N3 no storage place: "all columns" must still find them.
        const wire::OpenAnswer answer = read("pTmp", QStringLiteral("select * from zc_item order by ItemNO"));
        const wire::ApplyAnswer result = m_datas->apply(applyRequest(
            "pTmp", answer.columns,
            {modifyRow(answer.columns, answer.rows[1], {{"GG", "机密"}}), deleteRow(answer.rows[2])}));
        QVERIFY(result.failed.isEmpty());
        QCOMPARE(value("select GG from zc_item where ItemNO='N2'").toString(), QStringLiteral("机密"));
        QCOMPARE(value("select count(*) from zc_item where ItemNO='N3'").toInt(), 0);
        // The log shows the statements as they reached the engine, values as parameters.
        QVERIFY(m_fixture->context().log.text().startsWith(QStringLiteral("delete from \"zc_item\" where ")));
        QVERIFY(m_fixture->context().log.text().contains(
            QStringLiteral("update \"zc_item\" set \"GG\" = ? where ")));
    }

    // YG_Pict gets a blob through a bound parameter, and AppSelect gets a row whose DATASELECT is
    // text. Each is then edited through pTmp in a column other than those.
    void blobsAndMemosNeverLocate() {
        auto insert = m_other->prepareNative(
            QStringLiteral("insert into YG_Pict (ID, YGID, Ext, pict) values (1, 5, '.jpg', ?)"));
        insert->bind(1, QByteArray("JFIF-bytes"));
        insert->step();
        m_other->execute(QStringLiteral("insert into AppSelect (DATASET, FIELDNAME, AUTOUPDATE, DATASELECT, "
                                        "DefaultRow) values ('Yg', 'XM', 0, 'long text', 1)"));
        // The photo was never fetched and the memo is long text: neither may take part in locating.
        for (const char* sql : {"select * from yg_pict", "select * from AppSelect"}) {
            // Both tables are read through the same generic provider, so the edited column is
            // picked by the first column's name: V1 for YG_Pict, DefaultRow for AppSelect.
            const wire::OpenAnswer answer = read("pTmp", QString::fromLatin1(sql));
            const QString column = answer.columns[0].name == QLatin1String("ID")
                                       ? QStringLiteral("V1")
                                       : QStringLiteral("DefaultRow");
            const wire::ApplyAnswer result = m_datas->apply(applyRequest(
                "pTmp", answer.columns, {modifyRow(answer.columns, answer.rows[0], {{column, 2}})}));
            // value(0) yields an empty entry when nothing failed, so the message print is safe in
            // both cases.
            QVERIFY2(result.failed.isEmpty(), qPrintable(result.failed.value(0).message));
        }
        // V1 was sent as the integer 2 and is compared as the text "2".
        QCOMPARE(value("select V1 from YG_Pict").toString(), QStringLiteral("2"));
        QCOMPARE(value("select DefaultRow from AppSelect").toInt(), 2);
    }

    // A second N1 row makes ItemNO, which pZC_Item locates by, match two records.
    void sameNumberTwice() {
        m_other->execute(QStringLiteral("insert into zc_Item (ItemNO, ItemName) values ('N1', '合同副本')"));
        const wire::OpenAnswer answer =
            read("pZC_Item", QStringLiteral("select * from zc_item order by ItemNO, ItemName"));
        // The three seeded rows plus the duplicate. Ordering by ItemNO then ItemName puts both N1
        // rows at rows[0] and rows[1], N2 at rows[2] and N3 at rows[3].
        QCOMPARE(answer.rows.size(), 4);
        const wire::ApplyAnswer result = m_datas->apply(applyRequest(
            "pZC_Item", answer.columns,
            {modifyRow(answer.columns, answer.rows[0], {{"BZ", "改了"}}),
             modifyRow(answer.columns, answer.rows[2], {{"BZ", "改了"}}), deleteRow(answer.rows[1]),
             insertRow(answer.columns, {{"ItemNO", "N9"}, {"ItemName", "新档案"}})}));
        // The set holds: 0 edits an N1 row, 1 edits N2, 2 deletes the other N1 row, 3 inserts N9.
        // Only the two changes aimed at N1 fail.
        QCOMPARE(result.failed.size(), 2);
        QCOMPARE(result.failed[0].index, 0);
        QCOMPARE(result.failed[0].message, msg::moreThanOneRecord());
        QCOMPARE(result.failed[1].index, 2);
        QCOMPARE(result.failed[1].message, msg::moreThanOneRecord());
        // Both N1 rows are as they were; the other rows of the set are committed.
        QCOMPARE(value("select count(*) from zc_item where ItemNO='N1'").toInt(), 2);
        // Neither N1 row received the BZ edit, and neither was deleted.
        QCOMPARE(value("select count(*) from zc_item where ItemNO='N1' and BZ is not null").toInt(), 0);
        QCOMPARE(value("select BZ from zc_item where ItemNO='N2'").toString(), QStringLiteral("改了"));
        QCOMPARE(value("select ItemName from zc_item where ItemNO='N9'").toString(),
                 QStringLiteral("新档案"));
    }

    // pZC_JieChu finds a loan to delete by BillNo alone, so the other user's changes to jyr and mc
    // do not stop the delete.
    void lendingDeletedByBillNoAlone() {
        const wire::OpenAnswer answer =
            read("pZC_JieChu", QStringLiteral("select * from zc_jc order by BillNo"));
        // Everything but the record number changed meanwhile: the row is still found.
        m_other->execute(QStringLiteral("update zc_jc set jyr='周八', mc='合同（新）' where bh='N1'"));
        const wire::ApplyAnswer result =
            m_datas->apply(applyRequest("pZC_JieChu", answer.columns, {deleteRow(answer.rows[0])}));
        QVERIFY(result.failed.isEmpty());
        QCOMPARE(value("select count(*) from zc_jc").toInt(), 1);
        // The whole delete is checked, including the trailing blank line, so any extra locate
        // column would break the match.
        QVERIFY(m_fixture->context().log.text().startsWith(
            QStringLiteral("delete from \"zc_jc\" where \"BillNo\" is ?\r\n\r\n")));
    }

    // The where 1=2 read returns the provider's columns with no rows, which is enough to build
    // inserts.
    void autoNumberReturned() {
        const wire::OpenAnswer answer = read("pZC_JieChu", QStringLiteral("select * from zc_jc where 1=2"));
        const wire::ApplyAnswer result = m_datas->apply(
            applyRequest("pZC_JieChu", answer.columns,
                         {insertRow(answer.columns, {{"bh", "N3"}, {"mc", "发票"}, {"BillNo", 777}}),
                          insertRow(answer.columns,
                                    {{"bh", "N2"}, {"jcrq", QDateTime(QDate(2024, 6, 1), QTime(8, 0))}})}));
        // Each insert yields one assigned entry: its change index, the auto-number column and the
        // number the database gave it.
        QVERIFY(result.failed.isEmpty());
        QCOMPARE(result.assigned.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(result.assigned[i].index, i);
            QCOMPARE(result.assigned[i].column, QStringLiteral("BillNo"));
        }
        // The client's value for the auto-number is not written; the database's numbers come back.
        QCOMPARE(value(QStringLiteral("select bh from zc_jc where BillNo=%1").arg(result.assigned[0].value))
                     .toString(),
                 QStringLiteral("N3"));
        QCOMPARE(value(QStringLiteral("select jcrq from zc_jc where BillNo=%1").arg(result.assigned[1].value))
                     .toDateTime(),
                 QDateTime(QDate(2024, 6, 1), QTime(8, 0)));
        // The client's 777 for BillNo was dropped, so no loan carries it.
        QCOMPARE(value("select count(*) from zc_jc where BillNo=777").toInt(), 0);
    }

    // A 60-character ItemNO is expected to be rejected by the engine, whose message names the
    // column. The second insert is still committed under the default error limit.
    void failedRowsReportEngineMessages() {
        const wire::OpenAnswer answer = read("pZC_Item", QStringLiteral("select * from zc_item where 1=2"));
        const wire::ApplyAnswer result = m_datas->apply(
            applyRequest("pZC_Item", answer.columns,
                         {insertRow(answer.columns, {{"ItemNO", QString(60, QLatin1Char('9'))}}),
                          insertRow(answer.columns, {{"ItemNO", "N7"}})}));
        QCOMPARE(result.failed.size(), 1);
        QCOMPARE(result.failed[0].index, 0);
        QVERIFY2(result.failed[0].message.contains(QLatin1String("ItemNO")),
                 qPrintable(result.failed[0].message));
        QCOMPARE(value("select count(*) from zc_item where ItemNO='N7'").toInt(), 1);
    }

    // The last argument, 0, is the number of failures allowed. Deleting N2 meanwhile makes rows[1]
    // fail, which exceeds the limit.
    void errorLimit() {
        const wire::OpenAnswer answer =
            read("pZC_Item", QStringLiteral("select * from zc_item order by ItemNO"));
        m_other->execute(QStringLiteral("delete from zc_item where ItemNO='N2'"));
        const wire::ApplyAnswer result =
            m_datas->apply(applyRequest("pZC_Item", answer.columns,
                                        {modifyRow(answer.columns, answer.rows[0], {{"BZ", "a"}}),
                                         modifyRow(answer.columns, answer.rows[1], {{"BZ", "b"}}),
                                         modifyRow(answer.columns, answer.rows[2], {{"BZ", "c"}})},
                                        0));
        // One failure is more than none allowed: nothing is kept, and every row says so.
        QCOMPARE(result.failed.size(), 3);
        // The row that really failed keeps its own reason; the others only report that they were
        // not applied.
        QCOMPARE(result.failed[1].message, msg::recordChanged());
        QCOMPARE(result.failed[0].message, msg::notApplied());
        QCOMPARE(result.failed[2].message, msg::notApplied());
        // No BZ value survives, so the two edits that did locate their rows were rolled back.
        QCOMPARE(value("select count(*) from zc_item where BZ is not null").toInt(), 0);
    }

    // The third argument of openRequest leaves pTmpl's result unfinished (last is false) after it
    // returns only N1. It stays open on the session through a committed apply and a rolled-back
    // one.
    void openResultSurvivesWrites() {
        // A result still being fetched on the same connection while change sets commit and roll back.
        const wire::OpenAnswer reading = m_datas->open(
            openRequest("pTmpl", QStringLiteral("select ItemNO from zc_item order by ItemNO"), 1));
        QVERIFY(!reading.last);
        const wire::OpenAnswer answer =
            read("pZC_Item", QStringLiteral("select * from zc_item order by ItemNO"));
        QVERIFY(m_datas
                    ->apply(applyRequest("pZC_Item", answer.columns,
                                         {modifyRow(answer.columns, answer.rows[0], {{"BZ", "x"}})}))
                    .failed.isEmpty());
        // Renaming N3 makes the delete of rows[2] fail, and with a limit of 0 the edit of rows[1]
        // is undone as well.
        m_other->execute(QStringLiteral("update zc_item set ItemNO='N3x' where ItemNO='N3'"));
        const wire::ApplyAnswer undone = m_datas->apply(applyRequest(
            "pZC_Item", answer.columns,
            {modifyRow(answer.columns, answer.rows[1], {{"BZ", "y"}}), deleteRow(answer.rows[2])}, 0));
        QCOMPARE(undone.failed.size(), 2);
        QCOMPARE(undone.failed[1].message, msg::recordChanged());
        QStringList rest;
        // Fetching the rest of pTmpl, up to 10 per request, must resume after N1 despite the
        // commit and rollback in between.
        for (const wire::FetchAnswer& packet : m_datas->fetch({QStringLiteral("pTmpl"), 10}))
            for (const wire::Row& row : packet.rows)
                rest.append(row[0].toString());
        QCOMPARE(rest.value(0), QStringLiteral("N2"));
        // Only the first apply's BZ='x' remains; the 'y' from the undone set is gone.
        QCOMPARE(value("select count(*) from zc_item where BZ is not null").toInt(), 1);
    }

    // Each row gives the provider, an optional concurrent statement, the column to edit and the
    // expected failure message, where empty means success. pAppUser locates by ID plus the
    // first-read values of the edited columns. So editing uName fails after the other user changed
    // it, but editing gName does not.
    void locatingModes_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("otherUser");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("message");
        // Changed: by ID and the values, as first read, of the columns that changed.
        QTest::newRow("changed: own column changed meanwhile") << "pAppUser"
                                                               << "update AppUser set uName='X' where ID=1"
                                                               << "uName" << msg::recordChanged();
        QTest::newRow("changed: other column changed meanwhile") << "pAppUser"
                                                                 << "update AppUser set uName='X' where ID=1"
                                                                 << "gName"
                                                                 << "";
        // Key only, on a table without a key: nothing can locate the row.
        QTest::newRow("key only without a key") << "pAppLog"
                                                << ""
                                                << "CZ" << msg::noKey();
    }

    // The AppLog row is inserted so pAppLog has something to edit; every provider is opened with
    // its own stored text.
    void locatingModes() {
        QFETCH(QString, provider);
        QFETCH(QString, otherUser);
        QFETCH(QString, column);
        m_other->execute(QStringLiteral("insert into AppLog (uName, cName, CZ, RQ, SJ) values ('系统管理员', "
                                        "'PC1', '登录', '2024-05-06', '08:00')"));
        const wire::OpenAnswer answer = m_datas->open(openRequest(provider));
        QVERIFY(!answer.rows.isEmpty());
        if (!otherUser.isEmpty())
            m_other->execute(otherUser);
        const wire::ApplyAnswer result = m_datas->apply(applyRequest(
            provider, answer.columns, {modifyRow(answer.columns, answer.rows[0], {{column, "新值"}})}));
        // Success is turned into an empty string so it compares equal to the rows that expect no
        // message.
        QTEST(result.failed.isEmpty() ? QString() : result.failed[0].message, "message");
    }

    // The provider's current SQL names zc_Project, and the edit must land there; the row is
    // checked by the id that was read.
    void baseTableFollowsTheText() {
        // A query designed on one table writes to the table its current text names first.
        const wire::OpenAnswer answer =
            read("pProject", QStringLiteral("select * from zc_Project where pid=9990 order by id"));
        QVERIFY(!answer.rows.isEmpty());
        const wire::ApplyAnswer result = m_datas->apply(applyRequest(
            "pProject", answer.columns, {modifyRow(answer.columns, answer.rows[0], {{"Name", "改名"}})}));
        QVERIFY(result.failed.isEmpty());
        // columnIndex finds the id column among those read, since its position is not fixed.
        QCOMPARE(value(QStringLiteral("select Name from zc_Project where id=%1")
                           .arg(answer.rows[0][columnIndex(answer.columns, "id")].toInt()))
                     .toString(),
                 QStringLiteral("改名"));
    }

    void returnOfALoan_data() {
        QTest::addColumn<bool>("loanStillThere");
        QTest::newRow("both written") << true;
        QTest::newRow("loan gone meanwhile: nothing written") << false;
    }

    // applyAll sends two sets together: an insert into zc_gh through pZC_Gh and the delete of the
    // N1 loan.
    void returnOfALoan() {
        QFETCH(bool, loanStillThere);
        const wire::OpenAnswer loans =
            read("pZC_JieChu", QStringLiteral("select * from zc_jc order by BillNo"));
        const wire::OpenAnswer returns = m_datas->open(openRequest("pZC_Gh"));
        QVERIFY(returns.rows.isEmpty());
        // Removing the loan first makes the second set's delete fail to locate its row.
        if (!loanStillThere)
            m_other->execute(QStringLiteral("delete from zc_jc where bh='N1'"));

        wire::ApplyAllRequest request;
        wire::ChangeSet back{
            QStringLiteral("pZC_Gh"),
            returns.columns,
            {insertRow(returns.columns, {{"bh", "N1"}, {"mc", "合同"}, {"ghrq", QDate(2024, 6, 3)}})}};
        wire::ChangeSet gone{QStringLiteral("pZC_JieChu"), loans.columns, {deleteRow(loans.rows[0])}};
        request.sets = {back, gone};
        const wire::ApplyAllAnswer answer = m_datas->applyAll(request);
        QCOMPARE(answer.sets.size(), 2);
        QVERIFY(answer.sets[0].failed.isEmpty());
        // A failure in the second set also discards the first set's insert. That set still lists
        // no failure of its own, but it gets no auto-number back and zc_gh stays empty.
        QCOMPARE(answer.sets[1].failed.size(), loanStillThere ? 0 : 1);
        QCOMPARE(answer.sets[0].assigned.size(), loanStillThere ? 1 : 0);
        QCOMPARE(value("select count(*) from zc_gh").toInt(), loanStillThere ? 1 : 0);
        // N1's loan is gone in both cases, deleted by the set or earlier by the other user, while
        // N2's loan is never touched.
        QCOMPARE(value("select count(*) from zc_jc where bh='N1'").toInt(), 0);
        QCOMPARE(value("select count(*) from zc_jc").toInt(), 1);
    }
};

// Runs the test class without a GUI application, which the tests don't need.
QTEST_GUILESS_MAIN(TestResolver)
#include "tst_resolver.moc"
