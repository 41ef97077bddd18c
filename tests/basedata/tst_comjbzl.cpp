// The basic-data list base over the data module's employee dataset on a real server: the "资料" rule,
// the dataset's handlers given back after close, the open command on an empty and a filled list,
// delete with its questions, and the sum footer of "JE" columns.

#include "ClientLogin.h"
#include "TestServer.h"
#include "client/admin/basedata/ComJbzl.h"
#include "client/data/Dm.h"
#include "client/session/SessionInfo.h"
#include "widgets/DBGridEh.h"
#include "widgets/MessageBox.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace nv;
using namespace nv::test;

namespace {

// The seed runs both when the server is built and before each test in init(), so every test starts
// with exactly two employees.
void seed(Connection& c) {
    c.execute(QStringLiteral("delete from yg"));
    c.execute(QStringLiteral(
        "insert into yg (ID, BH, XM, BMID) values (1, '001', '张三', 1), (2, '002', '李四', 1)"));
}

// While a Boxes exists, the hook records every message request and answers with `answer` instead
// of showing a box. shown and answer are declared before hook, so they exist before the lambda
// that captures this can run.
struct Boxes {
    QList<MessageRequest> shown;
    MessageResult answer = MessageResult::Yes;
    ScopedMessageHook hook{[this](const MessageRequest& request) {
        shown.append(request);
        return answer;
    }};
};

/// A list whose editor runs are counted instead of shown.
class CountingList : public TfrmComJbzl {
public:
    using TfrmComJbzl::TfrmComJbzl;
    QStringList modes;
    // Records the mode instead of opening an editor. The tests expect "M" from the open command
    // and "I" from aNew.
    void LoadEditForm(const QString& mode) override { modes << mode; }
};

} // namespace

class TestComJbzl : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        m_server = std::make_unique<TestServer>(TestServerSetup{.seed = seed});
        QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    }
    // Waits for the previous test's session to end on the server. It then reseeds, so rows deleted
    // by one test are back, and logs in a fresh data module.
    void init() {
        QVERIFY(m_server->waitForNoSessions());
        auto db = m_server->openAccount();
        seed(*db);
        m_data = std::make_unique<TData>();
        connectAsSys(m_data->cn, m_server->port(), QStringLiteral("T1"));
    }
    void cleanup() { m_data.reset(); }

    // A caption containing 资料 or 选择 marks a base-data list. The rows check which controls and
    // texts follow from that.
    void captionRule_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("baseData");
        QTest::newRow("资料") << QStringLiteral("员工资料") << true;
        QTest::newRow("选择") << QStringLiteral("选择员工") << true;
        QTest::newRow("other") << QStringLiteral("员工查询") << false;
    }
    void captionRule() {
        QFETCH(QString, caption);
        QFETCH(bool, baseData);
        Boxes boxes;
        auto window = open(caption, QStringLiteral("YG"));
        QCOMPARE(window->PanelTop->isVisibleTo(window.get()), !baseData);
        QCOMPARE(window->btnDelItem->isVisible(), baseData);
        QCOMPARE(window->pmnText->isVisible(), baseData);
        QCOMPARE(window->btnModify->text(), baseData ? QStringLiteral("编辑") : QStringLiteral("打开"));
        QCOMPARE(window->lblTitle->text(), caption);
        // On failure the message shows the text of the first unexpected box.
        QVERIFY2(boxes.shown.isEmpty(), boxes.shown.isEmpty() ? "" : qPrintable(boxes.shown.first().text));
        // Showing the list opens the employee dataset with the two seeded rows.
        QCOMPARE(m_data->Yg.recordCount(), 2);
    }

    // A base-data caption with no table name yields exactly one message, which warns that text
    // export is not possible.
    void baseDataWithoutTableSpeaks() {
        Boxes boxes;
        auto window = open(QStringLiteral("员工资料"), QString());
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first().text, QStringLiteral("没有指定数据表的名称,数据不能导出为文本文件！"));
    }

    // The grid here has no data source. Showing gives one error box and leaves the modify action
    // disabled.
    void gridWithoutDataSet() {
        Boxes boxes;
        CountingList window(*m_data, m_session);
        window.setWindowTitle(QStringLiteral("员工资料"));
        window.TableName = QStringLiteral("YG");
        window.show();
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first().text, QStringLiteral("没有设置数据集！"));
        QCOMPARE(boxes.shown.first().title, QStringLiteral("出错提示"));
        QVERIFY(!window.aModify->isEnabled());
    }

    // Handlers set on the dataset before the window opens are replaced while it is open. The
    // scroll counter stays at 0 then. After close, the dataset is closed and ListDataSet is
    // cleared. Once the dataset is reopened, each of the test's handlers runs again.
    void handlersGivenBack() {
        int scrolls = 0;
        int newRecords = 0;
        bool reconciled = false;
        // Confirms the data module's own reconcile handler exists before the test overwrites it.
        QVERIFY(m_data->Yg.events().onReconcileError); // the data module's own reconcile handler
        m_data->Yg.events().afterScroll = [&scrolls](ClientDataSet&) { ++scrolls; };
        m_data->Yg.events().onNewRecord = [&newRecords](ClientDataSet&) { ++newRecords; };
        m_data->Yg.events().onReconcileError = [&reconciled](ClientDataSet&, const QString&, UpdateKind) {
            reconciled = true;
            return ReconcileAction::Skip;
        };
        {
            auto window = open(QStringLiteral("员工资料"), QStringLiteral("YG"));
            m_data->Yg.next();
            QCOMPARE(scrolls, 0); // the window's hook ran instead
            window->close();
            QVERIFY(!m_data->Yg.active());
            QCOMPARE(window->ListDataSet, nullptr);
        }
        m_data->Yg.open();
        m_data->Yg.next();
        QVERIFY(scrolls > 0);
        m_data->Yg.append();
        QCOMPARE(newRecords, 1);
        m_data->Yg.cancel();
        // The handler is called directly, since no real reconcile error occurs here.
        m_data->Yg.events().onReconcileError(m_data->Yg, QString(), UpdateKind::Modify);
        QVERIFY(reconciled);
    }

    // The open command, by double click or by Enter, calls LoadEditForm("M") only when the list
    // has rows. aNew is enabled either way and calls it with "I".
    void openCommand_data() {
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("double click, empty") << true << false;
        QTest::newRow("double click, filled") << false << false;
        QTest::newRow("Enter, empty") << true << true;
        QTest::newRow("Enter, filled") << false << true;
    }
    void openCommand() {
        QFETCH(bool, empty);
        QFETCH(bool, byEnter);
        if (empty)
            m_server->openAccount()->execute(QStringLiteral("delete from yg"));
        Boxes boxes;
        auto window = open(QStringLiteral("员工资料"), QStringLiteral("YG"));
        QCOMPARE(window->aModify->isEnabled(), !empty);
        QCOMPARE(window->aDel->isEnabled(), !empty);
        QVERIFY(window->aNew->isEnabled());
        if (byEnter) {
            // The key press only reaches the grid when the window is active and the grid's view
            // has focus.
            window->activateWindow();
            window->DBGridEh1->view()->setFocus();
            QTest::keyClick(window->DBGridEh1->view(), Qt::Key_Return);
        } else {
            emit window->DBGridEh1->dblClicked();
        }
        QCOMPARE(window->modes, empty ? QStringList() : QStringList({QStringLiteral("M")}));
        window->aNew->trigger();
        QCOMPARE(window->modes.last(), QStringLiteral("I"));
    }

    void tagSwitchesOff() {
        Boxes boxes;
        CountingList window(*m_data, m_session);
        // A tag of 1 on an action keeps it disabled after show. The untagged actions are still
        // enabled, because the list has rows.
        TfrmComJbzl::setTag(window.aNew, 1);
        TfrmComJbzl::setTag(window.aModify, 1);
        window.DBGridEh1->setDataSource(&m_data->sYg);
        window.setWindowTitle(QStringLiteral("员工资料"));
        window.TableName = QStringLiteral("YG");
        window.show();
        QVERIFY(!window.aNew->isEnabled());
        QVERIFY(!window.aModify->isEnabled());
        QVERIFY(window.aDel->isEnabled());
        QVERIFY(window.aPrint->isEnabled());
    }

    // rowsAfter is the count left on the server. An empty list gets a warning and loses nothing.
    // Yes deletes one of the two rows. No keeps both.
    void deleteRecord_data() {
        QTest::addColumn<bool>("empty");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << true << int(MessageResult::Yes) << 0
                               << QStringLiteral("请选择左边网格内一条记录！");
        QTest::newRow("yes") << false << int(MessageResult::Yes) << 1
                             << QStringLiteral("确定要删除此项资料吗?");
        QTest::newRow("no") << false << int(MessageResult::No) << 2
                            << QStringLiteral("确定要删除此项资料吗?");
    }
    void deleteRecord() {
        QFETCH(bool, empty);
        QFETCH(int, answer);
        QFETCH(int, rowsAfter);
        QFETCH(QString, message);
        if (empty)
            m_server->openAccount()->execute(QStringLiteral("delete from yg"));
        Boxes boxes;
        boxes.answer = MessageResult(answer);
        auto window = open(QStringLiteral("员工资料"), QStringLiteral("YG"));
        // The handler is called directly, so the empty row reaches the warning even though aDel is
        // disabled there.
        window->aDelExecute();
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first().text, message);
        QCOMPARE(boxes.shown.first().title, QStringLiteral("资料删除"));
        // The delete question has No as its default button. The warning's button is not checked.
        if (!empty)
            QCOMPARE(boxes.shown.first().defaultButton, MessageResult::No);
        // The count comes from a separate server connection, so it shows what was actually
        // written.
        QCOMPARE(m_server->openAccount()->queryValue(QStringLiteral("select count(*) from yg")).toInt(),
                 rowsAfter);
        QCOMPARE(window->aDel->isEnabled(), rowsAfter > 0);
    }

    // A statistics caption gets a sum footer; a caption containing 资料 does not.
    void sumFooter_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("footer");
        QTest::newRow("statistics") << QStringLiteral("借出统计") << true;
        QTest::newRow("base data") << QStringLiteral("费用资料") << false;
    }
    void sumFooter() {
        QFETCH(QString, caption);
        QFETCH(bool, footer);
        // The in-memory dataset has the lower-case column zje, so the footer does not depend on
        // server data. The expected sum is 1.5 + 2.25 = 3.75.
        ClientDataSet local(QStringLiteral("local"));
        FieldDef name;
        name.name = QStringLiteral("MC");
        name.size = 20;
        local.addFieldDef(name);
        FieldDef sum;
        sum.name = QStringLiteral("zje");
        sum.type = FieldType::Float;
        local.addFieldDef(sum);
        local.createDataSet();
        for (double value : {1.5, 2.25}) {
            local.append();
            local.fieldByName(QStringLiteral("MC")).setValue(QStringLiteral("x"));
            local.fieldByName(QStringLiteral("zje")).setValue(value);
            local.post();
        }
        DataSource source;
        source.setDataSet(&local);
        CountingList window(*m_data, m_session);
        window.setWindowTitle(caption);
        window.DBGridEh1->setDataSource(&source);
        window.DBGridEh1->addColumn(QStringLiteral("MC"), QStringLiteral("名称"));
        window.DBGridEh1->addColumn(QStringLiteral("zje"), QStringLiteral("金额"));
        // FormCreate is called without show(), so only the setup done at creation is checked.
        window.FormCreate();
        QCOMPARE(window.DBGridEh1->footerVisible(), footer);
        QCOMPARE(window.DBGridEh1->column(1).footerKind, footer ? FooterKind::Sum : FooterKind::None);
        if (footer) {
            QCOMPARE(window.DBGridEh1->footerText(0), QStringLiteral("合计"));
            QCOMPARE(window.DBGridEh1->footerText(1).toDouble(), 3.75);
        }
        window.DBGridEh1->setDataSource(nullptr);
    }

    // FormCreate sizes the window from the session's work area less fixed amounts: 1000 − 333 =
    // 667 wide by 700 − 233 = 467 high. The work area is reset to 0 afterwards for the other
    // tests.
    void sizeFromWorkArea() {
        m_session.WorkHeight = 700;
        m_session.WorkWidth = 1000;
        CountingList window(*m_data, m_session);
        window.FormCreate();
        QCOMPARE(window.size(), QSize(1000 - 333, 700 - 233));
        m_session.WorkHeight = m_session.WorkWidth = 0;
    }

private:
    // Title, table name and data source are all set before show(), because the tests check the
    // caption rule, enabled actions and opened dataset right after showing.
    std::unique_ptr<CountingList> open(const QString& caption, const QString& table) {
        auto window = std::make_unique<CountingList>(*m_data, m_session);
        window->setWindowTitle(caption);
        window->TableName = table;
        window->DBGridEh1->setDataSource(&m_data->sYg);
        window->show();
        return window;
    }

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TData> m_data;
    // One session info is shared by all windows; sizeFromWorkArea changes it and puts it back.
    SessionInfo m_session;
};

QTEST_MAIN(TestComJbzl)
#include "tst_comjbzl.moc"
