// The category and department windows and the parent chooser against a real server: adding under
// "全部" and under a node, the duplicate code, a parent change moving the node, deletes refused with
// children and with references, the click on the selected node.

#include "ClientLogin.h"
#include "TestServer.h"
#include "client/data/Dm.h"
#include "client/main/trees/DepartUnit.h"
#include "client/main/trees/ItemTypeUnit.h"
#include "client/main/trees/SearchModalUnit.h"
#include "client/main/trees/TreeRules.h"
#include "client/session/SessionInfo.h"
#include "widgets/DBButtonEdit.h"
#include "widgets/DBEdit.h"
#include "widgets/MessageBox.h"
#include "widgets/stDBTree.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace nv;
using namespace nv::test;

Q_DECLARE_METATYPE(nv::DataSetState)

namespace {

// Each table is emptied before its rows go in, so re-running the seed before every case cannot hit
// duplicate keys. Categories form 1 → 11 → 111 plus the roots 2 and 3, and the doubled quote in
// 'O''Brien档案' is SQL's escape for one apostrophe. Item C001 refers to its category by the name
// '采购合同', not by the code 111. Employee 1 belongs to department 2, which is a child of department
// 1.
void seed(Connection& c) {
    c.execute(QStringLiteral("delete from Pub_ItemType"));
    c.execute(QStringLiteral(
        "insert into Pub_ItemType (ItemType, TypeName, ParentCode) values "
        "(1, '文书档案', null), (11, '合同', 1), (111, '采购合同', 11), (2, 'O''Brien档案', null), "
        "(3, '财务档案', null)"));
    c.execute(QStringLiteral("delete from zc_Item"));
    c.execute(QStringLiteral(
        "insert into zc_Item (ItemNO, ItemName, ItemType) values ('C001', '采购合同一', '采购合同')"));
    c.execute(QStringLiteral("delete from BM"));
    c.execute(
        QStringLiteral("insert into BM (ID, MC, ParentCode) values (1, '办公室', null), (2, '财务部', 1)"));
    c.execute(QStringLiteral("delete from YG"));
    c.execute(QStringLiteral("insert into YG (ID, BH, XM, BMID) values (1, '001', '张三', 2)"));
}

// Records every message box request for as long as it lives and answers each one with `answer`,
// which is Yes by default. A confirmation question is therefore accepted without a user, and a
// test can compare everything that was shown.
struct Boxes {
    QList<MessageRequest> shown;
    MessageResult answer = MessageResult::Yes;
    ScopedMessageHook hook{[this](const MessageRequest& request) {
        shown.append(request);
        return answer;
    }};
    // Returns only the texts, in the order they were shown, so a whole sequence of messages can be
    // compared in one QCOMPARE.
    QStringList texts() const {
        QStringList t;
        for (const MessageRequest& r : shown)
            t.append(r.text);
        return t;
    }
};

// A null node gives an empty list because the loop condition checks the node first; otherwise it
// lists the captions of the direct children only, in tree order.
QStringList childCaptions(QTreeWidgetItem* node) {
    QStringList captions;
    for (int i = 0; node && i < node->childCount(); ++i)
        captions.append(node->child(i)->text(0));
    return captions;
}

/// Answers the next chooser with the node of that caption ("全部": the root).
void chooseInNextChooser(const QString& caption) {
    // The zero-delay timer runs the lambda only once the event loop turns, which is inside the
    // modal loop the chooser starts. At that point activeModalWidget is the chooser. A failed
    // QVERIFY returns from the lambda only, so nothing is clicked.
    QTimer::singleShot(0, [caption] {
        auto* chooser = qobject_cast<TSearchItemTypeFrm*>(QApplication::activeModalWidget());
        QVERIFY(chooser);
        const QList<QTreeWidgetItem*> found =
            chooser->stDBTree1->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!found.isEmpty());
        chooser->stDBTree1->setCurrentItem(found.first());
        chooser->btnOk->click();
    });
}

} // namespace

// Drives the category and department windows and the chooser against a TestServer seeded before
// every case; pure rule functions are checked with data-driven rows.
class TestTrees : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void buttonStates_data();
    void buttonStates();
    void searchKinds_data();
    void searchKinds();
    void duplicateRule_data();
    void duplicateRule();
    void addCategory_data();
    void addCategory();
    void duplicateCodeRefusedUnchangedAccepted();
    void parentChangeMovesNode_data();
    void parentChangeMovesNode();
    void deleteRefused_data();
    void deleteRefused();
    void deleteFreeCategory();
    void clickOnSelectedNodeMovesGrid();
    void departmentHasNoParentOnInsert();
    void departmentInUseRefused();
    void chooserForDepartments();

private:
    std::unique_ptr<TItemTypeFrm> openCategories();
    QTreeWidgetItem* node(TTreeModelFrm& form, const QString& caption);

    // Lives for the whole test case, while m_data and m_session are rebuilt in each init.
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TData> m_data;
    SessionInfo m_session;
};

void TestTrees::initTestCase() {
    // The seed is handed to the server setup, and init applies it again before every case.
    m_server = std::make_unique<TestServer>(TestServerSetup{.seed = seed});
    QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
}

void TestTrees::init() {
    // Waits until the previous case's connections are gone, so the reseed below does not run while
    // a client session is still open.
    QVERIFY(m_server->waitForNoSessions());
    // Every case starts from the seed.
    auto direct = m_server->openAccount();
    seed(*direct);
    // Closes the direct connection before the client connects, so only one session is open during
    // the case.
    direct.reset();
    m_data = std::make_unique<TData>();
    connectAsSys(m_data->cn, m_server->port(), QStringLiteral("T1"));
    m_session = SessionInfo();
    m_session.WorkHeight = 441;
    m_session.WorkWidth = 995;
}

void TestTrees::cleanup() {
    // Destroying TData drops the client connection; the next init relies on this when it waits for
    // no sessions.
    m_data.reset();
}

std::unique_ptr<TItemTypeFrm> TestTrees::openCategories() {
    auto form = std::make_unique<TItemTypeFrm>(*m_data, m_session);
    // The form is shown so its tree is built and laid out; visualItemRect and mouse clicks need
    // real geometry.
    form->show();
    return form;
}

// Matches the exact caption anywhere in the tree and returns the first hit, or null when there is
// none. Captions in the seed are unique, so the first hit is the only one.
QTreeWidgetItem* TestTrees::node(TTreeModelFrm& form, const QString& caption) {
    const QList<QTreeWidgetItem*> found =
        form.stDBTree1->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

void TestTrees::buttonStates_data() {
    QTest::addColumn<DataSetState>("state");
    QTest::addColumn<bool>("editing");
    QTest::newRow("browse") << DataSetState::Browse << false;
    QTest::newRow("edit") << DataSetState::Edit << true;
    QTest::newRow("insert") << DataSetState::Insert << true;
    QTest::newRow("inactive") << DataSetState::Inactive << false;
}

// Save and cancel are enabled only in the editing states, and every other action is the opposite.
// Inactive therefore behaves like Browse.
void TestTrees::buttonStates() {
    QFETCH(DataSetState, state);
    QFETCH(bool, editing);
    const TreeButtonStates s = treeButtonStates(state);
    QCOMPARE(s.save, editing);
    QCOMPARE(s.cancel, editing);
    for (const bool other : {s.insert, s.del, s.print, s.modify, s.search, s.filter, s.exportData})
        QCOMPARE(other, !editing);
}

// An empty provider marks a kind that gets no settings. The rows "ItemType" and "DEPART" check
// that the kind is matched whatever its letter case.
void TestTrees::searchKinds_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("caption");
    QTest::newRow("ItemType, any case") << "ItemType"
                                        << "pItemType"
                                        << "ItemType"
                                        << "选择上级货品类别";
    QTest::newRow("DEPART") << "DEPART"
                            << "pBm"
                            << "ID"
                            << "选择上级部门";
    QTest::newRow("pub_project") << "Pub_Project"
                                 << "pPub_Project"
                                 << "ItemType"
                                 << "选择上级名称";
    QTest::newRow("unknown keeps the design") << "yg"
                                              << ""
                                              << ""
                                              << "";
}

void TestTrees::searchKinds() {
    QFETCH(QString, kind);
    QFETCH(QString, provider);
    QFETCH(QString, key);
    QFETCH(QString, caption);
    const std::optional<SearchKindSettings> s = searchKindSettings(kind);
    // A missing result must match a row whose provider is empty, and a present result a row whose
    // provider is not.
    QCOMPARE(s.has_value(), !provider.isEmpty());
    if (!s)
        return;
    QCOMPARE(s->providerName, provider);
    QCOMPARE(s->keyField, key);
    QCOMPARE(s->caption, caption);
    // Each known kind climbs the tree through ParentCode.
    QCOMPARE(s->upKeyField, QStringLiteral("ParentCode"));
}

// `returned` holds the codes the lookup query found and `oldKey` the record's code before editing,
// empty for a new record. A code is taken when the query found a code other than oldKey. For
// example {"11"} with oldKey "11" is the record's own code and so is free.
void TestTrees::duplicateRule_data() {
    QTest::addColumn<QStringList>("returned");
    QTest::addColumn<QString>("oldKey");
    QTest::addColumn<bool>("taken");
    QTest::newRow("free code") << QStringList() << "" << false;
    QTest::newRow("new record, code used") << QStringList{"11"} << "" << true;
    QTest::newRow("unchanged save") << QStringList{"11"} << "11" << false;
    QTest::newRow("changed to a used code") << QStringList{"3"} << "11" << true;
}

void TestTrees::duplicateRule() {
    QFETCH(QStringList, returned);
    QFETCH(QString, oldKey);
    QFETCH(bool, taken);
    QCOMPARE(codeTakenByOther(returned, oldKey), taken);
    // The SQL text is compared character for character, including the double space and the
    // trailing blank, and the code is written into it as a number.
    QCOMPARE(duplicateCodeSql(QStringLiteral("BM"), QStringLiteral("ID"), 12),
             QStringLiteral("select ID from BM where 1=1 and ID =  12 "));
}

// parentCode is what ParentCode must hold on the server afterwards: null under 全部 and the parent's
// code under a node.
void TestTrees::addCategory_data() {
    QTest::addColumn<QString>("under");
    QTest::addColumn<QVariant>("parentCode");
    QTest::newRow("under 全部: no parent") << "全部" << QVariant();
    QTest::newRow("under a node") << "合同" << QVariant(11);
}

void TestTrees::addCategory() {
    QFETCH(QString, under);
    QFETCH(QVariant, parentCode);
    Boxes boxes;
    auto form = openCategories();
    QTreeWidgetItem* parent = node(*form, under);
    QVERIFY(parent);
    form->stDBTree1->setCurrentItem(parent);
    // Insert takes the parent from the selected node, switches to the detail tab and swaps which
    // actions are enabled.
    form->acInsert->trigger();
    QCOMPARE(form->RzPageTree->currentWidget(), form->TabSheetDetail);
    QVERIFY(form->acSave->isEnabled());
    QVERIFY(!form->acInsert->isEnabled());
    // Code 50 is not in the seed, so the duplicate check must pass.
    form->ItemType.fieldByName(QStringLiteral("ItemType")).setValue(50);
    form->ItemType.fieldByName(QStringLiteral("TypeName")).setValue(QStringLiteral("新类别"));
    form->acSave->trigger();
    QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('|'))));
    QVERIFY(form->acInsert->isEnabled());
    // No pending changes left means the insert was applied to the server, not only held in the
    // client dataset.
    QCOMPARE(form->ItemType.changeCount(), 0);
    QTreeWidgetItem* added = node(*form, QStringLiteral("新类别"));
    QVERIFY(added);
    QCOMPARE(added->parent(), parent);
    // A separate direct connection reads the stored row, so the check covers the server and not
    // the client's cache.
    auto direct = m_server->openAccount();
    auto q = direct->prepare(QStringLiteral("select ParentCode from Pub_ItemType where ItemType = 50"));
    QVERIFY(q->step());
    QCOMPARE(q->value(0).isNull(), parentCode.isNull());
    if (!parentCode.isNull())
        QCOMPARE(q->value(0).toInt(), parentCode.toInt());
}

void TestTrees::duplicateCodeRefusedUnchangedAccepted() {
    Boxes boxes;
    auto form = openCategories();
    ClientDataSet& d = form->ItemType;
    QVERIFY(d.locate(QStringLiteral("ItemType"), {11}));
    // Saving unchanged (in edit state) is accepted.
    d.edit();
    form->acSave->trigger();
    QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('|'))));
    QCOMPARE(d.state(), DataSetState::Browse);
    // Another category's code is refused, the record stays in edit.
    d.edit();
    // Code 3 belongs to 财务档案, so the save is refused and the record is left in Edit for the user
    // to correct.
    d.fieldByName(QStringLiteral("ItemType")).setValue(3);
    form->acSave->trigger();
    QCOMPARE(boxes.texts(), QStringList{"已有同名类型代码，请重新设置类型代码"});
    QCOMPARE(d.state(), DataSetState::Edit);
    form->asCancelDS->trigger();
    // An empty name is refused with the field's name.
    d.edit();
    d.fieldByName(QStringLiteral("TypeName")).clear();
    form->acSave->trigger();
    // The size is two because the duplicate-code message from earlier is still in the list.
    QCOMPARE(boxes.shown.size(), 2);
    QVERIFY(boxes.shown.last().text.startsWith(QStringLiteral("字段 [")));
    form->asCancelDS->trigger();
}

void TestTrees::parentChangeMovesNode_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("newParent"); // caption of the node's parent afterwards
    QTest::newRow("under another category") << "财务档案"
                                            << "财务档案";
    QTest::newRow("全部 clears the parent") << "全部"
                                            << "全部";
}

// chooseInNextChooser is queued before edParentButtonClick because that call opens the modal
// chooser and only returns once it closes. The chosen parent leaves the record in Edit, and saving
// moves the node together with its subtree.
void TestTrees::parentChangeMovesNode() {
    QFETCH(QString, chosen);
    QFETCH(QString, newParent);
    Boxes boxes;
    auto form = openCategories();
    QVERIFY(form->ItemType.locate(QStringLiteral("ItemType"), {11}));
    chooseInNextChooser(chosen);
    form->edParentButtonClick();
    QCOMPARE(form->ItemType.state(), DataSetState::Edit);
    form->acSave->trigger();
    QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('|'))));
    QTreeWidgetItem* moved = node(*form, QStringLiteral("合同"));
    QVERIFY(moved && moved->parent());
    QCOMPARE(moved->parent()->text(0), newParent);
    // The sub-category moved with it.
    QCOMPARE(childCaptions(moved), QStringList{"采购合同"});
    auto direct = m_server->openAccount();
    auto q = direct->prepare(QStringLiteral("select ParentCode from Pub_ItemType where ItemType = 11"));
    QVERIFY(q->step());
    // ParentCode is null only when 全部 was chosen.
    QCOMPARE(q->value(0).isNull(), chosen == QStringLiteral("全部"));
}

void TestTrees::deleteRefused_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("messages");
    // With sub-categories: refused before any question.
    QTest::newRow("has sub-categories") << "合同" << QStringList{"存在子节点，不能删除！"};
    // 采购合同 has no children, but item C001 names it, so the reference check refuses it. Here too
    // the refusal is the only message, with no confirmation before it.
    QTest::newRow("used by an item") << "采购合同" << QStringList{"该数据已被引用,不能删除！"};
}

void TestTrees::deleteRefused() {
    QFETCH(QString, caption);
    QFETCH(QStringList, messages);
    Boxes boxes;
    auto form = openCategories();
    form->stDBTree1->setCurrentItem(node(*form, caption));
    // Selecting a node alone does not move the dataset, so LocateSelected brings the record under
    // the node before deleting.
    form->LocateSelected();
    const int before = form->ItemType.recordCount();
    form->acDelete->trigger();
    QCOMPARE(boxes.texts(), messages);
    QCOMPARE(form->ItemType.recordCount(), before);
    QVERIFY(node(*form, caption));
}

// 财务档案 has no children and no item uses it. Boxes answers Yes to the one confirmation, so the
// delete goes through to the server.
void TestTrees::deleteFreeCategory() {
    Boxes boxes;
    auto form = openCategories();
    form->stDBTree1->setCurrentItem(node(*form, QStringLiteral("财务档案")));
    form->LocateSelected();
    form->acDelete->trigger();
    QCOMPARE(boxes.texts(), QStringList{"确定要删除吗?"});
    QCOMPARE(boxes.shown.first().title, QStringLiteral("资料删除"));
    QVERIFY(!node(*form, QStringLiteral("财务档案")));
    auto direct = m_server->openAccount();
    auto q = direct->prepare(QStringLiteral("select count(*) from Pub_ItemType where ItemType = 3"));
    QVERIFY(q->step());
    QCOMPARE(q->value(0).toInt(), 0);
}

// The tree is set to 财务档案 (code 3) while the dataset is moved to code 1, so the tree and the
// dataset disagree until the click.
void TestTrees::clickOnSelectedNodeMovesGrid() {
    auto form = openCategories();
    QTreeWidgetItem* target = node(*form, QStringLiteral("财务档案"));
    form->stDBTree1->setCurrentItem(target);
    QVERIFY(form->ItemType.locate(QStringLiteral("ItemType"), {1}));
    // Selecting alone does not move the grid; a click on the selected node does.
    QCOMPARE(form->ItemType.fieldByName(QStringLiteral("ItemType")).asInteger(), 1);
    // The click lands inside the node's row, vertically centred, so it hits the already selected
    // item.
    const QRect at = form->stDBTree1->visualItemRect(target);
    QTest::mouseClick(form->stDBTree1->viewport(), Qt::LeftButton, {},
                      QPoint(at.left() + 24, at.center().y()));
    QCOMPARE(form->ItemType.fieldByName(QStringLiteral("ItemType")).asInteger(), 3);
}

// Even with 办公室 selected, a new department gets no ParentCode and is placed directly under the
// root. Inserting a category under a node, by contrast, takes that node as its parent.
void TestTrees::departmentHasNoParentOnInsert() {
    Boxes boxes;
    TDepartFrm form(*m_data, m_session);
    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("部门资料"));
    form.stDBTree1->setCurrentItem(node(form, QStringLiteral("办公室")));
    form.acInsert->trigger();
    QVERIFY(form.Depart.fieldByName(QStringLiteral("ParentCode")).isNull());
    form.Depart.fieldByName(QStringLiteral("ID")).setValue(9);
    form.Depart.fieldByName(QStringLiteral("MC")).setValue(QStringLiteral("档案室"));
    form.acSave->trigger();
    QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('|'))));
    QTreeWidgetItem* added = node(form, QStringLiteral("档案室"));
    QVERIFY(added);
    QCOMPARE(added->parent(), form.stDBTree1->RootNode());
    // A used code is refused with the department message.
    form.acInsert->trigger();
    // ID 2 already belongs to 财务部, so the save is refused with the department wording.
    form.Depart.fieldByName(QStringLiteral("ID")).setValue(2);
    form.Depart.fieldByName(QStringLiteral("MC")).setValue(QStringLiteral("重复"));
    form.acSave->trigger();
    QCOMPARE(boxes.texts(), QStringList{"已有同名类型代码，请重新设置部门代码"});
    form.asCancelDS->trigger();
}

// Employee 张三 has BMID 2, so 财务部 is in use. The single refusal message is shown with no
// confirmation before it.
void TestTrees::departmentInUseRefused() {
    Boxes boxes;
    TDepartFrm form(*m_data, m_session);
    form.show();
    form.stDBTree1->setCurrentItem(node(form, QStringLiteral("财务部")));
    form.LocateSelected();
    form.acDelete->trigger();
    QCOMPARE(boxes.texts(), QStringList{"部门可能被【仓库，员工，用户组】引用,不能删除！"});
    QVERIFY(node(form, QStringLiteral("财务部")));
}

void TestTrees::chooserForDepartments() {
    TSearchItemTypeFrm chooser(*m_data);
    QCOMPARE(chooser.windowTitle(), QStringLiteral("选择货品类别"));
    // PrepareSearch matches "depart" in lower case to the department settings and retitles the
    // chooser.
    PrepareSearch(chooser, QStringLiteral("depart"));
    QCOMPARE(chooser.windowTitle(), QStringLiteral("选择上级部门"));
    // The check is queued so it runs inside exec. It confirms the root starts selected, then picks
    // 财务部 and accepts.
    QTimer::singleShot(0, [&chooser] {
        QCOMPARE(chooser.stDBTree1->currentItem(), chooser.stDBTree1->RootNode());
        const QList<QTreeWidgetItem*> found =
            chooser.stDBTree1->findItems(QStringLiteral("财务部"), Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        chooser.stDBTree1->setCurrentItem(found.first());
        chooser.btnOk->click();
    });
    QCOMPARE(chooser.exec(), int(QDialog::Accepted));
    // SelectedKey carries the department's ID as text.
    QCOMPARE(chooser.SelectedKey, QStringLiteral("2"));
    QCOMPARE(chooser.SelectedText, QStringLiteral("财务部"));
    // Closing closed the shared department list.
    QVERIFY(!m_data->Bm.active());
}

// QTEST_MAIN creates a QApplication, which the widgets need. The .moc include is required because
// Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestTrees)
#include "tst_trees.moc"
