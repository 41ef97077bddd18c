// The group check of the user editor against a real server: the SYS shortcut only in exactly that
// spelling, the menu count and the action count, and group names with a quote.

#include "ClientLogin.h"
#include "TestServer.h"
#include "client/admin/users/UserEdit.h"
#include "client/admin/users/UserRules.h"
#include "client/data/Dm.h"
#include "client/data/SqlHelpers.h"
#include "widgets/DBComboBox.h"
#include "widgets/MessageBox.h"

#include <QPushButton>
#include <QTest>

using namespace nv;
using namespace nv::test;

namespace {

// Seeds groups for each case of the group check. 查询组 has two menus. O'Brien组 has one menu and a
// quote in its name. 用户组A and 用户组B share one menu and differ only in a single action row. User 104
// carries the code Sys, which is not the exact spelling SYS.
void seed(Connection& c) {
    c.execute(QStringLiteral("insert into AppUserGroup (gName, gMemo, bmid) values ('查询组', '', 1), "
                             "('O''Brien组', '', 1), ('用户组A', '', 1), ('用户组B', '', 1)"));
    c.execute(QStringLiteral("insert into AppGroupMenu (gName, mName) values ('查询组', 'menuFile'), "
                             "('查询组', 'mnuBase'), ('O''Brien组', 'mnuBase'), ('用户组A', 'mnuUser'), "
                             "('用户组B', 'mnuUser')"));
    // 用户组B may not delete users; 用户组A may.
    c.execute(QStringLiteral(
        "insert into AppGroupAction (gName, mName, aName) values ('用户组B', 'mnuUser', 'aDel')"));
    c.execute(QStringLiteral("insert into AppUser (ID, uCode, uName, gName, uPwdHash) values "
                             "(103, 'U3', '查询员', '查询组', ''), (104, 'Sys', '假管理员', '查询组', ''), "
                             "(105, 'U5', '乙', '用户组B', ''), (106, 'U6', '甲', '用户组A', '')"));
}

} // namespace

class TestUserRules : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TData> m_data;

private slots:
    void initTestCase() {
        // The seed runs once, when the server is built. All test functions share that data and one
        // data module logged in as SYS on account T1.
        m_server = std::make_unique<TestServer>(TestServerSetup{.seed = seed});
        QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
        m_data = std::make_unique<TData>();
        connectAsSys(m_data->cn, m_server->port(), QStringLiteral("T1"));
    }
    // The data module is released first, while the server it is connected to still exists.
    void cleanupTestCase() {
        m_data.reset();
        m_server.reset();
    }

    // isSysUserCode ignores case, as the three spellings show, but a longer code that starts with
    // SYS is not taken.
    void sysCode_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("sys");
        QTest::newRow("SYS") << "SYS" << true;
        QTest::newRow("sys") << "sys" << true;
        QTest::newRow("Sys") << "Sys" << true;
        QTest::newRow("SYS2") << "SYS2" << false;
    }
    void sysCode() {
        QFETCH(QString, code);
        QFETCH(bool, sys);
        QCOMPARE(isSysUserCode(code), sys);
    }

    // Only the exact code SYS is expected to skip the comparison. Every other code, including Sys,
    // is refused a target group that has more menus than the user's own group. With equal menus,
    // it is refused a group that has an action more.
    void groupCheck_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("SYS takes the shortcut") << "SYS" << qint64(104) << "系统管理组" << true;
        QTest::newRow("Sys runs the counts: more menus") << "Sys" << qint64(104) << "系统管理组" << false;
        QTest::newRow("Sys runs the counts: fewer menus, quoted name")
            << "Sys" << qint64(104) << "O'Brien组" << true;
        QTest::newRow("restricted user, own group") << "U3" << qint64(103) << "查询组" << true;
        QTest::newRow("restricted user, larger group") << "U3" << qint64(103) << "系统管理组" << false;
        QTest::newRow("same menus, an action more") << "U5" << qint64(105) << "用户组A" << false;
        QTest::newRow("same menus, an action fewer") << "U6" << qint64(106) << "用户组B" << true;
    }
    void groupCheck() {
        QFETCH(QString, user);
        QFETCH(qint64, id);
        QFETCH(QString, group);
        QFETCH(bool, allowed);
        // HavePopedom works through the shared data module, so each row queries the seeded server.
        QCOMPARE(HavePopedom(*m_data, user, id, group), allowed);
    }

    void newUserDefaults_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QStringList>("offered");
        // Covers both kinds of user. SYS (ID 1) gets every group. U6 gets only the two groups with
        // the single mnuUser menu.
        QTest::newRow("SYS is offered every group")
            << "SYS" << qint64(1) << QStringList{"系统管理组", "查询组", "O'Brien组", "用户组A", "用户组B"};
        // The default group is not offered: the record holds it and the drop-down shows no selection.
        QTest::newRow("restricted user") << "U6" << qint64(106) << QStringList{"用户组A", "用户组B"};
    }
    void newUserDefaults() {
        QFETCH(QString, user);
        QFETCH(qint64, id);
        QFETCH(QStringList, offered);
        // The checks below read the new record from this dataset, so it is opened before the
        // editor is built.
        m_data->AppUser.open();
        TfrmSysUserEdit editor(*m_data, user, id);
        // The mode is set before show(), because the title, the new ID and the default group are
        // all checked right after showing.
        editor.EditMode = QStringLiteral("A");
        editor.show();
        QCOMPARE(editor.windowTitle(), QStringLiteral("基础资料增加"));
        QStringList items;
        for (int i = 0; i < editor.RzDBComboBox1->count(); ++i)
            items.append(editor.RzDBComboBox1->itemText(i));
        // Both lists are sorted, so the order of the drop-down items does not matter.
        items.sort();
        offered.sort();
        QCOMPARE(items, offered);
        // The default group is the first row of the group table, offered or not.
        const QString first =
            QueryValue(*m_data, QStringLiteral("select gName from AppUserGroup")).toString();
        QCOMPARE(editor.DefaultGroup(), first);
        QCOMPARE(m_data->AppUser.fieldByName(QStringLiteral("gName")).asString(), first);
        // When the default group is not among the offered items, the drop-down shows empty text
        // while the record still holds that group.
        QCOMPARE(editor.RzDBComboBox1->currentText(), offered.contains(first) ? first : QString());
        // The expected value is 107 because the largest seeded ID is 106.
        QCOMPARE(m_data->AppUser.fieldByName(QStringLiteral("ID")).asInteger(),
                 107); // one above the largest
        QVERIFY(m_data->AppUser.fieldByName(QStringLiteral("uPwdHash")).asString().isEmpty());
        // The editor is left through its cancel button, not saved.
        editor.btnCancel_New->click();
    }

    void firstUserGetsOne() {
        // A fresh account, so deleting users does not touch the shared one.
        const QString code = m_server->newAccount();
        // The SYS row (ID 1) is kept until the client has logged in as SYS.
        m_server->openAccount(code)->execute(QStringLiteral("delete from AppUser where ID <> 1"));
        TData data;
        connectAsSys(data.cn, m_server->port(), code);
        // The only user left is SYS itself; with it gone the table is empty for the count.
        data.AppUser.open();
        // The second delete runs after the dataset has opened. With no rows left, the new ID
        // counts from nothing and comes out as 1.
        m_server->openAccount(code)->execute(QStringLiteral("delete from AppUser"));
        TfrmSysUserEdit editor(data, QStringLiteral("SYS"), 1);
        editor.EditMode = QStringLiteral("A");
        editor.show();
        QCOMPARE(data.AppUser.fieldByName(QStringLiteral("ID")).asInteger(), 1);
        editor.btnCancel_New->click();
    }

    void sysKeepsItsGroup() {
        // Reopening lets the cursor be placed on the SYS row, which the editor edits in mode "M".
        m_data->AppUser.close();
        m_data->AppUser.open();
        QVERIFY(m_data->AppUser.locate(QStringLiteral("uCode"), {QStringLiteral("SYS")}));
        TfrmSysUserEdit editor(*m_data, QStringLiteral("SYS"), 1);
        editor.EditMode = QStringLiteral("M");
        editor.show();
        // While SYS is being edited, its group cannot be changed and the drop-down stays on 系统管理组.
        QVERIFY(!editor.RzDBComboBox1->isEnabled());
        QCOMPARE(editor.RzDBComboBox1->currentText(), QStringLiteral("系统管理组"));
        editor.btnCancel_New->click();
    }
};

QTEST_MAIN(TestUserRules)
#include "tst_userrules.moc"
