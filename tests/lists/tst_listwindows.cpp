// The list-window bases against a real server: the button-state rule in each dataset state, save and
// the after-post apply, a refused apply that speaks and discards, delete with its question, previous
// and next with the save question, the close check and the dataset's handlers after every way of
// closing.

#include "ClientLogin.h"
#include "TestServer.h"
#include "client/admin/basedata/ProjectUnit.h"
#include "client/data/Dm.h"
#include "client/main/lists/SingleGridUnit.h"
#include "client/main/lists/SingleModelRules.h"
#include "widgets/DBGridEh.h"
#include "widgets/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace nv;
using namespace nv::test;

namespace {

// Three loans, all lent by 王五. Their bh values A001–A003 give the order that openWindow's index
// produces, which puts A002 between the other two for the prior/next cases. init runs this again
// before every test.
void seed(Connection& c) {
    c.execute(QStringLiteral("delete from zc_jc"));
    c.execute(QStringLiteral("insert into zc_jc (BillDate, bh, mc, jcr, jyr) values "
                             "('2026-01-01', 'A001', '会议纪要', '王五', '赵六'), "
                             "('2026-01-02', 'A002', '年度总结', '王五', '钱七'), "
                             "('2026-01-03', 'A003', '来函', '王五', '孙八')"));
}

/// Answers every message box with `answer` and records it.
struct Boxes {
    // Every request shown while this object lives, in order. Tests check the count first, then the
    // text, title, icon or default button.
    QList<MessageRequest> shown;
    MessageResult answer = MessageResult::Yes;
    // The hook captures this and reads answer at call time, so setting answer after construction
    // still takes effect.
    ScopedMessageHook hook{[this](const MessageRequest& request) {
        shown.append(request);
        return answer;
    }};
};

// The actions whose enabled state buttonStates compares with stateRuleEnabled. Prior, Next and
// Return are not listed; priorNextAtTheEnds and the close tests check those.
const ListAction kRuled[] = {ListAction::Save,   ListAction::Cancel, ListAction::Insert,
                             ListAction::Delete, ListAction::Print,  ListAction::Modify,
                             ListAction::Search, ListAction::All,    ListAction::Export};

} // namespace

class TestListWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        m_server = std::make_unique<TestServer>(TestServerSetup{.seed = seed});
        QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    }
    // The test waits until no client session is left before the rows are replaced and reseeded, so
    // every test starts with the same three loans. The refused-change box is routed to
    // showStandardError so that a Boxes hook can catch it, which refusedApplySpeaksAndDiscards
    // depends on.
    void init() {
        QVERIFY(m_server->waitForNoSessions());
        auto db = m_server->openAccount();
        db->execute(QStringLiteral("delete from zc_jc"));
        seed(*db);
        m_data = std::make_unique<TData>();
        m_data->setRefusedChangeBox([](const QString& text) { showStandardError(nullptr, text); });
        connectAsSys(m_data->cn, m_server->port(), QStringLiteral("T1"));
    }
    // Dropping the TData ends this test's client, which the next init's waitForNoSessions waits
    // for.
    void cleanup() { m_data.reset(); }

    // The toolbar order comes from the shared action table, filtered to the entries marked
    // onToolBar. acModify differs by place: its menu text is 编辑 and its toolbar caption is 修改. Of
    // the export menu, only the Excel entry is visible.
    void actionTable() {
        QStringList order;
        for (const ListActionInfo& info : listActions())
            if (info.onToolBar)
                order << QString::fromUtf8(info.buttonCaption);
        QCOMPARE(order, QStringList({"前条", "后条", "新增", "修改", "删除", "保存", "取消", "查找", "过滤",
                                     "打印", "数据导出", "返回"}));
        const auto window = openWindow();
        QCOMPARE(window->acPrior->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Up));
        QCOMPARE(window->acNext->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Down));
        QCOMPARE(window->acInsert->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
        QCOMPARE(window->acDelete->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
        QCOMPARE(window->acSave->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        QCOMPARE(window->acPrint->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
        QCOMPARE(window->acReturn->shortcut(), QKeySequence(Qt::Key_Escape));
        QCOMPARE(window->acModify->text(), QStringLiteral("编辑"));
        QCOMPARE(window->acModify->iconText(), QStringLiteral("修改"));
        QVERIFY(window->mnuExportExcel->isVisible());
        QVERIFY(!window->mnuExportText->isVisible());
    }

    void buttonStates_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("editing");
        QTest::newRow("browse after opening") << "open" << false;
        QTest::newRow("insert by 新增") << "insert" << true;
        QTest::newRow("edit by typing") << "edit" << true;
        QTest::newRow("browse after 保存") << "save" << false;
        QTest::newRow("browse after 取消") << "cancel" << false;
    }
    // Each row drives the window into one state. insert triggers 新增; edit changes jcr through the
    // dataset; save edits and then triggers 保存; cancel inserts and then triggers asCancelDS. Every
    // action in kRuled must then be enabled exactly as stateRuleEnabled says for that editing
    // flag.
    void buttonStates() {
        QFETCH(QString, step);
        QFETCH(bool, editing);
        const auto window = openWindow();
        ClientDataSet& loans = m_data->ZC_JieChu;
        if (step == QLatin1String("insert") || step == QLatin1String("cancel"))
            window->acInsert->trigger();
        if (step == QLatin1String("edit") || step == QLatin1String("save")) {
            loans.edit();
            loans.fieldByName(QStringLiteral("jcr")).setValue(QStringLiteral("周九"));
        }
        if (step == QLatin1String("save"))
            window->acSave->trigger();
        if (step == QLatin1String("cancel"))
            window->asCancelDS->trigger();
        for (const ListAction action : kRuled)
            QVERIFY2(window->action(action)->isEnabled() == stateRuleEnabled(action, editing).value(),
                     listActionInfo(action).name);
        // These two checks pin the rule itself, since a rule that was wrong in the same way as the
        // window would pass the loop above.
        QCOMPARE(window->acSave->isEnabled(), editing);
        QCOMPARE(window->acInsert->isEnabled(), !editing);
    }

    void saveAndAfterPost_data() {
        QTest::addColumn<bool>("byPost");
        QTest::newRow("保存 button") << false;
        QTest::newRow("a plain post (ZbAfterPost)") << true;
    }
    // Both ways of saving must leave nothing pending and one N100 row on the server. byPost covers
    // a post made straight on the dataset, which is applied just as 保存 applies it. 新增 also
    // switches to the detail page and sets BillDate and nhrq to today.
    void saveAndAfterPost() {
        QFETCH(bool, byPost);
        const auto window = openWindow();
        ClientDataSet& loans = m_data->ZC_JieChu;
        window->acInsert->trigger();
        QCOMPARE(window->PageControl1->currentWidget(), window->TabSheetDetail);
        // Both sides are compared as yyyy-MM-dd text; Qt::ISODate gives the same form for a QDate,
        // e.g. 2026-01-02.
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(loans.fieldByName(QStringLiteral("BillDate")).asDateTime().date().toString(Qt::ISODate),
                 today);
        QCOMPARE(loans.fieldByName(QStringLiteral("nhrq")).asDateTime().date().toString(Qt::ISODate), today);
        loans.fieldByName(QStringLiteral("bh")).setValue(QStringLiteral("N100"));
        if (byPost)
            loans.post();
        else
            window->acSave->trigger();
        QCOMPARE(loans.changeCount(), 0);
        QCOMPARE(stored("select count(*) from zc_jc where bh = 'N100'").toInt(), 1);
        // The auto-number the database gave reaches the row at once.
        QVERIFY(!loans.fieldByName(QStringLiteral("BillNo")).isNull());
    }

    // Another user removed the loan: the server refuses the change, the user reads why, and the
    // unapplied change is discarded.
    void refusedApplySpeaksAndDiscards() {
        // The row is located first and only then deleted through a second account, so the client
        // still holds A002 while the server no longer does. The edit that follows is what the
        // server refuses.
        const auto window = openWindow();
        ClientDataSet& loans = m_data->ZC_JieChu;
        QVERIFY(loans.locate(QStringLiteral("bh"), {QStringLiteral("A002")}));
        m_server->openAccount()->execute(QStringLiteral("delete from zc_jc where bh = 'A002'"));
        Boxes boxes;
        loans.edit();
        loans.fieldByName(QStringLiteral("jcr")).setValue(QStringLiteral("周九"));
        window->acSave->trigger();
        // Exactly one box appears, with the Error icon. Afterwards the change is gone (changeCount
        // 0, jcr back to 王五) and 保存 is disabled, as when browsing.
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY2(boxes.shown[0].text.contains(QStringLiteral("changed by another user")),
                 qPrintable(boxes.shown[0].text));
        QCOMPARE(boxes.shown[0].icon, MessageIcon::Error);
        QCOMPARE(loans.changeCount(), 0);
        QCOMPARE(loans.fieldByName(QStringLiteral("jcr")).asString(), QStringLiteral("王五"));
        QVERIFY(!window->acSave->isEnabled());
    }

    void deleteAsks_data() {
        QTest::addColumn<MessageResult>("answer");
        QTest::addColumn<int>("left");
        QTest::newRow("No keeps the loan") << MessageResult::No << 3;
        QTest::newRow("Yes deletes it on the server") << MessageResult::Yes << 2;
    }
    // The question defaults to No. With No nothing is deleted and 3 loans remain on the server and
    // in the client; with Yes the current loan is deleted on both sides and 2 remain.
    void deleteAsks() {
        QFETCH(MessageResult, answer);
        QFETCH(int, left);
        const auto window = openWindow();
        Boxes boxes;
        boxes.answer = answer;
        window->acDelete->trigger();
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].text, QStringLiteral("确定要删除吗?"));
        QCOMPARE(boxes.shown[0].title, QStringLiteral("资料删除"));
        QCOMPARE(boxes.shown[0].defaultButton, MessageResult::No);
        QCOMPARE(stored("select count(*) from zc_jc").toInt(), left);
        QCOMPARE(m_data->ZC_JieChu.recordCount(), left);
    }

    void priorNextAsksToSave_data() {
        QTest::addColumn<bool>("forward");
        QTest::addColumn<MessageResult>("answer");
        QTest::addColumn<QString>("storedName");
        QTest::newRow("Ctrl+Up, Yes saves and moves") << false << MessageResult::Yes << "周九";
        QTest::newRow("Ctrl+Up, No cancels and moves") << false << MessageResult::No << "王五";
        QTest::newRow("Ctrl+Down, Yes saves and moves") << true << MessageResult::Yes << "周九";
        QTest::newRow("Ctrl+Down, No cancels and moves") << true << MessageResult::No << "王五";
    }
    // A002 is edited, then Prior or Next is triggered while the change is open. One save question
    // appears: Yes stores 周九 and No restores 王五. With either answer the dataset ends up browsing
    // with nothing pending, one record further by bh: A001 going back, A003 going forward.
    void priorNextAsksToSave() {
        QFETCH(bool, forward);
        QFETCH(MessageResult, answer);
        QFETCH(QString, storedName);
        const auto window = openWindow();
        ClientDataSet& loans = m_data->ZC_JieChu;
        QVERIFY(loans.locate(QStringLiteral("bh"), {QStringLiteral("A002")}));
        loans.edit();
        loans.fieldByName(QStringLiteral("jcr")).setValue(QStringLiteral("周九"));
        Boxes boxes;
        boxes.answer = answer;
        (forward ? window->acNext : window->acPrior)->trigger();
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].text, QStringLiteral("确定要保存吗?"));
        QCOMPARE(boxes.shown[0].title, QStringLiteral("资料保存"));
        QCOMPARE(loans.state(), DataSetState::Browse);
        QCOMPARE(loans.fieldByName(QStringLiteral("bh")).asString(),
                 forward ? QStringLiteral("A003") : QStringLiteral("A001"));
        QCOMPARE(stored("select jcr from zc_jc where bh = 'A002'").toString(), storedName);
        QCOMPARE(loans.changeCount(), 0);
    }

    // The window opens on the first loan by bh. Prior there disables Prior but leaves Next
    // enabled. last() moves to the end without the action, and Next from there disables Next while
    // Prior is enabled again.
    void priorNextAtTheEnds() {
        const auto window = openWindow();
        window->acPrior->trigger();
        QVERIFY(!window->acPrior->isEnabled());
        QVERIFY(window->acNext->isEnabled());
        m_data->ZC_JieChu.last();
        window->acNext->trigger();
        QVERIFY(!window->acNext->isEnabled());
        QVERIFY(window->acPrior->isEnabled());
    }

    void closeCheck_data() {
        QTest::addColumn<MessageResult>("answer");
        QTest::newRow("No keeps the window and the record") << MessageResult::No;
        QTest::newRow("Yes closes and stores nothing") << MessageResult::Yes;
    }
    // An unsaved new loan N200 makes 返回 ask. No keeps the window showing and still inserting N200.
    // Yes hides the window, closes the dataset and detaches it from dsMast. Neither answer stores
    // N200.
    void closeCheck() {
        QFETCH(MessageResult, answer);
        const auto window = openWindow();
        ClientDataSet& loans = m_data->ZC_JieChu;
        window->acInsert->trigger();
        loans.fieldByName(QStringLiteral("bh")).setValue(QStringLiteral("N200"));
        Boxes boxes;
        boxes.answer = answer;
        window->acReturn->trigger();
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].text, QStringLiteral("数据没有保存，确实退出吗？"));
        QCOMPARE(boxes.shown[0].title, QStringLiteral("退出"));
        QCOMPARE(boxes.shown[0].icon, MessageIcon::Information);
        if (answer == MessageResult::No) {
            QVERIFY(window->isVisible());
            QCOMPARE(loans.state(), DataSetState::Insert);
            QCOMPARE(loans.fieldByName(QStringLiteral("bh")).asString(), QStringLiteral("N200"));
        } else {
            QVERIFY(!window->isVisible());
            QVERIFY(!loans.active());
            QCOMPARE(window->dsMast.dataSet(), nullptr);
        }
        QCOMPARE(stored("select count(*) from zc_jc where bh = 'N200'").toInt(), 0);
    }

    void handlersGivenBack_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("返回") << "return";
        QTest::newRow("close button") << "close";
        QTest::newRow("Esc") << "escape";
        QTest::newRow("window destroyed while open") << "destroy";
    }
    // The test's own afterPost and afterCancel are set before the window opens, and while it is
    // open the window's handlers replace them. Each row then ends the window one way: 返回, the
    // close button, Esc, or destruction at the end of the block while still shown. The dataset is
    // reopened, since closing can leave it closed. One post and one cancel must each reach the
    // test's handler exactly once, and onReconcileError must be set exactly when it was set
    // before.
    void handlersGivenBack() {
        QFETCH(QString, how);
        ClientDataSet& loans = m_data->ZC_JieChu;
        int ownPosts = 0;
        int ownCancels = 0;
        loans.events().afterPost = [&ownPosts](ClientDataSet&) { ++ownPosts; };
        loans.events().afterCancel = [&ownCancels](ClientDataSet&) { ++ownCancels; };
        const bool hadReconcile = bool(loans.events().onReconcileError);
        {
            auto window = openWindow();
            QVERIFY(window->eventsTaken());
            loans.edit();
            loans.post();
            QCOMPARE(ownPosts, 0); // the window's handler ran instead
            if (how == QLatin1String("return"))
                window->acReturn->trigger();
            else if (how == QLatin1String("close"))
                window->close();
            else if (how == QLatin1String("escape"))
                QTest::keyClick(window.get(), Qt::Key_Escape);
            if (how != QLatin1String("destroy"))
                QVERIFY(!window->isVisible());
        }
        loans.close();
        loans.open();
        loans.edit();
        loans.post();
        loans.edit();
        loans.cancel();
        QCOMPARE(ownPosts, 1);
        QCOMPARE(ownCancels, 1);
        QCOMPARE(bool(loans.events().onReconcileError), hadReconcile);
    }

    // Without handlers of its own a list window's "查找" and "过滤" open the find and the filter
    // dialog on its dataset; a filter dialog left with 取消 leaves the dataset unfiltered.
    void findAndFilterOpenTheirDialogs_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("查找") << "acSearch"
                              << "frmFindPublic";
        QTest::newRow("过滤") << "acAll"
                              << "KingFilter";
    }
    // The timer fires once the dialog's modal loop is running. It records the active modal widget
    // as "class objectName" and closes it, so the trigger returns. The expected name is matched
    // with contains, so either the class or the object name may carry it.
    void findAndFilterOpenTheirDialogs() {
        QFETCH(QString, action);
        QFETCH(QString, dialog);
        const auto window = openWindow();
        QStringList shown;
        QTimer::singleShot(0, [&shown] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                shown << QString::fromLatin1(modal->metaObject()->className()) + QLatin1Char(' ') +
                             modal->objectName();
                modal->close();
            }
        });
        window->findChild<QAction*>(action)->trigger();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains(dialog), qPrintable(shown[0]));
        QVERIFY(!m_data->ZC_JieChu.filtered());
    }

    // The options window: one button per list, the pressed list's values by OrderIndex without the
    // rows whose Flag is set, new rows numbered over the whole table.
    void valueListWindow() {
        // Two rows are added under Pid 9995 with the same OrderIndex '00'. 隐藏值 has Flag 1 and must
        // not be listed; 排前 has Flag 0 and must come first. nextId is read after these inserts, so
        // it counts them.
        auto db = m_server->openAccount();
        db->execute(QStringLiteral("delete from zc_Project where Name in ('隐藏值', '排前')"));
        db->execute(QStringLiteral("insert into zc_Project (id, Pid, Name, Flag, OrderIndex) values "
                                   "(500, 9995, '隐藏值', 1, '00'), (501, 9995, '排前', 0, '00')"));
        const int nextId = db->queryValue(QStringLiteral("select max(id) + 1 from zc_Project")).toInt();
        ClientDataSet& values = m_data->cdsSingletem;
        TFrmProject window(*m_data, QStringLiteral("zc_Project"),
                           QStringLiteral("select id,name from zc_Project where pid=9990 "), values);
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("选项设置"));
        QCOMPARE(window.ListButtons().size(), 9);
        QVERIFY(window.ListButtons().first()->isChecked());
        QVERIFY(window.ListButtons().first()->font().bold());
        QCOMPARE(window.PressedNumber(), 9991);
        QCOMPARE(window.DBGridEh1->columnTitle(0), QStringLiteral("档案类别"));
        QVERIFY(!window.acModify->isVisible());
        QVERIFY(!window.acPrint->isVisible());
        QVERIFY(window.acInsert->isVisible());

        QToolButton* uses = nullptr;
        for (QToolButton* button : window.ListButtons())
            if (button->text() == QStringLiteral("使用情况"))
                uses = button;
        QVERIFY(uses);
        // The click moves the bold face to the pressed button, sets PressedNumber to 9995,
        // retitles the grid's first column after the button's text and fills values with that
        // list.
        uses->click();
        QCOMPARE(window.PressedNumber(), 9995);
        QVERIFY(uses->font().bold());
        QVERIFY(!window.ListButtons().first()->font().bold());
        QCOMPARE(window.DBGridEh1->columnTitle(0), QStringLiteral("使用情况"));
        QStringList names;
        // Walks values from first to eof to collect every listed name.
        for (values.first(); !values.eof(); values.next())
            names << values.fieldByName(QStringLiteral("Name")).asString();
        QCOMPARE(names.value(0), QStringLiteral("排前"));
        QVERIFY(!names.contains(QStringLiteral("隐藏值")));

        // A new row takes nextId as its id and the pressed list's number as its Pid; after 保存 the
        // server holds it under 9995.
        window.acInsert->trigger();
        QCOMPARE(values.fieldByName(QStringLiteral("id")).asInteger(), nextId);
        QCOMPARE(values.fieldByName(QStringLiteral("Pid")).asInteger(), 9995);
        values.fieldByName(QStringLiteral("Name")).setValue(QStringLiteral("新值"));
        window.acSave->trigger();
        QCOMPARE(stored("select Pid from zc_Project where Name = '新值'").toInt(), 9995);
        window.acReturn->trigger();
        QVERIFY(!window.isVisible());
        // init only reseeds zc_jc, so the test deletes these three names itself.
        m_server->openAccount()->execute(
            QStringLiteral("delete from zc_Project where Name in ('隐藏值', '排前', '新值')"));
    }

    // A window shown with no dataset on its source raises one 提示 box, which Boxes answers with its
    // default Yes.
    void noDataSource() {
        Boxes boxes;
        TFrmSingleGrid window(*m_data);
        window.show();
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].text, QStringLiteral("没有设置数据源！"));
        QCOMPARE(boxes.shown[0].title, QStringLiteral("提示"));
    }

private:
    // The dataset is attached and sorted by bh before show, so the window opens on A001, with A002
    // and A003 after it; the prior/next tests count on this order. The caller owns the window, and
    // dropping the pointer destroys it.
    std::unique_ptr<TFrmSingleGrid> openWindow() {
        auto window = std::make_unique<TFrmSingleGrid>(*m_data);
        window->dsMast.setDataSet(&m_data->ZC_JieChu);
        m_data->ZC_JieChu.setIndexFieldNames(QStringLiteral("bh"));
        window->show();
        return window;
    }
    // A fresh account per query reads what the server stores, not what the client dataset holds.
    QVariant stored(const char* sql) const {
        auto db = m_server->openAccount();
        return db->queryValue(QString::fromUtf8(sql));
    }

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TData> m_data;
};

QTEST_MAIN(TestListWindows)
#include "tst_listwindows.moc"
