// The function tree of the rights window without widgets: building, the check cascade, the items'
// comma text and the statements that replace a group's rights.

#include "client/admin/rights/PopedomTree.h"

#include <QTest>

using namespace nv;

namespace {

/// A small tree: a grouping node "01" with two commands, one of them ("0102") with a sub-command,
/// a top-level command "02", and a node whose parent does not exist.
QVector<FuncTreeRow> rows(const QString& grantedTo = QString()) {
    // grantedTo fills the group column of 0101 and 02 only, so only those two nodes are checked
    // when the tree is built for that group.
    return {
        {"01", "文件", "", "", "", "", ""},
        {"0101", "基础资料", "01", "Base", "mnuBase", grantedTo, "New,Edit"},
        {"0102", "用户管理", "01", "", "mnuUser", "", ""},
        {"010201", "用户导出", "0102", "Base", "mnuUserExport", "", ""},
        {"02", "借出", "", "Bill", "mnuItem_Jc", grantedTo, "New"},
        {"0901", "孤儿", "09", "", "mnuOrphan", "", ""},
    };
}

// Items by type, handed to setChecked. Any other type, including an empty one, has no items.
QStringList items(const QString& type) {
    if (type == QLatin1String("Base"))
        return {"New", "Edit", "Delete"};
    if (type == QLatin1String("Bill"))
        return {"New", "Print"};
    return {};
}

// Collects checked node numbers in tree order, so expectations follow the tree and not the order
// of the rows.
QStringList checkedNumbers(const FuncTree& tree) {
    QStringList numbers;
    for (int index : tree.treeOrder())
        if (tree.node(index).checked)
            numbers.append(tree.node(index).nodeNo);
    return numbers;
}

} // namespace

class TestPopedomTree : public QObject {
    Q_OBJECT

private slots:
    void buildAttachesByParentNumber() {
        const FuncTree tree = FuncTree::build(rows(), QStringLiteral("组"));
        QStringList roots;
        for (int root : tree.roots())
            roots.append(tree.node(root).nodeNo);
        // The parent 09 of node 0901 does not exist, so 0901 stays a root after 01 and 02.
        QCOMPARE(roots, (QStringList{"01", "02", "0901"})); // the orphan stays at the top
        const int user = tree.find(QStringLiteral("0102"));
        QCOMPARE(tree.node(tree.node(user).children.value(0)).nodeNo, QStringLiteral("010201"));
        QStringList order;
        for (int index : tree.treeOrder())
            order.append(tree.node(index).nodeNo);
        // The order is depth-first: each node is followed by its whole subtree before its next
        // sibling.
        QCOMPARE(order, (QStringList{"01", "0101", "0102", "010201", "02", "0901"}));
    }

    void checkedWhereTheGroupHoldsARight_data() {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("rowsOf");
        QTest::addColumn<QStringList>("checked");
        QTest::newRow("rows of the group") << "组"
                                           << "组" << QStringList{"0101", "02"};
        QTest::newRow("no rights rows") << "组"
                                        << "" << QStringList();
        // An empty current group checks nothing.
        QTest::newRow("no current group") << ""
                                          << "" << QStringList();
    }
    void checkedWhereTheGroupHoldsARight() {
        QFETCH(QString, group);
        QFETCH(QString, rowsOf);
        QFETCH(QStringList, checked);
        QCOMPARE(checkedNumbers(FuncTree::build(rows(rowsOf), group)), checked);
    }

    void cascade_data() {
        QTest::addColumn<QStringList>("toggles"); // node numbers, "-" in front to uncheck
        QTest::addColumn<QStringList>("checked");
        // Checking a node checks all its descendants and ancestors. Unchecking removes the
        // descendants and unchecks a parent only when none of its other children is still checked.
        QTest::newRow("grouping node checks every descendant")
            << QStringList{"01"} << QStringList{"01", "0101", "0102", "010201"};
        QTest::newRow("a leaf checks its ancestors")
            << QStringList{"010201"} << QStringList{"01", "0102", "010201"};
        QTest::newRow("last checked child unchecks the parent")
            << QStringList{"0101", "-0101"} << QStringList{};
        QTest::newRow("another checked child keeps the parent")
            << QStringList{"0101", "0102", "-0101"} << QStringList{"01", "0102", "010201"};
        QTest::newRow("unchecking a branch unchecks its children")
            << QStringList{"01", "-0102"} << QStringList{"01", "0101"};
    }
    void cascade() {
        QFETCH(QStringList, toggles);
        QFETCH(QStringList, checked);
        FuncTree tree = FuncTree::build(rows(), QStringLiteral("组"));
        for (const QString& toggle : toggles) {
            const bool uncheck = toggle.startsWith(QLatin1Char('-'));
            tree.setChecked(tree.find(uncheck ? toggle.mid(1) : toggle), !uncheck, items);
        }
        QCOMPARE(checkedNumbers(tree), checked);
    }

    void leafCheckGrantsAllItems() {
        FuncTree tree = FuncTree::build(rows(), QStringLiteral("组"));
        const int leaf = tree.find(QStringLiteral("010201"));
        tree.setChecked(leaf, true, items);
        // Checking leaf 010201, of type Base, grants all of that type's items; unchecking clears
        // them.
        QCOMPARE(tree.node(leaf).funcItems, QStringLiteral("New,Edit,Delete"));
        tree.setChecked(leaf, false, items);
        QCOMPARE(tree.node(leaf).funcItems, QString());
        // A node with children keeps its own items: only leaves get their type's items.
        QCOMPARE(tree.node(tree.find(QStringLiteral("0102"))).funcItems, QString());
    }

    void saveStatementsSkipGroupingNodes() {
        FuncTree tree = FuncTree::build(rows(), QStringLiteral("O'Brien组"));
        tree.setChecked(tree.find(QStringLiteral("0101")), true, items);
        // Checking 0101 also checks its parent 01, yet only 0101 gets an insert. The delete comes
        // first, and the quote in the group name is doubled in both statements.
        const QStringList statements = tree.saveStatements(QStringLiteral("O'Brien组"), QDate(2026, 3, 4));
        QCOMPARE(
            statements,
            (QStringList{"delete from Sys_GroupFuncRight where CompanyCode='NV' and UserGroupNo='O''Brien组'",
                         "insert into Sys_GroupFuncRight "
                         "values('NV','O''Brien组','0101','mnuBase','New,Edit,Delete','2026-03-04')"}));
    }

    void commaText_data() {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringList{"New", "Edit"} << "New,Edit";
        QTest::newRow("empty") << QStringList{} << "";
        // Items with a blank, comma or quote are wrapped in double quotes with inner quotes
        // doubled, while a plain item like x stays bare. Splitting the text must give back the
        // same list.
        QTest::newRow("blank, comma and quote are quoted")
            << QStringList{"Print all", "a,b", "say \"hi\"", "x"}
            << "\"Print all\",\"a,b\",\"say \"\"hi\"\"\",x";
    }
    void commaText() {
        QFETCH(QStringList, items);
        QFETCH(QString, text);
        QCOMPARE(joinFuncItems(items), text);
        QCOMPARE(splitFuncItems(text), items);
    }
};

// The tree is tested without widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestPopedomTree)
#include "tst_popedomtree.moc"
