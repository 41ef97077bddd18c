// The rights window against a real server: the group's tree as stored, "应用[&A]" in one transaction
// and its enabled state, and the main window of a user of the group after logging in again.

#include "ClientLogin.h"
#include "TestServer.h"
#include "client/admin/rights/Popedom.h"
#include "client/admin/users/UserGroupEdit.h"
#include "client/data/Dm.h"
#include "client/main/MainMenu.h"
#include "client/main/frmMainUnit.h"
#include "client/session/SessionInfo.h"
#include "widgets/MessageBox.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace nv;
using namespace nv::test;

namespace {

// Seeds the server once for all tests: a group with one user, two stored rights for that group,
// and a trigger that aborts any insert of the mnuTjfx right, so a save that includes it fails.
void seed(Connection& c) {
    c.execute(QStringLiteral("insert into AppUserGroup (gName, gMemo, bmid) values ('录入组', '', 1)"));
    c.execute(QStringLiteral("insert into AppUser (ID, uCode, uName, gName, uPwdHash) values "
                             "(102, 'U2', '李四', '录入组', '')"));
    // These rows are nodes 0201 and 0205. Only the second grants a function item, and
    // treeShowsTheGroupsRights counts that item as the single granted one.
    c.execute(
        QStringLiteral("insert into Sys_GroupFuncRight values ('NV', '录入组', '0201', 'mnuItem_New', '', "
                       "'2026-01-01'), ('NV', '录入组', '0205', 'mnuItem_Gh', 'New', '2026-01-01')"));
    // A right the server refuses to store, to break "应用" in the middle.
    c.execute(QStringLiteral("create trigger refuseTjfx before insert on Sys_GroupFuncRight "
                             "when new.ObjectName = 'mnuTjfx' begin select raise(abort, '拒绝写入'); end"));
}

/// Answers every message box with Yes and records it.
struct Boxes {
    QList<MessageRequest> shown;
    // The lambda captures this, so a Boxes must stay where it was built; tests create it as a
    // local before opening windows.
    ScopedMessageHook hook{[this](const MessageRequest& request) {
        shown.append(request);
        return MessageResult::Yes;
    }};
};

// Reads the group's rights straight from the server's database, outside the client connection,
// sorted by object name so results compare with a sorted list.
QStringList storedRights(TestServer& server) {
    auto db = server.openAccount();
    auto query = db->prepareNative(QStringLiteral(
        "select ObjectName from Sys_GroupFuncRight where UserGroupNo = '录入组' order by ObjectName"));
    QStringList names;
    while (query->step())
        names.append(query->value(0).toString());
    return names;
}

} // namespace

class TestPopedom : public QObject {
    Q_OBJECT

private:
    // The server lives through all tests. The client data is rebuilt in init and dropped in
    // cleanup, so each test starts with a fresh connection as T1.
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TData> m_data;

    // Shows the form, then moves AppUserGroup to the group, so the form must follow the current
    // group record. Returns null when the group is not found, which callers check.
    std::unique_ptr<TfrmPopedom> openOnGroup(const QString& group) {
        auto form = std::make_unique<TfrmPopedom>(*m_data);
        form->show();
        if (!m_data->AppUserGroup.locate(QStringLiteral("gName"), {group}))
            return nullptr;
        return form;
    }
    // QVERIFY returns only from this helper, so a missing node marks the test failed while the
    // caller carries on.
    void toggle(TfrmPopedom& form, const QString& nodeNo, bool checked) {
        QTreeWidgetItem* item = form.itemOfNode(form.funcTree().find(nodeNo));
        QVERIFY(item);
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
    // A node with no tree item counts as unchecked.
    bool checked(TfrmPopedom& form, const QString& nodeNo) {
        QTreeWidgetItem* item = form.itemOfNode(form.funcTree().find(nodeNo));
        return item && item->checkState(0) == Qt::Checked;
    }

private slots:
    void initTestCase() {
        QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC"));
        // seed runs against the server's database before any test.
        m_server = std::make_unique<TestServer>(TestServerSetup{.seed = seed});
        QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    }
    void init() {
        m_data = std::make_unique<TData>();
        connectAsSys(m_data->cn, m_server->port(), QStringLiteral("T1"));
    }
    void cleanup() { m_data.reset(); }

    void treeShowsTheGroupsRights() {
        auto form = openOnGroup(QStringLiteral("录入组"));
        QVERIFY(form);
        QCOMPARE(form->currentGroup(), QStringLiteral("录入组"));
        QVERIFY(checked(*form, QStringLiteral("0201")));
        QVERIFY(checked(*form, QStringLiteral("0205")));
        QVERIFY(!checked(*form, QStringLiteral("0202")));
        QVERIFY(!checked(*form, QStringLiteral("02"))); // no row for the grouping node
        QCOMPARE(form->funcTree().node(form->funcTree().find(QStringLiteral("0205"))).funcItems,
                 QStringLiteral("New"));
        // The selected, checked function shows its items with the granted ones checked.
        form->fcTreeView1->setCurrentItem(form->itemOfNode(form->funcTree().find(QStringLiteral("0205"))));
        QVERIFY(form->fcTreeView2->topLevelItemCount() > 0);
        int granted = 0;
        for (int i = 0; i < form->fcTreeView2->topLevelItemCount(); ++i)
            granted += form->fcTreeView2->topLevelItem(i)->checkState(0) == Qt::Checked ? 1 : 0;
        // Node 0205 grants only "New", so exactly one item of its type is checked.
        QCOMPARE(granted, 1);

        // Item choices survive selecting another function and coming back.
        for (int i = 0; i < form->fcTreeView2->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = form->fcTreeView2->topLevelItem(i);
            // Leaves only Print checked. Selecting 0201 and then 0205 again must have written that
            // choice into the node's funcItems.
            const bool print = item->data(0, Qt::UserRole).toString() == QLatin1String("Print");
            item->setCheckState(0, print ? Qt::Checked : Qt::Unchecked);
        }
        form->fcTreeView1->setCurrentItem(form->itemOfNode(form->funcTree().find(QStringLiteral("0201"))));
        form->fcTreeView1->setCurrentItem(form->itemOfNode(form->funcTree().find(QStringLiteral("0205"))));
        QCOMPARE(form->funcTree().node(form->funcTree().find(QStringLiteral("0205"))).funcItems,
                 QStringLiteral("Print"));
    }

    void keysCheckAndUncheck() {
        auto form = openOnGroup(QStringLiteral("录入组"));
        QVERIFY(form);
        QTreeWidgetItem* item = form->itemOfNode(form->funcTree().find(QStringLiteral("0202")));
        form->fcTreeView1->setCurrentItem(item);
        // The Y and N keys check and uncheck the current item of the function tree.
        QTest::keyClick(form->fcTreeView1, Qt::Key_Y);
        QCOMPARE(item->checkState(0), Qt::Checked);
        QTest::keyClick(form->fcTreeView1, Qt::Key_N);
        QCOMPARE(item->checkState(0), Qt::Unchecked);
    }

    void failedApplyKeepsTheOldRights() {
        Boxes boxes;
        auto form = openOnGroup(QStringLiteral("录入组"));
        QVERIFY(form);
        toggle(*form, QStringLiteral("0201"), false);
        toggle(*form, QStringLiteral("0301"), true); // the server refuses this row
        // The save fails, and its one message box carries the trigger's text. The stored rows are
        // still the two seeded ones, so none of the save's changes stayed, not even the removal of
        // 0201. Apply stays enabled for another try.
        QVERIFY(!form->SaveRights());
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY2(boxes.shown[0].text.contains(QStringLiteral("拒绝写入")), qPrintable(boxes.shown[0].text));
        QCOMPARE(storedRights(*m_server), (QStringList{"mnuItem_Gh", "mnuItem_New"}));
        QVERIFY(form->btnApply->isEnabled());
    }

    // Apply is enabled on opening and disabled by a successful save. Moving to another group and
    // back leaves it disabled; only a check change enables it again.
    void applyEnabledState() {
        auto form = openOnGroup(QStringLiteral("录入组"));
        QVERIFY(form);
        QVERIFY(form->btnApply->isEnabled()); // enabled on opening
        QVERIFY(form->SaveRights());
        QVERIFY(!form->btnApply->isEnabled());
        QVERIFY(m_data->AppUserGroup.locate(QStringLiteral("gName"), {QStringLiteral("系统管理组")}));
        QVERIFY(!form->btnApply->isEnabled()); // choosing another group does not enable it
        QVERIFY(m_data->AppUserGroup.locate(QStringLiteral("gName"), {QStringLiteral("录入组")}));
        toggle(*form, QStringLiteral("0202"), true);
        QVERIFY(form->btnApply->isEnabled());
    }

    void groupEditorNeedsADepartment() {
        Boxes boxes;
        m_data->AppUserGroup.open();
        TfrmUserGroupEdit editor(*m_data);
        editor.EditMode = QStringLiteral("A");
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor) || editor.isVisible());
        QCOMPARE(editor.windowTitle(), QStringLiteral("用户组别基础资料增加"));
        // The name holds a single quote, and locate below must still find the group after the
        // save.
        m_data->AppUserGroup.fieldByName(QStringLiteral("gName")).setValue(QStringLiteral("O'Neil组"));
        editor.btnOk_New->click();
        // Without a department the first OK shows one box and keeps the editor open. After bmid is
        // set, the second OK accepts the dialog.
        QCOMPARE(boxes.shown.size(), 1); // the department is required
        QVERIFY(editor.isVisible());
        m_data->AppUserGroup.fieldByName(QStringLiteral("bmid")).setValue(1);
        editor.btnOk_New->click();
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        // The list is read again: the new group is there with its department's name from the server.
        QVERIFY(m_data->AppUserGroup.locate(QStringLiteral("gName"), {QStringLiteral("O'Neil组")}));
        QVERIFY(!m_data->AppUserGroup.fieldByName(QStringLiteral("mc")).asString().isEmpty());
    }

    void userOfTheGroupSeesExactlyTheGrantedCommands() {
        {
            auto form = openOnGroup(QStringLiteral("录入组"));
            QVERIFY(form);
            toggle(*form, QStringLiteral("0201"), false); // mnuItem_New taken away
            // Checking grouping node 01 checks every command below it; 0104 is then unchecked
            // again. mnuItem_Gh stays from the seed, and mnuItem_New is gone.
            toggle(*form, QStringLiteral("01"), true);    // the whole 文件 menu, through its grouping node
            toggle(*form, QStringLiteral("0104"), false); // but not 人员资料
            QVERIFY(form->SaveRights());
        }
        const QStringList granted{"mnuBase",    "mnuBm",     "mnuDataIn",    "mnuItem_Gh",
                                  "mnuPopedom", "mnuAcount", "mnuSystemSet", "mnuUser"};
        QStringList sorted = granted;
        sorted.sort();
        QCOMPARE(storedRights(*m_server), sorted); // the grouping node "01" stores no row

        // U2 logs in again and the main window follows the new rights.
        m_data.reset();
        m_data = std::make_unique<TData>();
        connectAsSys(m_data->cn, m_server->port(), QStringLiteral("T1"));
        // U2 was seeded with an empty uPwdHash and logs in with an empty password.
        m_data->cn.call(QStringLiteral("Login"), {QStringLiteral("U2"), QString()});
        SessionInfo session;
        session.UserCode = QStringLiteral("U2");
        session.UserName = QStringLiteral("李四");
        session.GroupName = QStringLiteral("录入组");
        TfrmMain main(*m_data, session);
        // Every menu entry whose name starts with mnu must be enabled exactly when it is in
        // granted, so both a missing and an extra right fail. Separators and other names are
        // skipped.
        for (const MainMenuEntry& entry : mainMenuEntries()) {
            if (entry.isSeparator() || !entry.name.startsWith(QLatin1String("mnu")))
                continue;
            QVERIFY2(main.commandEnabled(entry.name) == granted.contains(entry.name), qPrintable(entry.name));
        }
    }
};

QTEST_MAIN(TestPopedom)
#include "tst_popedom.moc"
