// The statement log shared by all connections, the statement rule, and the small pure pieces of the
// server core: base-table detection, password hashes and the login slow-down.

#include "engine/EngineError.h"
#include "server/BaseTable.h"
#include "server/LoginThrottle.h"
#include "server/PasswordHash.h"
#include "server/ServerMessages.h"
#include "server/StatementLog.h"
#include "server/StatementRule.h"

#include <QRegularExpression>
#include <QTest>
#include <atomic>
#include <thread>
#include <vector>

using namespace nv;

class TestStatementLog : public QObject {
    Q_OBJECT

private slots:
    // Logs 300 entries of exactly 100 characters each. With the four-character separator, each
    // entry takes 104 characters. The text is cut to kMaxLength, and the test expects that to be
    // 10240, so the newest entry comes first. The last piece is a fragment of 10240 - 98*104 = 48
    // characters.
    void cutToLimitNewestFirst() {
        StatementLog log;
        QString last;
        for (int i = 0; i < 300; ++i) {
            // The zero-padded four-digit number makes prefixes such as "select 0298 " unique.
            // leftJustified then pads each entry with x up to 100 characters.
            last = QStringLiteral("select %1 from zc_item where ").arg(i, 4, 10, QLatin1Char('0'));
            last = last.leftJustified(100, QLatin1Char('x'));
            QCOMPARE(last.size(), 100);
            log.logStatement(last);
        }
        const QString text = log.text();
        QCOMPARE(text.size(), StatementLog::kMaxLength);
        QVERIFY(text.startsWith(last + QStringLiteral("\r\n\r\n")));
        // 10240 / 104 = 98 whole entries, then the start of the 99th newest.
        const QStringList entries = text.split(QStringLiteral("\r\n\r\n"));
        QCOMPARE(entries.size(), 99);
        // entries[0] is the last one logged (0299), so entries[1] is 0298 and entries[97] is 0202.
        QVERIFY(entries[1].startsWith(QStringLiteral("select 0298 ")));
        QVERIFY(entries[97].startsWith(QStringLiteral("select 0202 ")));
        QCOMPARE(entries[98].size(), 10240 - 98 * 104);
    }

    // The text lists the newest entry first, each followed by \r\n\r\n. A refused statement is
    // stored with a "Not Execute: " prefix. The listener receives each entry without the
    // separator, in the order it was logged. clear() leaves an empty text.
    void entryFormat() {
        StatementLog log;
        QStringList seen;
        log.setListener([&](const QString& entry) { seen.append(entry); });
        log.logStatement(QStringLiteral("select 1"));
        log.logRefused(QStringLiteral("UPDATE zc_item"));
        QCOMPARE(log.text(), QStringLiteral("Not Execute: UPDATE zc_item\r\n\r\nselect 1\r\n\r\n"));
        QCOMPARE(seen, (QStringList{"select 1", "Not Execute: UPDATE zc_item"}));
        log.clear();
        QCOMPARE(log.text(), QString());
    }

    // Four threads each log 400 entries while the listener counts calls, and every one of the 1600
    // calls must be counted. Each entry is 24 characters, or 28 with the separator. The
    // 10240-character text therefore holds 365 whole entries and a 20-character fragment, which
    // removeLast drops.
    void concurrentAppendsStayWhole() {
        StatementLog log;
        std::atomic<int> notified{0};
        log.setListener([&](const QString&) { ++notified; });
        constexpr int kThreads = 4;
        constexpr int kEach = 400;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&log, t] {
                for (int i = 0; i < kEach; ++i)
                    log.logStatement(
                        QStringLiteral("thread %1 statement %2 ;").arg(t).arg(i, 3, 10, QLatin1Char('0')));
            });
        for (std::thread& thread : threads)
            thread.join();
        QCOMPARE(notified.load(), kThreads * kEach);

        const QString text = log.text();
        QCOMPARE(text.size(), StatementLog::kMaxLength);
        QStringList entries = text.split(QStringLiteral("\r\n\r\n"));
        entries.removeLast(); // cut at the limit
        QVERIFY(entries.size() > 300);
        // Every entry is whole, and each thread's entries stand newest first.
        QVector<int> lastSeen(kThreads, kEach);
        const QRegularExpression pattern(QStringLiteral("^thread (\\d) statement (\\d{3}) ;$"));
        for (const QString& entry : entries) {
            const QRegularExpressionMatch match = pattern.match(entry);
            QVERIFY2(match.hasMatch(), qPrintable(entry));
            const int thread = match.captured(1).toInt();
            const int number = match.captured(2).toInt();
            // Strictly less, so a repeated entry or one out of newest-first order fails.
            QVERIFY(number < lastSeen[thread]);
            lastSeen[thread] = number;
        }
    }

    // The gate of a database: on an account database the rule decides and the statement log records
    // what passed (its text as it will run) and what was stopped ("Not Execute: " and the text); on the
    // system database everything passes and nothing enters the log.
    void gate_data() {
        QTest::addColumn<bool>("accountDatabase");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("admitted");

        // Stopped: starts with UPDATE in any letter case and holds no SET anywhere.
        QTest::newRow("update without set") << true << "UPDATE zc_item" << false;
        QTest::newRow("lower case") << true << "update zc_item where ItemNO='1'" << false;
        QTest::newRow("mixed case") << true << "UpDaTe zc_item where ItemNO='1'" << false;
        QTest::newRow("no blank after update") << true << "UPDATEzc_item" << false;
        QTest::newRow("tab after update") << true << "UPDATE\tzc_item" << false;
        QTest::newRow("only the word") << true << "update" << false;
        QTest::newRow("chinese after update") << true << "update 档案 where 名称='甲'" << false;

        // Let through.
        QTest::newRow("update with set") << true << "UPDATE zc_item SET BZ='x'" << true;
        // Only the word set anywhere in the text counts, even inside Offset or inside a string
        // literal. Leading whitespace before UPDATE also lets the statement through.
        QTest::newRow("set inside another word") << true << "update zc_item where Offset=1" << true;
        QTest::newRow("set inside a string") << true << "update zc_item where BZ='reset'" << true;
        QTest::newRow("set anywhere, lower case") << true << "update t sEt a=1" << true;
        QTest::newRow("leading blank") << true << " UPDATE zc_item" << true;
        QTest::newRow("leading line break") << true << "\nUPDATE zc_item" << true;
        QTest::newRow("shorter than update") << true << "UPDAT" << true;
        QTest::newRow("select") << true << "select * from zc_item" << true;
        QTest::newRow("select naming update") << true << "select 'update' from zc_item" << true;
        QTest::newRow("insert") << true << "insert into zc_item (ItemNO) values ('1')" << true;
        QTest::newRow("delete") << true << "delete from zc_item" << true;
        QTest::newRow("empty") << true << "" << true;

        // The system database has no rule and no log.
        QTest::newRow("system: update without set") << false << "UPDATE Act_NVSys" << true;
        QTest::newRow("system: select") << false << "select * from Act_NVSys" << true;
    }

    // statementAllowed is checked directly only for account-database rows. A StatementGate without
    // a log stands for the system database. admit throws an EngineError carrying
    // statementCancelled when it refuses a statement.
    void gate() {
        QFETCH(bool, accountDatabase);
        QFETCH(QString, sql);
        QFETCH(bool, admitted);
        if (accountDatabase)
            QCOMPARE(statementAllowed(sql), admitted);

        StatementLog log;
        QStringList announced;
        log.setListener([&](const QString& entry) { announced.append(entry); });
        const StatementGate gate(accountDatabase ? &log : nullptr);
        QString error;
        try {
            gate.admit(sql);
        } catch (const EngineError& e) {
            error = e.message();
        }
        QCOMPARE(error, admitted ? QString() : msg::statementCancelled());

        QStringList expected;
        // For an account database, exactly one entry is expected. It is the statement itself if
        // admitted, or the "Not Execute: " form if stopped. The system database expects none, so
        // its log text stays empty.
        if (accountDatabase)
            expected.append(admitted ? sql : QStringLiteral("Not Execute: ") + sql);
        QCOMPARE(announced, expected);
        QCOMPARE(log.text(), expected.isEmpty() ? QString() : expected.first() + QStringLiteral("\r\n\r\n"));
    }

    // Each row gives the table expected from baseTableOf. The sub-select case expects zc_jc, whose
    // FROM comes first in the text. Square brackets around a name are dropped. An unterminated
    // string yields an empty name, as "select 1" does.
    void baseTable_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("table");
        QTest::newRow("plain") << "select * from zc_item"
                               << "zc_item";
        QTest::newRow("self join with line break")
            << "SELECT A.MC  AS ParentName, B.*\r\nFROM  BM AS B LEFT JOIN  BM AS A ON B.ParentCode=A.ID"
            << "BM";
        QTest::newRow("comma join") << "select a.*,b.mc from AppUserGroup a,bm b where a.bmid=b.id"
                                    << "AppUserGroup";
        QTest::newRow("parenthesised joins")
            << "select * from (YG Y left join BM C on Y.BMID=C.ID) left join YGLB L on 1=1"
            << "YG";
        QTest::newRow("brackets") << "select * from [zc_Project] where pid=9990"
                                  << "zc_Project";
        QTest::newRow("sub-select in the column list")
            << "select (select max(id) from zc_jc) as m, x.* from zc_gh x"
            << "zc_jc";
        QTest::newRow("sub-select after from") << "select * from (select * from zc_wx) t"
                                               << "zc_wx";
        QTest::newRow("delete") << "delete * from zc_jc where BillNo=1"
                                << "zc_jc";
        QTest::newRow("no table") << "select 1"
                                  << "";
        QTest::newRow("not sql") << "select 'unterminated from x"
                                 << "";
    }

    void baseTable() {
        QFETCH(QString, sql);
        QTEST(baseTableOf(sql), "table");
    }

    void passwordHash_data() {
        QTest::addColumn<QString>("password");
        QTest::newRow("letters and digits") << "Secret99";
        QTest::newRow("chinese") << "口令密码";
        QTest::newRow("dollar signs") << "a$b$c";
    }

    // The stored text starts with the scheme and the iteration count 1000, and never contains the
    // password. Verification is exact: one character fewer, a trailing blank, or an empty password
    // all fail. The "a$b$c" row uses the same $ that separates the stored fields.
    void passwordHash() {
        QFETCH(QString, password);
        const QString stored = PasswordHash::make(password, 1000);
        QVERIFY(stored.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
        QVERIFY(!stored.contains(password));
        QVERIFY(PasswordHash::verify(stored, password));
        QVERIFY(!PasswordHash::verify(stored, password.chopped(1)));
        QVERIFY(!PasswordHash::verify(stored, password + QLatin1Char(' ')));
        QVERIFY(!PasswordHash::verify(stored, QString()));
        // A fresh salt every time: the same password never gives the same text.
        QVERIFY(PasswordHash::make(password, 1000) != stored);
    }

    // An empty password is stored as an empty string, and an empty stored value verifies only the
    // empty password. A stored value without the pbkdf2 form is refused, as are an iteration count
    // of 0 and one of 999999999.
    void passwordHashEdges() {
        QCOMPARE(PasswordHash::make(QString(), 1000), QString());
        QVERIFY(PasswordHash::verify(QString(), QString()));
        QVERIFY(!PasswordHash::verify(QString(), QStringLiteral("x")));
        QVERIFY(!PasswordHash::verify(QStringLiteral("x"), QStringLiteral("x"))); // plain text stored
        QVERIFY(!PasswordHash::verify(QStringLiteral("pbkdf2-sha256$0$00$00"), QStringLiteral("")));
        QVERIFY(!PasswordHash::verify(QStringLiteral("pbkdf2-sha256$999999999$ab$cd"), QStringLiteral("a")));
    }

    // With arguments 2 and 5, the delay goes 0, 2, 4 after failures and is then held at 5. One
    // success returns it to 0. A throttle built with 0 as its first argument never delays, even
    // after a failure.
    void throttleGrows() {
        LoginThrottle throttle(2, 5);
        QCOMPARE(throttle.delayMs(), 0);
        throttle.failed();
        QCOMPARE(throttle.delayMs(), 2);
        throttle.failed();
        QCOMPARE(throttle.delayMs(), 4);
        throttle.failed();
        QCOMPARE(throttle.delayMs(), 5);
        throttle.succeeded();
        QCOMPARE(throttle.delayMs(), 0);
        LoginThrottle off(0, 10);
        off.failed();
        QCOMPARE(off.delayMs(), 0);
    }
};

QTEST_GUILESS_MAIN(TestStatementLog)
#include "tst_statementlog.moc"
