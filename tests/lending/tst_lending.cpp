// Lending and return against a real server: the new loan of OpenMode "Insert", lending an item that
// is out already, and the atomic return (both records or neither).

#include "ClientLogin.h"
#include "TestServer.h"
#include "client/data/Dm.h"
#include "client/main/lending/File_JieChuUnit.h"
#include "client/main/lending/GuiHuanUnit.h"
#include "client/main/lending/LoanListUnit.h"
#include "client/main/lending/LoanRules.h"
#include "client/ui/DropDownBox.h"
#include "widgets/DBGridEh.h"
#include "widgets/MessageBox.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace nv;
using namespace nv::test;

namespace {

// Puts the server in a known state. It sets up two items, A001 and A002, and empties loans (zc_jc)
// and returns (zc_gh). It then adds one open loan of A002 to 赵六, due 2026-01-20. The server setup
// and each init run it.
void seed(Connection& c) {
    c.execute(QStringLiteral("delete from zc_Item"));
    c.execute(
        QStringLiteral("insert into zc_Item (ItemNO, ItemName, ItemType, GG, Use, Config, Depart) values "
                       "('A001', '会议纪要', '文书档案', '秘密', '在用', '一号柜', '办公室'), "
                       "('A002', '年度总结', '文书档案', '公开', null, '二号柜', '财务部')"));
    c.execute(QStringLiteral("delete from zc_jc"));
    c.execute(QStringLiteral("delete from zc_gh"));
    c.execute(QStringLiteral(
        "insert into zc_jc (BillDate, bh, mc, xh, xxpz, syqk, jcbm, jybm, jcr, jyr, jcrq, nhrq, "
        "jysl, pzr, bz) values ('2026-01-02', 'A002', '年度总结', '公开', '二号柜', '在用', "
        "'财务部', '档案室', '王五', '赵六', '2026-01-02', '2026-01-20', '1', '李四', '急用')"));
}

// Takes every message box request and keeps it in `shown`, answering with `answer` (Yes by
// default).
struct Boxes {
    QList<MessageRequest> shown;
    MessageResult answer = MessageResult::Yes;
    ScopedMessageHook hook{[this](const MessageRequest& request) {
        shown.append(request);
        return answer;
    }};
};

} // namespace

class TestLending : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        // The client home points at the temporary directory for the whole run.
        qputenv("NV_CLIENT_HOME", m_home.path().toLocal8Bit());
        m_server = std::make_unique<TestServer>(TestServerSetup{.seed = seed});
        QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    }
    void init() {
        // Waits until the server has no sessions, then seeds again. Each test thus starts from the
        // same rows with a new TData connected as sys.
        QVERIFY(m_server->waitForNoSessions());
        seed(*m_server->openAccount());
        m_data = std::make_unique<TData>();
        // Messages from refused changes go through showStandardError, so the Boxes hook in a test
        // sees them.
        m_data->setRefusedChangeBox([](const QString& text) { showStandardError(nullptr, text); });
        connectAsSys(m_data->cn, m_server->port(), QStringLiteral("T1"));
    }
    // Drops the TData and its connection before the next init waits for the server to have no
    // sessions.
    void cleanup() { m_data.reset(); }

    void insertCopiesTheCurrentItem_data() {
        QTest::addColumn<QString>("registerSql");
        QTest::addColumn<QStringList>("expected"); // bh, mc, xh, syqk, xxpz, jcbm
        QTest::newRow("current item") << "select * from zc_Item where ItemNO = 'A001'"
                                      << QStringList{"A001", "会议纪要", "秘密", "在用", "一号柜", "办公室"};
        QTest::newRow("empty register")
            << "select * from zc_Item where 1 = 2" << QStringList{"", "", "", "", "", ""};
    }
    // With OpenMode "Insert", showing the window starts a new loan. The loan copies bh, mc, xh,
    // syqk, xxpz and jcbm from the current register row, and an empty register gives empty
    // strings. BillDate, jcrq and nhrq default to today.
    void insertCopiesTheCurrentItem() {
        QFETCH(QString, registerSql);
        QFETCH(QStringList, expected);
        openRegister(registerSql);
        TFrmFile_JieChu window(*m_data);
        window.OpenMode = QStringLiteral("Insert");
        window.show();
        ClientDataSet& loans = m_data->ZC_JieChu;
        QCOMPARE(loans.state(), DataSetState::Insert);
        QCOMPARE(loans.recordCount(), 1); // every open loan is listed
        QStringList copied;
        for (const char* name : {"bh", "mc", "xh", "syqk", "xxpz", "jcbm"})
            copied << loans.fieldByName(QLatin1String(name)).asString();
        QCOMPARE(copied, expected);
        const QDate today = QDate::currentDate();
        for (const char* name : {"BillDate", "jcrq", "nhrq"})
            QCOMPARE(loans.fieldByName(QLatin1String(name)).asDateTime().date(), today);
        QCOMPARE(window.PageControl1->currentWidget(), window.TabSheetDetail);
        QVERIFY(window.acSave->isEnabled());
    }

    // Without OpenMode the window only lists the loans: the dataset stays in Browse state with the
    // one seeded loan.
    void withoutInsertModeOnlyLists() {
        openRegister(QStringLiteral("select * from zc_Item"));
        TFrmFile_JieChu window(*m_data);
        window.show();
        QCOMPARE(m_data->ZC_JieChu.state(), DataSetState::Browse);
        QCOMPARE(m_data->ZC_JieChu.recordCount(), 1);
        QCOMPARE(window.windowTitle(), QStringLiteral("借出登记"));
    }

    void lendingAnItemThatIsOut_data() {
        QTest::addColumn<MessageResult>("answer");
        QTest::addColumn<int>("loans");
        QTest::newRow("Yes: a second loan is stored") << MessageResult::Yes << 2;
        QTest::newRow("No: no new loan") << MessageResult::No << 1;
    }
    // A002 is already out to 赵六, due 2026-01-20, so opening an insert asks once. On Yes, a
    // borrower is set and saved, giving 2 loans of A002. On No, only the seeded loan remains.
    void lendingAnItemThatIsOut() {
        QFETCH(MessageResult, answer);
        QFETCH(int, loans);
        openRegister(QStringLiteral("select * from zc_Item where ItemNO = 'A002'"));
        Boxes boxes;
        boxes.answer = answer;
        TFrmFile_JieChu window(*m_data);
        window.OpenMode = QStringLiteral("Insert");
        window.show();
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].text, QStringLiteral("该档案已借出给赵六（拟还2026-01-20），仍要借出吗？"));
        if (answer == MessageResult::Yes) {
            m_data->ZC_JieChu.fieldByName(QStringLiteral("jyr")).setValue(QStringLiteral("钱七"));
            window.acSave->trigger();
        }
        QCOMPARE(stored("select count(*) from zc_jc where bh = 'A002'").toInt(), loans);
    }

    void returnIsAtomic_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("both stored") << "";
        QTest::newRow("loan removed meanwhile: server refuses") << "refused";
        QTest::newRow("connection lost") << "lost";
    }
    void returnIsAtomic() {
        QFETCH(QString, failure);
        // The return window acts on the one seeded loan, A002.
        TFrmGuiHuan window(*m_data);
        window.show();
        ClientDataSet& loans = m_data->ZC_JieChu;
        QCOMPARE(loans.recordCount(), 1);
        // A return is made with a closer, an approver, a note and a return date three days back.
        window.ComBgEmployee_zx->setEditText(QStringLiteral("注销员"));
        window.ComBgEmployee_pz->setEditText(QStringLiteral("批准员"));
        window.Memo1->setPlainText(QStringLiteral("完好"));
        const QDate chosen = QDate::currentDate().addDays(-3);
        window.DateTimePicker1->setDate(chosen);
        if (failure == QLatin1String("refused"))
            m_server->openAccount()->execute(QStringLiteral("delete from zc_jc where bh = 'A002'"));
        if (failure == QLatin1String("lost"))
            m_data->cn.close();
        // Hooked only now, so it counts just the messages from pressing OK.
        Boxes boxes;
        window.btnOk->click();
        QCOMPARE(boxes.shown.size(), 1);
        if (failure.isEmpty()) {
            QCOMPARE(boxes.shown[0].text, QStringLiteral("归还成功！"));
            QCOMPARE(boxes.shown[0].title, QStringLiteral("成功"));
            // A successful return removes the loan from zc_jc and writes one zc_gh row. That row
            // copies the loan fields, with the closer in zxr, the approver in zxpzr and the note
            // in bz.
            QCOMPARE(stored("select count(*) from zc_jc").toInt(), 0);
            QCOMPARE(
                stored("select bh || '|' || mc || '|' || xh || '|' || xxpz || '|' || syqk || '|' || jybm || "
                       "'|' || "
                       "jcr || '|' || jyr || '|' || jysl || '|' || pzr || '|' || zxr || '|' || zxpzr || '|' "
                       "|| bz "
                       "from zc_gh")
                    .toString(),
                QStringLiteral("A002|年度总结|公开|二号柜|在用|档案室|王五|赵六|1|李四|注销员|批准员|完好"));
            // ghrq is the picked date, jcrq keeps the loan's 2026-01-02 and BillDate is today.
            QCOMPARE(stored("select substr(ghrq, 1, 10) from zc_gh").toString(),
                     chosen.toString(Qt::ISODate));
            QCOMPARE(stored("select substr(jcrq, 1, 10) from zc_gh").toString(),
                     QStringLiteral("2026-01-02"));
            QCOMPARE(stored("select substr(BillDate, 1, 10) from zc_gh").toString(),
                     QDate::currentDate().toString(Qt::ISODate));
            QCOMPARE(loans.recordCount(), 0);
        } else {
            QCOMPARE(boxes.shown[0].icon, MessageIcon::Error);
            QVERIFY(!boxes.shown[0].text.contains(QStringLiteral("成功")));
            QCOMPARE(stored("select count(*) from zc_gh").toInt(), 0);
            // Only the other user's deletion happened.
            QCOMPARE(stored("select count(*) from zc_jc").toInt(),
                     failure == QLatin1String("refused") ? 0 : 1);
            // No pending changes remain in either client dataset after the failure.
            QCOMPARE(loans.changeCount(), 0);
            QCOMPARE(m_data->ZC_gh.changeCount(), 0);
            QCOMPARE(loans.recordCount(), 1); // the loan stays listed
        }
    }

    // With no closer, OK shows an information box and writes nothing. The seeded loan stays and
    // zc_gh stays empty.
    void returnWithoutCloserWritesNothing() {
        TFrmGuiHuan window(*m_data);
        window.show();
        Boxes boxes;
        window.btnOk->click();
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].text, QStringLiteral("注销人不能为空！"));
        QCOMPARE(boxes.shown[0].title, QStringLiteral("提示"));
        QCOMPARE(boxes.shown[0].icon, MessageIcon::Information);
        QCOMPARE(stored("select count(*) from zc_jc").toInt(), 1);
        QCOMPARE(stored("select count(*) from zc_gh").toInt(), 0);
    }

    // The register's status column: out, to whom and until when; read again with the register.
    void statusColumn() {
        openRegister(QStringLiteral("select * from zc_Item order by ItemNO"));
        ClientDataSet& items = m_data->ZC_Item;
        const auto statusOf = [&items](const char* itemNo) {
            items.locate(QStringLiteral("ItemNO"), {QString::fromLatin1(itemNo)});
            return items.fieldByName(QStringLiteral("cJcZt")).asString();
        };
        // A002's open loan gives "借给" + borrower + "至" + due date. A001 has no loan, so its status
        // is empty.
        QCOMPARE(statusOf("A002"), QStringLiteral("借给赵六至2026-01-20"));
        QCOMPARE(statusOf("A001"), QString());
        QCOMPARE(items.fieldByName(QStringLiteral("cJcZt")).displayLabel(), QStringLiteral("借出状态"));
        // These loans have no due date, so they appear without "至…". A002's two loans are joined
        // with "；" after the seeded one.
        m_server->openAccount()->execute(
            QStringLiteral("insert into zc_jc (bh, jyr) values ('A001', '钱七'), ('A002', '孙八')"));
        // The status is read when the register is opened, so it is opened again to see the new
        // loans.
        openRegister(QStringLiteral("select * from zc_Item order by ItemNO"));
        QCOMPARE(statusOf("A001"), QStringLiteral("借给钱七"));
        QCOMPARE(statusOf("A002"), QStringLiteral("借给赵六至2026-01-20；借给孙八"));
    }

    // A fixture of open, returned and overdue loans: the overdue list on 2026-01-25 and A002's history.
    void overdueListAndHistory() {
        auto db = m_server->openAccount();
        db->execute(QStringLiteral(
            "insert into zc_jc (BillDate, bh, mc, jcr, jyr, jybm, jcrq, nhrq) values "
            "('2026-01-10', 'A001', '会议纪要', '王五', '钱七', '财务部', '2026-01-10', '2026-01-25'), "
            "('2026-01-11', 'A001', '会议纪要', '王五', '孙八', '办公室', '2026-01-11', '2026-02-10'), "
            "('2026-01-03', 'A003', '来函', '王五', '周九', '档案室', '2026-01-03', '2026-01-05')"));
        db->execute(QStringLiteral(
            "insert into zc_gh (BillDate, bh, mc, jcr, jyr, jcrq, ghrq, zxr) values "
            "('2025-12-20', 'A002', '年度总结', '王五', '吴十', '2025-12-01', '2025-12-20', '注销员')"));

        // On 2026-01-25 the overdue loans are: A003, due 01-05, 20 days late; A002, due 01-20, 5
        // days; and A001 to 钱七, due 01-25, 0 days. The list runs from the most days down.
        TFrmLoanList overdue(*m_data, TFrmLoanList::Kind::Overdue);
        overdue.Today = QDate(2026, 1, 25);
        overdue.OpenList();
        QStringList rows;
        for (ClientDataSet& list = overdue.cdsList; !list.eof(); list.next())
            rows << list.fieldByName(QStringLiteral("bh")).asString() + QLatin1Char(' ') +
                        list.fieldByName(QStringLiteral("jyr")).asString() + QLatin1Char(' ') +
                        list.fieldByName(QStringLiteral("yqts")).asString();
        // Due today counts (0 days); the loan due in February does not.
        QCOMPARE(rows, QStringList({"A003 周九 20", "A002 赵六 5", "A001 钱七 0"}));
        QCOMPARE(overdue.windowTitle(), QStringLiteral("到期未还档案"));
        QCOMPARE(overdue.DBGridEh1->columnTitle(0), QStringLiteral("逾期天数"));

        QCOMPARE(overdueLoanCount(*m_data, QDate(2026, 1, 25)), 3);
        // On 2026-01-04 even A003, due on the 5th, is not yet due, so the count is 0.
        QCOMPARE(overdueLoanCount(*m_data, QDate(2026, 1, 4)), 0);

        // The showing after login is on until the user turns it off in the list.
        QVERIFY(showOverdueAtLogin());
        QVERIFY(overdue.chkShowAtLogin->isChecked());
        overdue.chkShowAtLogin->setChecked(false);
        QVERIFY(!showOverdueAtLogin());
        // A new list reads the setting again and shows it unchecked after the earlier list turned
        // it off.
        TFrmLoanList again(*m_data, TFrmLoanList::Kind::Overdue);
        QVERIFY(!again.chkShowAtLogin->isChecked());
        again.chkShowAtLogin->setChecked(true);
        QVERIFY(showOverdueAtLogin());

        // A002's history lists the open loan to 赵六 as "未还" before the returned loan to 吴十, "已还".
        TFrmLoanList history(*m_data, TFrmLoanList::Kind::History, QStringLiteral("A002"),
                             QStringLiteral("年度总结"));
        history.OpenList();
        QStringList loans;
        for (ClientDataSet& list = history.cdsList; !list.eof(); list.next())
            loans << list.fieldByName(QStringLiteral("zt")).asString() + QLatin1Char(' ') +
                         list.fieldByName(QStringLiteral("jyr")).asString();
        QCOMPARE(loans, QStringList({"未还 赵六", "已还 吴十"}));
    }

private:
    // Closes the register, sets the new SQL and opens it again, so the rows and the status column
    // are read afresh.
    void openRegister(const QString& sql) {
        ClientDataSet& items = m_data->ZC_Item;
        items.close();
        items.setCommandText(sql);
        items.open();
    }
    // Opens a separate account for each call. This reads what the server holds, not what the
    // client datasets hold.
    QVariant stored(const char* sql) const {
        return m_server->openAccount()->queryValue(QString::fromUtf8(sql));
    }

    QTemporaryDir m_home;
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TData> m_data;
};

QTEST_MAIN(TestLending)
#include "tst_lending.moc"
