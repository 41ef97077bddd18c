// The data-aware tree over locally filled category datasets: the hierarchy built from the records
// (orphans, cycles and their messages, sibling order, captions), the four hooks with and without
// the strong link, drag and drop, moving between node and record, selection rules, images and the
// release of the nodes' Data slots.

#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "widgets/MessageBox.h"
#include "widgets/stDBTree.h"
#include "widgets/stDBTreeFields.h"

#include <QApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <functional>
#include <memory>

using namespace nv;

namespace {

// Builds one field definition for the test datasets. Callers pass a size only for Text fields (20
// or 50); every other type keeps size 0.
FieldDef def(const QString& name, FieldType type, int size = 0) {
    FieldDef field;
    field.name = name;
    field.type = type;
    field.size = size;
    return field;
}

// Every message box shown, answered with OK.
struct Messages {
    // Each request in the order it was raised, so tests can check its text, icon and buttons.
    QList<MessageRequest> shown;
    // The handler records the request and answers Ok at once, so a cycle report during a build
    // never waits on a user.
    ScopedMessageHook hook{[this](const MessageRequest& request) {
        shown.append(request);
        return MessageResult::Ok;
    }};
    // Only the texts, in display order, to compare against the QStringList columns of the data
    // rows.
    QStringList texts() const {
        QStringList list;
        for (const MessageRequest& request : shown)
            list.append(request.text);
        return list;
    }
};

// A category dataset like pub_ItemType (code, name, parent code) with a remark and a sequence
// number, its data source and a tree reading it with the settings of the category tree.
struct Categories {
    ClientDataSet dataSet{QStringLiteral("cdsTree")};
    DataSource source;
    // Members are destroyed in reverse order, so the tree goes before the source and dataset it
    // reads, and messages goes before the tree.
    TstDBTree tree;
    Messages messages;

    // ParentCode takes the same type and size as ItemType, so parent codes compare with keys of
    // the same kind. Text keys get size 20; integer keys need none.
    explicit Categories(FieldType keyType = FieldType::Integer) {
        const int keySize = keyType == FieldType::Text ? 20 : 0;
        dataSet.addFieldDef(def(QStringLiteral("ItemType"), keyType, keySize));
        dataSet.addFieldDef(def(QStringLiteral("TypeName"), FieldType::Text, 50));
        dataSet.addFieldDef(def(QStringLiteral("ParentCode"), keyType, keySize));
        dataSet.addFieldDef(def(QStringLiteral("Remark"), FieldType::Text, 50));
        dataSet.addFieldDef(def(QStringLiteral("Seq"), FieldType::Integer));
        // The source gets the dataset here, but the tree only gets the source in bind. Until then
        // a test can still change TDataInfo, sort type or options before the first build, as
        // captions and siblingOrder do.
        source.setDataSet(&dataSet);
        TDataInfo info;
        info.KeyField = QStringLiteral("ItemType");
        info.UpKeyField = QStringLiteral("ParentCode");
        info.DisplayFields = QStringLiteral("TypeName");
        info.setSortField(QStringLiteral("TypeName"));
        tree.setTreeDataInfo(info);
        // A fixed size gives visualItemRect real rows to hit in the tests that show the widget and
        // click it.
        tree.resize(300, 400);
    }

    // Opens the dataset with rows written "code/parent/name/remark/seq" and separated by blanks;
    // missing parts are empty, except the name: "C" and the code.
    void open(const QString& rows) {
        // Controls are held off while the rows are filled. enableControls at the end lets a tree
        // that is already bound see the complete reopened dataset, which
        // closeEmptiesAndReopenRebuildsCollapsed relies on.
        dataSet.disableControls();
        dataSet.createDataSet();
        // SkipEmptyParts drops doubled blanks, so they never produce an empty row.
        for (const QString& entry : rows.split(u' ', Qt::SkipEmptyParts)) {
            // "7//财务/一科" splits into ["7", "", "财务", "一科"]: code 7, empty parent, that name and
            // that remark. Seq stays empty.
            const QStringList parts = entry.split(u'/');
            dataSet.append();
            field("ItemType").setText(parts[0]);
            // QStringList::value gives an empty string past the end, so a bare "1" gets an empty
            // parent code and becomes a top-level record.
            field("ParentCode").setText(parts.value(1));
            // The default name applies only when the third part is missing. "11/1" gets "C11", but
            // "7///一科" keeps an empty name because its third part exists and is empty.
            field("TypeName").setText(parts.size() > 2 ? parts[2] : QStringLiteral("C") + parts[0]);
            field("Remark").setText(parts.value(3));
            field("Seq").setText(parts.value(4));
            dataSet.post();
        }
        // The appended rows become the base data rather than pending changes.
        dataSet.mergeChangeLog();
        // Record 1 is current after opening; buildsHierarchy checks that the build leaves the
        // dataset there.
        dataSet.first();
        dataSet.enableControls();
    }

    // The options are set before the data source, so the first build already uses them (root node,
    // cycle check, strong link).
    void bind(TTreeOptions options) {
        tree.setTreeOptions(options);
        tree.setDataSource(&source);
    }

    // The owner's part: every post and delete of the dataset reaches the tree through the hooks.
    void wireHooks() {
        // The tree hears of posts and deletes only through these four events. Tests that skip
        // wireHooks change records without the tree rebuilding. Assigning the events replaces any
        // handlers set before.
        DataSetEvents& events = dataSet.events();
        events.beforePost = [this](ClientDataSet&) { tree.DataBeforePost(); };
        events.afterPost = [this](ClientDataSet&) { tree.DataAfterPost(); };
        events.beforeDelete = [this](ClientDataSet&) { tree.DataBeforeDelete(); };
        events.afterDelete = [this](ClientDataSet&) { tree.DataAfterDelete(); };
    }

    Field& field(const char* name) { return dataSet.fieldByName(QString::fromLatin1(name)); }

    void locate(const QString& code) {
        // QVERIFY2 puts the code in the failure text. A failed check returns only from this
        // helper: the test is marked failed but its caller keeps running.
        QVERIFY2(dataSet.locate(QStringLiteral("ItemType"), {code}), qPrintable(code));
    }

    // The name becomes "C" plus the code; remark and Seq stay empty. With wireHooks the post
    // reaches the tree through beforePost and afterPost.
    void appendRow(const QString& code, const QString& parent) {
        dataSet.append();
        field("ItemType").setText(code);
        field("ParentCode").setText(parent);
        field("TypeName").setText(QStringLiteral("C") + code);
        dataSet.post();
    }

    // Changes only ParentCode of an existing record and posts it, so the tree sees a move rather
    // than an insert.
    void setParent(const QString& code, const QString& parent) {
        locate(code);
        dataSet.edit();
        field("ParentCode").setText(parent);
        dataSet.post();
    }

    // The lookup ignores case for A-Z only, as findNodeFoldsLatinLettersOnly shows.
    QTreeWidgetItem* node(const QString& key) { return tree.FindNode(key); }

    // The tree written as keys ("全部" for the root), children in brackets: "全部[1[11] 2]".
    QString shape() const {
        // Top-level items are joined by blanks. With a root node this is the single root entry.
        QStringList top;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            top.append(shapeOf(tree.topLevelItem(i)));
        return top.join(u' ');
    }

    QString shapeOf(QTreeWidgetItem* item) const {
        // The root's key is empty (see nodeKeys), so it is written by its caption. Every other
        // item is written by key, not caption, so renames never change the shape.
        QString text = item == tree.RootNode() ? item->text(0) : tree.GetNodeKey(item);
        // Leaves get no brackets. Node 1 with the single child 11 is written "1[11]".
        if (item->childCount() > 0) {
            QStringList children;
            for (int i = 0; i < item->childCount(); ++i)
                children.append(shapeOf(item->child(i)));
            text += u'[' + children.join(u' ') + u']';
        }
        return text;
    }

    // Keys in the tree's own orphanList order. That is not always record order: the hooks test
    // expects "12" before "11".
    QStringList orphanKeys() const {
        QStringList keys;
        for (QTreeWidgetItem* item : tree.orphanList())
            keys.append(tree.GetNodeKey(item));
        return keys;
    }

    // "code/parent" for every record in dataset order, so an appended record shows last, such as
    // "13/1". The bookmark puts the dataset back on the caller's record afterwards.
    QStringList parentCodes() {
        QStringList codes;
        const Bookmark mark = dataSet.bookmark();
        for (dataSet.first(); !dataSet.eof(); dataSet.next())
            codes.append(field("ItemType").asString() + u'/' + field("ParentCode").asString());
        dataSet.gotoBookmark(mark);
        return codes;
    }

    // Walks every item in pre-order, root included. The const_cast is needed because the iterator
    // takes a non-const tree.
    QList<QTreeWidgetItem*> allNodes() const {
        QList<QTreeWidgetItem*> nodes;
        for (QTreeWidgetItemIterator it(const_cast<TstDBTree*>(&tree)); *it; ++it)
            nodes.append(*it);
        return nodes;
    }
};

// A single root node above all top-level records.
const TTreeOptions kRoot = TTreeOption::toRootNode;
// Adds the cycle check, which reports each cycle in an error message box with only an Ok button.
const TTreeOptions kRootChecked = TTreeOption::toRootNode | TTreeOption::toAutoCheckValid;

// Counts the owner objects alive in nodes' Data slots.
struct Payload {
    // The count is static and shared by every test that uses Payload, so each such test sets it to
    // 0 before starting.
    static inline int alive = 0;
    Payload() { ++alive; }
    ~Payload() { --alive; }
    // Copies are deleted so each count is one real object.
    Payload(const Payload&) = delete;
    Payload& operator=(const Payload&) = delete;
};

} // namespace

// These types are used as data columns, so QTest::addColumn and QFETCH need them registered with
// the meta-type system.
Q_DECLARE_METATYPE(nv::TTreeOptions)
Q_DECLARE_METATYPE(nv::TTreeSortType)
Q_DECLARE_METATYPE(nv::FieldType)

class TestDBTree : public QObject {
    Q_OBJECT

private slots:
    // ---- Building -------------------------------------------------------------------------------------

    void buildsHierarchy_data() {
        QTest::addColumn<FieldType>("keyType");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<TTreeOptions>("options");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QStringList>("orphans");
        QTest::addColumn<QStringList>("messages");

        const QStringList none;
        // Record 2 names parent 9, which no record has. It is placed under the root and listed as
        // an orphan, with no message.
        QTest::newRow("orphan waits under the root")
            << FieldType::Integer << "1 11/1 2/9" << kRoot << "全部[1[11] 2]" << QStringList{"2"} << none;
        // Without a root node the orphan lands among the top-level items.
        QTest::newRow("orphan without root stays on top")
            << FieldType::Integer << "1 11/1 2/9" << TTreeOptions() << "1[11] 2" << QStringList{"2"} << none;
        // Names are "C" plus the code, so siblings come out in text order of the codes: "10"
        // before "9" and "100" before "20" before "3", not numeric order.
        QTest::newRow("siblings by key text: 10 before 9")
            << FieldType::Integer << "9 10 100/9 20/9 3/9" << kRoot << "全部[10 9[100 20 3]]" << none << none;
        // Child 111 comes before its parent 11 in the records, yet lands three levels deep.
        // Placement does not depend on record order.
        QTest::newRow("three levels in record order") << FieldType::Integer << "111/11 11/1 1 2 21/2" << kRoot
                                                      << "全部[1[11[111]] 2[21]]" << none << none;
        // A and B name each other as parent. A goes under the root as an orphan and B under A. The
        // check reports the chain from A back to A.
        QTest::newRow("two-record cycle reported")
            << FieldType::Text << "A/B B/A" << kRootChecked << "全部[A[B]]" << QStringList{"A"}
            << QStringList{"A --> B --> A"};
        // Same shape and orphan without toAutoCheckValid, but no message.
        QTest::newRow("two-record cycle silent")
            << FieldType::Text << "A/B B/A" << kRoot << "全部[A[B]]" << QStringList{"A"} << none;
        QTest::newRow("three-record cycle reported")
            << FieldType::Text << "A/C B/A C/B" << kRootChecked << "全部[A[B[C]]]" << QStringList{"A"}
            << QStringList{"A --> B --> C --> A"};
        // A record that is its own parent counts as a one-record cycle: "5 --> 5", with 5 under
        // the root and listed as an orphan.
        QTest::newRow("self parent reported") << FieldType::Integer << "5/5 6" << kRootChecked << "全部[5 6]"
                                              << QStringList{"5"} << QStringList{"5 --> 5"};
        // Without a root node the broken cycle's first record becomes a top-level item, still
        // reported and still listed.
        QTest::newRow("cycle without root goes on top")
            << FieldType::Text << "A/B B/A" << TTreeOptions(TTreeOption::toAutoCheckValid) << "A[B]"
            << QStringList{"A"} << QStringList{"A --> B --> A"};
        // ParentCode "ABC" finds the text key "abc", so parent matching ignores A-Z case.
        QTest::newRow("parent key case-insensitive for A-Z")
            << FieldType::Text << "abc X/ABC" << kRoot << "全部[abc[X]]" << none << none;
    }

    void buildsHierarchy() {
        QFETCH(FieldType, keyType);
        QFETCH(QString, rows);
        QFETCH(TTreeOptions, options);
        Categories cats(keyType);
        cats.open(rows);
        cats.bind(options);
        QTEST(cats.shape(), "shape");
        QTEST(cats.orphanKeys(), "orphans");
        QTEST(cats.messages.texts(), "messages");
        // Every report, whatever the row, is an error box with only an Ok button.
        for (const MessageRequest& request : cats.messages.shown) {
            QCOMPARE(request.icon, MessageIcon::Error);
            QCOMPARE(request.buttons, MessageButtons::Ok);
        }
        // Built collapsed, with the dataset back on the record it stood on.
        for (QTreeWidgetItem* item : cats.allNodes())
            QVERIFY(!item->isExpanded());
        // The build walks the records but restores record 1, where open left the dataset.
        QCOMPARE(cats.dataSet.recNo(), 1);
    }

    void orphanAdoptedByPostedParent_data() {
        QTest::addColumn<TTreeOptions>("options");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // Before, 2 waits for the missing 9. Posting 9 as a top-level record adopts 2. The result
        // is the same with the cycle check on, since no cycle forms.
        QTest::newRow("with root") << kRoot << "全部[1[11] 2]"
                                   << "全部[1[11] 9[2]]";
        QTest::newRow("with root, checked") << kRootChecked << "全部[1[11] 2]"
                                            << "全部[1[11] 9[2]]";
        QTest::newRow("without root") << TTreeOptions() << "1[11] 2"
                                      << "1[11] 9[2]";
    }

    void orphanAdoptedByPostedParent() {
        QFETCH(TTreeOptions, options);
        Categories cats;
        // Record 2 names parent 9, which does not exist yet.
        cats.open(QStringLiteral("1 11/1 2/9"));
        cats.wireHooks();
        cats.bind(options);
        QTEST(cats.shape(), "before");
        QCOMPARE(cats.orphanKeys(), QStringList{"2"});

        // Posted with an empty parent. The wired hooks let the tree place 9 and hand it its
        // waiting child.
        cats.appendRow(QStringLiteral("9"), QString());
        QTEST(cats.shape(), "after");
        QVERIFY(cats.orphanKeys().isEmpty());
        // Adoption raises no message, even with the cycle check on.
        QVERIFY(cats.messages.shown.isEmpty());
    }

    void adoptionCheckedAgainstCycles() {
        // 1 waits for 5; 5 is posted below 1: adopting 1 would close a cycle.
        Categories cats;
        cats.open(QStringLiteral("1/5 2"));
        cats.wireHooks();
        cats.bind(kRootChecked);
        // 5 is posted under 1 while 1 still waits for 5, so adopting either would close a
        // two-record cycle.
        cats.appendRow(QStringLiteral("5"), QStringLiteral("1"));
        // Neither link is made: 1, 2 and 5 all sit directly under the root, and both 1 and 5 are
        // listed as orphans.
        QCOMPARE(cats.shape(), QStringLiteral("全部[1 2 5]"));
        QCOMPARE(cats.orphanKeys(), (QStringList{"1", "5"}));
        // The chains pass the root, whose key is empty, and the waiting links of 1 and 5.
        QCOMPARE(cats.messages.texts(), (QStringList{" --> 5 --> 1 --> 5", " --> 1 --> 5 --> 1"}));
    }

    void captions_data() {
        QTest::addColumn<QString>("displayFields");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("caption");
        // The fourth column is what DisplayFields holds after the build, which can differ from
        // what was set.
        QTest::addColumn<QString>("displayFieldsAfter");
        // With no display fields the caption is the key, and DisplayFields is filled in with the
        // key field's name.
        QTest::newRow("empty shows the key") << ""
                                             << "7/"
                                             << "7"
                                             << "ItemType";
        QTest::newRow("one field") << "TypeName"
                                   << "7//财务"
                                   << "财务"
                                   << "TypeName";
        // Values of several fields are joined with one blank.
        QTest::newRow("two fields") << "TypeName,Remark"
                                    << "7//财务/一科"
                                    << "财务 一科"
                                    << "TypeName,Remark";
        // An empty name still takes its place, so the caption starts with the joining blank.
        QTest::newRow("empty first value keeps the blank") << "TypeName,Remark"
                                                           << "7///一科"
                                                           << " 一科"
                                                           << "TypeName,Remark";
        // A blank-separated list works like a comma-separated one and is kept as written.
        QTest::newRow("blank-separated list") << "ItemType TypeName"
                                              << "7//财务"
                                              << "7 财务"
                                              << "ItemType TypeName";
    }

    void captions() {
        QFETCH(QString, displayFields);
        QFETCH(QString, rows);
        Categories cats;
        // Changed in place through TreeDataInfo() before bind, so the first build uses the new
        // list.
        cats.tree.TreeDataInfo().DisplayFields = displayFields;
        cats.open(rows);
        cats.bind(kRoot);
        // The root caption stays the same whatever the display fields are.
        QCOMPARE(cats.tree.RootNode()->text(0), QStringLiteral("全部"));
        QTEST(cats.node(QStringLiteral("7"))->text(0), "caption");
        QTEST(cats.tree.TreeDataInfo().DisplayFields, "displayFieldsAfter");
    }

    void missingFieldsGiveEmptyTree_data() {
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<QString>("upKeyField");
        QTest::addColumn<QString>("displayFields");
        // Each row breaks one setting: a key field the dataset lacks, an empty up-key field, an
        // unknown display field, or an empty entry between commas.
        QTest::newRow("key field") << "Code"
                                   << "ParentCode"
                                   << "TypeName";
        QTest::newRow("parent field") << "ItemType"
                                      << ""
                                      << "TypeName";
        QTest::newRow("display field") << "ItemType"
                                       << "ParentCode"
                                       << "TypeName,Nothing";
        QTest::newRow("empty display item") << "ItemType"
                                            << "ParentCode"
                                            << "TypeName,,Remark";
    }

    void missingFieldsGiveEmptyTree() {
        QFETCH(QString, keyField);
        QFETCH(QString, upKeyField);
        QFETCH(QString, displayFields);
        Categories cats;
        cats.tree.TreeDataInfo().KeyField = keyField;
        cats.tree.TreeDataInfo().UpKeyField = upKeyField;
        cats.tree.TreeDataInfo().DisplayFields = displayFields;
        cats.open(QStringLiteral("1 11/1"));
        cats.bind(kRoot);
        // A setting that names no usable field leaves the tree empty and without a root, and
        // raises no message.
        QCOMPARE(cats.tree.topLevelItemCount(), 0);
        QVERIFY(!cats.tree.RootNode());
        QVERIFY(cats.messages.shown.isEmpty());
    }

    void closeEmptiesAndReopenRebuildsCollapsed() {
        Categories cats;
        cats.open(QStringLiteral("1 11/1 111/11 2/9"));
        cats.bind(kRoot);
        // Expanded before the close, so the reopen can show that the rebuild starts collapsed
        // again.
        cats.tree.expandAll();
        QCOMPARE(cats.orphanKeys(), QStringList{"2"});

        // Closing the dataset empties everything, including the orphan list and key lookups.
        cats.dataSet.close();
        QCOMPARE(cats.tree.topLevelItemCount(), 0);
        QVERIFY(!cats.tree.RootNode());
        QVERIFY(cats.orphanKeys().isEmpty());
        QVERIFY(!cats.tree.FindNode(QStringLiteral("1")));

        // Reopening the same dataset while the tree is still bound rebuilds it without a new bind.
        // The new records apply: 3 appears and the old orphan 2 is gone.
        cats.open(QStringLiteral("1 11/1 111/11 3"));
        QCOMPARE(cats.shape(), QStringLiteral("全部[1[11[111]] 3]"));
        for (QTreeWidgetItem* item : cats.allNodes())
            QVERIFY(!item->isExpanded());
    }

    void refreshOfOpenDataSetKeepsNodes() {
        Categories cats;
        cats.open(QStringLiteral("1 11/1 2"));
        cats.bind(kRoot);
        QTreeWidgetItem* root = cats.tree.RootNode();
        QTreeWidgetItem* eleven = cats.node(QStringLiteral("11"));
        // A new index and a filter both change the view of an open dataset. The item pointers
        // checked below must survive them.
        cats.dataSet.setIndexFieldNames(QStringLiteral("TypeName"));
        // The filter hides record 2, yet its node stays. The filter change does not rebuild the
        // tree.
        cats.dataSet.events().onFilterRecord = [](ClientDataSet& dataSet) {
            return dataSet.fieldByName(QStringLiteral("ItemType")).asString() != QStringLiteral("2");
        };
        cats.dataSet.setFiltered(true);
        QCOMPARE(cats.tree.RootNode(), root);
        QCOMPARE(cats.node(QStringLiteral("11")), eleven);
        QVERIFY(cats.node(QStringLiteral("2")));
    }

    void bindingFollowsDataSource() {
        Categories cats;
        cats.open(QStringLiteral("1 11/1"));
        cats.bind(kRoot);
        QCOMPARE(cats.shape(), QStringLiteral("全部[1[11]]"));

        // A disabled source empties the tree, and enabling it builds it again from the dataset.
        cats.source.setEnabled(false);
        QCOMPARE(cats.tree.topLevelItemCount(), 0);
        cats.source.setEnabled(true);
        QCOMPARE(cats.shape(), QStringLiteral("全部[1[11]]"));

        // Another open dataset in the same source: the tree shows its records.
        Categories other;
        other.open(QStringLiteral("7 8/7"));
        // Changing the dataset behind the bound source rebuilds the tree from the new records.
        cats.source.setDataSet(&other.dataSet);
        QCOMPARE(cats.shape(), QStringLiteral("全部[7[8]]"));

        // A null source empties the tree and drops the root node.
        cats.tree.setDataSource(nullptr);
        QCOMPARE(cats.tree.topLevelItemCount(), 0);
        QVERIFY(!cats.tree.RootNode());
        // other.source holds the same dataset, so binding to it gives the same shape.
        cats.tree.setDataSource(&other.source);
        QCOMPARE(cats.shape(), QStringLiteral("全部[7[8]]"));
    }

    void findNodeFoldsLatinLettersOnly() {
        Categories cats(FieldType::Text);
        cats.open(QStringLiteral("abc 财务 Ab"));
        cats.bind(kRoot);
        // Search "ABC" finds key "abc", and "aB" finds "Ab": only ASCII letters fold. A full-width
        // search or a longer key never matches.
        QCOMPARE(cats.tree.GetNodeKey(cats.node(QStringLiteral("ABC"))), QStringLiteral("abc"));
        QCOMPARE(cats.tree.GetNodeKey(cats.node(QStringLiteral("aB"))), QStringLiteral("Ab"));
        QCOMPARE(cats.tree.GetNodeKey(cats.node(QStringLiteral("财务"))), QStringLiteral("财务"));
        QVERIFY(!cats.node(QStringLiteral("ａｂｃ"))); // full-width letters are not folded
        QVERIFY(!cats.node(QStringLiteral("abcd")));
    }

    void nodeKeys() {
        Categories cats;
        cats.open(QStringLiteral("1 11/1"));
        cats.bind(kRoot);
        QTreeWidgetItem* root = cats.tree.RootNode();
        QVERIFY(root);
        // The root has a record, but its key is empty. GetNodeKey of null also gives an empty key.
        QCOMPARE(cats.tree.GetNodeKey(root), QString());
        QVERIFY(cats.tree.nodeRecord(root));
        QVERIFY(cats.tree.nodeRecord(root)->Key().isEmpty());
        QCOMPARE(cats.tree.GetNodeKey(nullptr), QString());
        QCOMPARE(cats.tree.GetNodeKey(cats.node(QStringLiteral("11"))), QStringLiteral("11"));
        // UpKey holds the parent code as text.
        QCOMPARE(cats.tree.nodeRecord(cats.node(QStringLiteral("11")))->UpKey(), QStringLiteral("1"));

        // An item the owner adds has no record and no key.
        auto* foreign = new QTreeWidgetItem(QStringList{QStringLiteral("外来")});
        // An item added from outside has no record. GetNodeKey gives it an empty key, the same as
        // the root's.
        cats.tree.addTopLevelItem(foreign);
        QVERIFY(!cats.tree.nodeRecord(foreign));
        QCOMPARE(cats.tree.GetNodeKey(foreign), QString());
    }

    // ---- Sorting ------------------------------------------------------------------------------------------

    void siblingOrder_data() {
        QTest::addColumn<TTreeSortType>("sortType");
        QTest::addColumn<QString>("sortField");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("shape");
        // Sort by key ignores the sort field: names and Seq differ, yet "10" precedes "9" as text.
        QTest::newRow("by key: sort field has no effect") << TTreeSortType::tsSortByKey << "Seq"
                                                          << "9//a//1 10//b//2"
                                                          << "全部[10 9]";
        // Seq values go through sortText, which pads integers to width 10. Seq 9 then sorts before
        // Seq 10, so code 2 comes first.
        QTest::newRow("by field: numbers formatted") << TTreeSortType::tsSortByField << "Seq"
                                                     << "1//a//10 2//b//9"
                                                     << "全部[2 1]";
        // An unknown sort field falls back to the key. Code 1 comes before code 2, although by
        // name (a, b) it would be the other way round.
        QTest::newRow("by field: unknown field sorts by key") << TTreeSortType::tsSortByField << "Nothing"
                                                              << "2//a//1 1//b//2"
                                                              << "全部[1 2]";
        // Compared as encoded text: Latin names before Chinese ones, "Zeta" before "alpha", then
        // the Chinese names in the order the expected shape gives.
        QTest::newRow("by text: GBK order") << TTreeSortType::tsSortByText << ""
                                            << "1//财务 2//办公 3//人事 4//Zeta 5//alpha"
                                            << "全部[4 5 2 1 3]";
        // Byte order puts capitals first: A (4), B (2), a (3), b (1).
        QTest::newRow("by text: case-sensitive bytes") << TTreeSortType::tsSortByText << ""
                                                       << "1//b 2//B 3//a 4//A"
                                                       << "全部[4 2 3 1]";
    }

    void siblingOrder() {
        QFETCH(TTreeSortType, sortType);
        QFETCH(QString, sortField);
        QFETCH(QString, rows);
        Categories cats;
        // The type is set first. Switching it can clear the sort field (see
        // sortTypeClearsSortField), so the field set after it is the one the build uses.
        cats.tree.setTreeSortType(sortType);
        cats.tree.TreeDataInfo().setSortField(sortField);
        cats.open(rows);
        cats.bind(kRoot);
        QTEST(cats.shape(), "shape");
    }

    void sortTypeClearsSortField() {
        TstDBTree tree;
        tree.TreeDataInfo().setSortField(QStringLiteral("TypeName"));
        // Switching to sort by field keeps the field; switching to sort by text clears it.
        tree.setTreeSortType(TTreeSortType::tsSortByField);
        QCOMPARE(tree.TreeDataInfo().SortField(), QStringLiteral("TypeName"));
        tree.setTreeSortType(TTreeSortType::tsSortByText);
        QCOMPARE(tree.TreeDataInfo().SortField(), QString());

        TDataInfo info;
        info.KeyField = QStringLiteral("K");
        info.UpKeyField = QStringLiteral("U");
        info.DisplayFields = QStringLiteral("D");
        info.setSortField(QStringLiteral("S"));
        // setTreeDataInfo takes all four settings, including the sort field.
        tree.setTreeDataInfo(info);
        QCOMPARE(tree.TreeDataInfo().KeyField, QStringLiteral("K"));
        QCOMPARE(tree.TreeDataInfo().UpKeyField, QStringLiteral("U"));
        QCOMPARE(tree.TreeDataInfo().DisplayFields, QStringLiteral("D"));
        QCOMPARE(tree.TreeDataInfo().SortField(), QStringLiteral("S"));
    }

    void sortText_data() {
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        // Integers are right-aligned in width 10: eight blanks and "42". A null integer reads as
        // 0, and a minus sign counts toward the width.
        QTest::newRow("integer") << FieldType::Integer << QVariant(42) << "        42";
        QTest::newRow("null integer") << FieldType::Integer << QVariant() << "         0";
        QTest::newRow("negative") << FieldType::SmallInt << QVariant(-7) << "        -7";
        // Float and decimal give two decimals in width 8: "    3.14" pads four blanks, and
        // "12345.60" fills the width exactly.
        QTest::newRow("float") << FieldType::Float << QVariant(3.14159) << "    3.14";
        QTest::newRow("decimal") << FieldType::Decimal << QVariant(QStringLiteral("12345.6")) << "12345.60";
        // Dates sort as yyyyMMdd and date-times lose their time. A null date gives 18991230, the
        // same day keyValue gives unreadable date text.
        QTest::newRow("date") << FieldType::Date << QVariant(QDate(2024, 3, 5)) << "20240305";
        QTest::newRow("date-time") << FieldType::DateTime
                                   << QVariant(QDateTime(QDate(2024, 3, 5), QTime(9, 1))) << "20240305";
        QTest::newRow("null date") << FieldType::Date << QVariant() << "18991230";
        // Text is used unchanged.
        QTest::newRow("text") << FieldType::Text << QVariant(QStringLiteral("财务")) << "财务";
    }

    // Builds a one-field dataset of the row's type. After post the appended record stays current,
    // so sortText reads the row's value.
    void sortText() {
        QFETCH(FieldType, type);
        QFETCH(QVariant, value);
        ClientDataSet dataSet;
        dataSet.addFieldDef(def(QStringLiteral("F"), type, type == FieldType::Text ? 20 : 0));
        dataSet.createDataSet();
        dataSet.append();
        dataSet.fieldByName(QStringLiteral("F")).setValue(value);
        dataSet.post();
        QTEST(nv::sortText(dataSet.findField(QStringLiteral("F"))), "text");
    }

    void keyValue_data() {
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("value");
        // Key text becomes a value of the field's type. Integer kinds give qlonglong, and
        // unreadable or empty text gives 0. Float and decimal give double, or 0.0 when unreadable.
        QTest::newRow("integer") << FieldType::Integer << "12" << QVariant(12LL);
        QTest::newRow("integer, not a number") << FieldType::Integer << "abc" << QVariant(0LL);
        QTest::newRow("integer, empty") << FieldType::AutoNumber << "" << QVariant(0LL);
        QTest::newRow("float") << FieldType::Float << "2.5" << QVariant(2.5);
        QTest::newRow("float, not a number") << FieldType::Decimal << "x" << QVariant(0.0);
        // Dates are read as ISO text. Unreadable text gives 1899-12-30.
        QTest::newRow("date") << FieldType::Date << "2024-03-05" << QVariant(QDate(2024, 3, 5));
        QTest::newRow("date, unreadable") << FieldType::Date << "soon" << QVariant(QDate(1899, 12, 30));
        QTest::newRow("date-time") << FieldType::DateTime << "2024-03-05 10:20:30"
                                   << QVariant(QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
        QTest::newRow("text") << FieldType::Text << "abc" << QVariant(QStringLiteral("abc"));
    }

    void keyValue() {
        QFETCH(FieldType, type);
        QFETCH(QString, text);
        ClientDataSet dataSet;
        dataSet.addFieldDef(def(QStringLiteral("F"), type, type == FieldType::Text ? 20 : 0));
        dataSet.createDataSet();
        // The dataset stays empty: only the field's type matters to keyValue.
        QTEST(nv::keyValue(dataSet.fieldByName(QStringLiteral("F")), text), "value");
    }

    // ---- Hooks --------------------------------------------------------------------------------------------

    void hooks_data() {
        QTest::addColumn<bool>("strong");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QStringList>("orphans");
        // The last column is parentCodes() after the operation, so each row checks both the tree
        // and the stored parent codes.
        QTest::addColumn<QStringList>("records");

        const QStringList none;
        // The new record is stored last but shows after 12 among 1's children.
        QTest::newRow("insert") << false << "insert 13 under 1"
                                << "全部[1[11 12 13] 2]" << none
                                << QStringList{"1/", "11/1", "12/1", "2/", "13/1"};
        // Only 11's ParentCode changes, and its node moves from under 1 to under 2.
        QTest::newRow("move") << false << "move 11 under 2"
                              << "全部[1[12] 2[11]]" << none << QStringList{"1/", "11/2", "12/1", "2/"};
        // A new name changes the caption only; the shape stays the same.
        QTest::newRow("rename") << false << "rename 2"
                                << "全部[1[11 12] 2]" << none << QStringList{"1/", "11/1", "12/1", "2/"};
        // Without the strong link the children keep parent code 1, which no longer exists. They
        // wait under the root as orphans, listed 12 then 11.
        QTest::newRow("re-key, children parked")
            << false << "re-key 1 as 5"
            << "全部[11 12 2 5]" << QStringList{"12", "11"} << QStringList{"5/", "11/1", "12/1", "2/"};
        // With the strong link the children's ParentCode is rewritten to 5 and they stay under it.
        // 5 sorts after 2 because "C2" < "C5".
        QTest::newRow("re-key, children follow")
            << true << "re-key 1 as 5"
            << "全部[2 5[11 12]]" << none << QStringList{"5/", "11/5", "12/5", "2/"};
        // When key 1 comes back, the parked children are adopted again, so tree and records end as
        // they began.
        QTest::newRow("re-key back adopts parked")
            << false << "re-key 1 as 5 and back"
            << "全部[1[11 12] 2]" << none << QStringList{"1/", "11/1", "12/1", "2/"};
        QTest::newRow("delete leaf") << false << "delete 11"
                                     << "全部[1[12] 2]" << none << QStringList{"1/", "12/1", "2/"};
        // Without the strong link the children lose their parent node but keep parent code 1 in
        // their records.
        QTest::newRow("delete, children parked")
            << false << "delete 1"
            << "全部[11 12 2]" << QStringList{"12", "11"} << QStringList{"11/1", "12/1", "2/"};
        // With the strong link the children's records are deleted along with 1, leaving only 2.
        QTest::newRow("delete, children deleted") << true << "delete 1"
                                                  << "全部[2]" << none << QStringList{"2/"};
    }

    void hooks() {
        QFETCH(bool, strong);
        QFETCH(QString, operation);
        Categories cats;
        cats.open(QStringLiteral("1 11/1 12/1 2"));
        cats.wireHooks();
        TTreeOptions options = kRoot;
        // Only the strong link differs between rows; the root node is always on.
        options.setFlag(TTreeOption::toStrongLink, strong);
        cats.bind(options);
        QCOMPARE(cats.shape(), QStringLiteral("全部[1[11 12] 2]"));

        // The owner edits the record of the selected node, as the maintenance windows do.
        const auto editSelected = [&](const QString& code, const char* field, const QString& text) {
            cats.tree.setCurrentItem(cats.node(code));
            cats.locate(code);
            cats.dataSet.edit();
            cats.field(field).setText(text);
            cats.dataSet.post();
        };
        if (operation == QLatin1String("insert 13 under 1")) {
            cats.appendRow(QStringLiteral("13"), QStringLiteral("1"));
        } else if (operation == QLatin1String("move 11 under 2")) {
            cats.setParent(QStringLiteral("11"), QStringLiteral("2"));
        } else if (operation == QLatin1String("rename 2")) {
            editSelected(QStringLiteral("2"), "TypeName", QStringLiteral("新名称"));
            QCOMPARE(cats.node(QStringLiteral("2"))->text(0), QStringLiteral("新名称"));
        } else if (operation == QLatin1String("re-key 1 as 5")) {
            editSelected(QStringLiteral("1"), "ItemType", QStringLiteral("5"));
            QVERIFY(!cats.node(QStringLiteral("1")));
        } else if (operation == QLatin1String("re-key 1 as 5 and back")) {
            editSelected(QStringLiteral("1"), "ItemType", QStringLiteral("5"));
            editSelected(QStringLiteral("5"), "ItemType", QStringLiteral("1"));
        } else if (operation.startsWith(QLatin1String("delete "))) {
            // Skips the seven characters of "delete " to get the code.
            const QString code = operation.mid(7);
            cats.tree.setCurrentItem(cats.node(code));
            cats.locate(code);
            cats.dataSet.deleteRecord();
            QVERIFY(!cats.node(code));
        } else {
            QFAIL("unknown operation");
        }
        QTEST(cats.shape(), "shape");
        QTEST(cats.orphanKeys(), "orphans");
        QTEST(cats.parentCodes(), "records");
        // None of these operations raises a message.
        QVERIFY(cats.messages.shown.isEmpty());
    }

    void postWithTraceSelectsPostedNode() {
        Categories cats;
        cats.open(QStringLiteral("1 11/1 2"));
        cats.wireHooks();
        // toTraceDataChange makes the tree follow the dataset: the posted node becomes current.
        cats.bind(kRoot | TTreeOption::toTraceDataChange);
        cats.appendRow(QStringLiteral("13"), QStringLiteral("1"));
        QCOMPARE(cats.tree.currentItem(), cats.node(QStringLiteral("13")));
        // Scrolling the dataset selects the current record's node.
        cats.locate(QStringLiteral("2"));
        QCOMPARE(cats.tree.currentItem(), cats.node(QStringLiteral("2")));
        cats.locate(QStringLiteral("11"));
        QCOMPARE(cats.tree.currentItem(), cats.node(QStringLiteral("11")));
    }

    void dataSlotOwnedByNode() {
        Payload::alive = 0;
        {
            Categories cats;
            int calls = 0;
            // The handler gets a pointer to the node's Data slot and may fill it. The slot is a
            // shared_ptr, so the node's lifetime decides when a Payload dies.
            cats.tree.OnAddData = [&calls](TstDBTree&, std::shared_ptr<void>* data) {
                ++calls;
                // Filling only an empty slot means a second call for the same node keeps the
                // Payload already there.
                if (!*data)
                    *data = std::make_shared<Payload>();
            };
            cats.open(QStringLiteral("1 11/1 2"));
            cats.wireHooks();
            cats.bind(kRoot);
            // Three calls for 1, 11 and 2. The root is never offered, so its Data stays null.
            QCOMPARE(calls, 3);
            QCOMPARE(Payload::alive, 3);
            QVERIFY(!cats.tree.nodeRecord(cats.tree.RootNode())->Data);

            // A refresh hands the filled slot over again; the handler keeps what it holds.
            cats.setParent(QStringLiteral("2"), QStringLiteral("1"));
            // One more call, for the moved node 2, whose slot is already filled. The live count
            // stays at 3.
            QCOMPARE(calls, 4);
            QCOMPARE(Payload::alive, 3);

            cats.locate(QStringLiteral("11"));
            // Deleting 11's record removes its node, and its Payload goes with it.
            cats.dataSet.deleteRecord();
            QCOMPARE(Payload::alive, 2);

            cats.dataSet.close();
            // Closing releases every slot, and the reopen fills one per new node.
            QCOMPARE(Payload::alive, 0);
            cats.open(QStringLiteral("1 2"));
            QCOMPARE(Payload::alive, 2);
        }
        // Leaving the scope destroys the tree, which releases the last two.
        QCOMPARE(Payload::alive, 0);
    }

    void deletionNotifiedBeforeRelease() {
        Payload::alive = 0;
        Categories cats;
        // Fills every slot unconditionally, so each non-root node holds one Payload.
        cats.tree.OnAddData = [](TstDBTree&, std::shared_ptr<void>* data) {
            *data = std::make_shared<Payload>();
        };
        QStringList deleted;
        int aliveAtNotice = -1;
        // Records the key of each node reported as deleted.
        cats.tree.OnDeletion = [&](TstDBTree& tree, QTreeWidgetItem* node) {
            deleted.append(tree.GetNodeKey(node));
            if (tree.GetNodeKey(node) == QLatin1String("2"))
                aliveAtNotice = Payload::alive;
        };
        cats.open(QStringLiteral("1 2"));
        cats.wireHooks();
        cats.bind(kRoot);
        cats.locate(QStringLiteral("2"));
        cats.dataSet.deleteRecord();
        QCOMPARE(deleted, QStringList{"2"});
        // Both payloads were still alive when the owner heard of the deletion; only afterwards is
        // node 2's released.
        QCOMPARE(aliveAtNotice, 2);
        QCOMPARE(Payload::alive, 1);
    }

    // ---- Drag and drop ------------------------------------------------------------------------------------

    void drop_data() {
        QTest::addColumn<QString>("dragged");
        // The dragged node is the current item, the target is the node it is dropped on, and
        // parent is the dragged record's ParentCode afterwards.
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("shape");
        const QString unchanged = QStringLiteral("全部[1[11[111]] 2]");
        // Dropping on itself changes nothing.
        QTest::newRow("on itself") << "11"
                                   << "11"
                                   << "1" << unchanged;
        // Dropping 1 on its grandchild would close a cycle, so it is refused and 1 keeps its empty
        // parent code.
        QTest::newRow("on a descendant") << "1"
                                         << "111"
                                         << "" << unchanged;
        // Dropping on the current parent leaves record and tree as they were.
        QTest::newRow("on its parent") << "11"
                                       << "1"
                                       << "1" << unchanged;
        // 11 moves under 2 with its own child 111.
        QTest::newRow("on another node") << "11"
                                         << "2"
                                         << "2"
                                         << "全部[1 2[11[111]]]";
        // A drop on no item empties the parent code, so 11 becomes a child of the root.
        QTest::newRow("on empty space") << "11"
                                        << ""
                                        << ""
                                        << "全部[1 11[111] 2]";
        // A drop on the root works like one on empty space: empty parent code.
        QTest::newRow("on the root") << "111"
                                     << "全部"
                                     << ""
                                     << "全部[1[11] 111 2]";
    }

    void drop() {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        Categories cats;
        cats.open(QStringLiteral("1 11/1 111/11 2"));
        cats.wireHooks();
        // toAllowDrag also switches on the view's dragging.
        cats.bind(kRoot | TTreeOption::toAllowDrag);
        QVERIFY(cats.tree.dragEnabled());
        // An empty target means no item, the root caption means the root node, and anything else
        // is found by key.
        QTreeWidgetItem* targetNode = target.isEmpty()                  ? nullptr
                                      : target == QLatin1String("全部") ? cats.tree.RootNode()
                                                                        : cats.node(target);
        cats.tree.setCurrentItem(cats.node(dragged));
        // The dataset stands on 2, not on the dragged record. The drop must find the dragged
        // record itself, so the ParentCode check below first locates it.
        cats.locate(QStringLiteral("2"));
        // dropOn returns true for every row, even those where nothing moves.
        QVERIFY(cats.tree.dropOn(targetNode));
        cats.locate(dragged);
        QTEST(cats.field("ParentCode").asString(), "parent");
        QTEST(cats.shape(), "shape");
        // The drop finishes its own edit: the dataset is back in Browse.
        QCOMPARE(cats.dataSet.state(), DataSetState::Browse);
    }

    void dropIgnoredWhileEditingOrNotAllowed() {
        Categories cats;
        cats.open(QStringLiteral("1 11/1 2"));
        cats.wireHooks();
        cats.bind(kRoot | TTreeOption::toAllowDrag);
        cats.tree.setCurrentItem(cats.node(QStringLiteral("11")));
        cats.locate(QStringLiteral("2"));
        cats.dataSet.edit();
        // While the dataset is in edit state the drop is refused and returns false.
        QVERIFY(!cats.tree.dropOn(cats.node(QStringLiteral("2"))));
        cats.dataSet.cancel();

        cats.tree.setTreeOptions(kRoot);
        // Without toAllowDrag the call still returns true, but the shape shows nothing moved.
        QVERIFY(cats.tree.dropOn(cats.node(QStringLiteral("2"))));
        QCOMPARE(cats.shape(), QStringLiteral("全部[1[11] 2]"));
        QVERIFY(cats.tree.dragEnabled()); // removing the option leaves dragging on
    }

    void dropEventChangesParentAndTellsOwner() {
        // A tree whose drop handler a test can call: real drags need a window system.
        struct DropTree : TstDBTree {
            // Exposes the protected dropEvent so the test can pass a built event.
            void drop(QDropEvent* event) { dropEvent(event); }
        };
        Categories cats;
        cats.open(QStringLiteral("1 11/1 2"));
        DropTree tree;
        // Copies the fixture's settings. The fixture's own tree never gets the source, so only
        // this tree reads the dataset.
        tree.setTreeDataInfo(cats.tree.TreeDataInfo());
        tree.setTreeOptions(kRoot | TTreeOption::toAllowDrag);
        tree.setDataSource(&cats.source);
        DataSetEvents& events = cats.dataSet.events();
        // Only the post hooks are needed, because the drop posts a parent change.
        events.beforePost = [&tree](ClientDataSet&) { tree.DataBeforePost(); };
        events.afterPost = [&tree](ClientDataSet&) { tree.DataAfterPost(); };
        tree.resize(300, 400);
        // Shown and expanded so that visualItemRect gives item 2 a real position for the event.
        tree.expandAll();
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        QTreeWidgetItem* ownerTarget = nullptr;
        int drops = 0;
        tree.OnDragDrop = [&](TstDBTree&, QTreeWidgetItem* target) {
            ++drops;
            ownerTarget = target;
        };
        QTreeWidgetItem* two = tree.FindNode(QStringLiteral("2"));
        tree.setCurrentItem(tree.FindNode(QStringLiteral("11")));
        // A point just inside the top-left of item 2's row.
        const QPoint at = tree.visualItemRect(two).topLeft() + QPoint(8, 4);
        QMimeData mime;
        // The event offers both copy and move; the check below shows the tree answers with
        // CopyAction.
        QDropEvent event(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        tree.drop(&event);
        QCOMPARE(drops, 1);
        QCOMPARE(ownerTarget, two);
        QVERIFY(event.isAccepted());
        QCOMPARE(event.dropAction(), Qt::CopyAction);
        // The drop moved 11 under 2, as well as telling the owner.
        QCOMPARE(two->childCount(), 1);
        QCOMPARE(tree.GetNodeKey(two->child(0)), QStringLiteral("11"));

        // While editing, the drop is ignored entirely: not even the owner hears of it.
        cats.dataSet.edit();
        // A fresh event, since the first one is already accepted.
        QDropEvent ignored(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        tree.drop(&ignored);
        QCOMPARE(drops, 1);
        QVERIFY(!ignored.isAccepted());
        cats.dataSet.cancel();
        // The handlers capture the local tree, which is destroyed before cats. Clearing the events
        // leaves no handler pointing at it.
        events = DataSetEvents();
    }

    // ---- Node and record ----------------------------------------------------------------------------------

    void selectingNodeLocatesRecord() {
        Categories cats;
        // Record 0 has its own name and no parent, so it becomes a top-level node.
        cats.open(QStringLiteral("0//未分类 1 11/1 2"));
        // toTraceNodeChange makes a new current node move the dataset to its record.
        cats.bind(kRoot | TTreeOption::toTraceNodeChange);
        cats.tree.setCurrentItem(cats.node(QStringLiteral("11")));
        QCOMPARE(cats.field("ItemType").asInteger(), 11);
        cats.tree.setCurrentItem(cats.node(QStringLiteral("2")));
        QCOMPARE(cats.field("ItemType").asInteger(), 2);
        // The root's key is no number: it locates the code 0.
        cats.tree.setCurrentItem(cats.tree.RootNode());
        // The root's empty key passes through keyValue as an integer and gives 0, so record 0
        // becomes current, as its name shows.
        QCOMPARE(cats.field("ItemType").asString(), QStringLiteral("0"));
        QCOMPARE(cats.field("TypeName").asString(), QStringLiteral("未分类"));
    }

    void selectionRefusedWhileEditing() {
        Categories cats;
        cats.open(QStringLiteral("1 2 3"));
        cats.bind(kRoot | TTreeOption::toTraceNodeChange);
        cats.tree.expandAll();
        cats.tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cats.tree));
        QTreeWidgetItem* one = cats.node(QStringLiteral("1"));
        QTreeWidgetItem* two = cats.node(QStringLiteral("2"));
        // An owner's own answer does not count while the tree traces the dataset.
        int asked = 0;
        // Returns false for every node, but asked is expected to stay 0: with tracing on, this
        // handler is not consulted.
        cats.tree.OnChanging = [&asked](TstDBTree&, QTreeWidgetItem*) {
            ++asked;
            return false;
        };
        cats.tree.setCurrentItem(one);
        QCOMPARE(cats.field("ItemType").asInteger(), 1);

        // In edit state every way of moving is refused: setCurrentItem, a click and the Down key
        // all leave 1 current and selected.
        cats.dataSet.edit();
        cats.tree.setCurrentItem(two);
        QCOMPARE(cats.tree.currentItem(), one);
        QTest::mouseClick(cats.tree.viewport(), Qt::LeftButton, {},
                          cats.tree.visualItemRect(two).topLeft() + QPoint(8, 4));
        QCOMPARE(cats.tree.currentItem(), one);
        QCOMPARE(cats.tree.selectedItems(), QList<QTreeWidgetItem*>{one});
        QTest::keyClick(&cats.tree, Qt::Key_Down);
        QCOMPARE(cats.tree.currentItem(), one);
        // The refusal neither posts nor cancels the edit.
        QCOMPARE(cats.dataSet.state(), DataSetState::Edit);

        // After the post the same click is accepted, and tracing moves the dataset to record 2.
        cats.dataSet.post();
        QTest::mouseClick(cats.tree.viewport(), Qt::LeftButton, {},
                          cats.tree.visualItemRect(two).topLeft() + QPoint(8, 4));
        QCOMPARE(cats.tree.currentItem(), two);
        QCOMPARE(cats.tree.selectedItems(), QList<QTreeWidgetItem*>{two});
        QCOMPARE(cats.field("ItemType").asInteger(), 2);
        QCOMPARE(asked, 0);
    }

    void ownerDecidesSelectionWithoutTracing() {
        Categories cats;
        cats.open(QStringLiteral("1 2"));
        cats.bind(kRoot);
        cats.tree.expandAll();
        cats.tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cats.tree));
        QTreeWidgetItem* one = cats.node(QStringLiteral("1"));
        QTreeWidgetItem* two = cats.node(QStringLiteral("2"));
        cats.tree.setCurrentItem(one);
        QList<QTreeWidgetItem*> asked;
        QList<QTreeWidgetItem*> changed;
        // Without tracing, the owner's answer counts: false keeps 1 current.
        cats.tree.OnChanging = [&asked](TstDBTree&, QTreeWidgetItem* node) {
            asked.append(node);
            return false;
        };
        cats.tree.OnChange = [&changed](TstDBTree&, QTreeWidgetItem* node) { changed.append(node); };
        QTest::mouseClick(cats.tree.viewport(), Qt::LeftButton, {},
                          cats.tree.visualItemRect(two).topLeft() + QPoint(8, 4));
        QCOMPARE(cats.tree.currentItem(), one);
        // A click that the owner refuses raises no OnChange and leaves the dataset where it was.
        QCOMPARE(asked, QList<QTreeWidgetItem*>{two}); // asked once for the click
        QVERIFY(changed.isEmpty());
        QCOMPARE(cats.field("ItemType").asInteger(), 1); // without tracing the dataset stays

        // With the handler cleared, one click gives exactly one current-item signal and one
        // selection signal, with no extra signal from the earlier refused click.
        cats.tree.OnChanging = nullptr;
        QSignalSpy ownerSignal(&cats.tree, &QTreeWidget::currentItemChanged);
        QSignalSpy selectionSignal(&cats.tree, &QTreeWidget::itemSelectionChanged);
        QTest::mouseClick(cats.tree.viewport(), Qt::LeftButton, {},
                          cats.tree.visualItemRect(two).topLeft() + QPoint(8, 4));
        QCOMPARE(cats.tree.currentItem(), two);
        QCOMPARE(changed, QList<QTreeWidgetItem*>{two});
        QCOMPARE(ownerSignal.count(), 1);
        QCOMPARE(ownerSignal.at(0).at(0).value<QTreeWidgetItem*>(), two);
        QCOMPARE(selectionSignal.count(), 1);
    }

    void clickedNode() {
        Categories cats;
        cats.open(QStringLiteral("1 2"));
        cats.bind(kRoot);
        cats.tree.expandAll();
        cats.tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cats.tree));
        QTreeWidgetItem* two = cats.node(QStringLiteral("2"));
        const QRect rect = cats.tree.visualItemRect(two);
        // Six pixels in from the left edge lands on the caption, so ClickedNode reports 2.
        QTest::mousePress(cats.tree.viewport(), Qt::LeftButton, {}, rect.topLeft() + QPoint(6, 4));
        QTest::mouseRelease(cats.tree.viewport(), Qt::LeftButton, {}, rect.topLeft() + QPoint(6, 4));
        QCOMPARE(cats.tree.ClickedNode(), two);
        QCOMPARE(cats.tree.currentItem(), two);
        // Right of the caption is no hit on the item, though the row is selected.
        QTest::mousePress(cats.tree.viewport(), Qt::LeftButton, {},
                          QPoint(rect.right() - 2, rect.center().y()));
        QTest::mouseRelease(cats.tree.viewport(), Qt::LeftButton, {},
                            QPoint(rect.right() - 2, rect.center().y()));
        QVERIFY(!cats.tree.ClickedNode());
        // Below every row.
        QTest::mousePress(cats.tree.viewport(), Qt::LeftButton, {},
                          QPoint(10, cats.tree.viewport()->height() - 5));
        QVERIFY(!cats.tree.ClickedNode());
    }

    void mutexExpand_data() {
        QTest::addColumn<TTreeOptions>("options");
        QTest::addColumn<bool>("firstStaysOpen");
        // With a root, 1 and 2 are siblings under it, so expanding 2 collapses 1. Top-level items
        // are not affected, and without the option nothing collapses.
        QTest::newRow("under the root") << (kRoot | TTreeOption::toMutexExpand) << false;
        QTest::newRow("top level") << TTreeOptions(TTreeOption::toMutexExpand) << true;
        QTest::newRow("option off") << kRoot << true;
    }

    void mutexExpand() {
        QFETCH(TTreeOptions, options);
        QFETCH(bool, firstStaysOpen);
        Categories cats;
        cats.open(QStringLiteral("1 11/1 111/11 2 21/2"));
        cats.bind(options);
        // The root, present only with toRootNode, is opened first so its children can be expanded.
        if (QTreeWidgetItem* root = cats.tree.RootNode())
            root->setExpanded(true);
        QTreeWidgetItem* one = cats.node(QStringLiteral("1"));
        QTreeWidgetItem* eleven = cats.node(QStringLiteral("11"));
        one->setExpanded(true);
        eleven->setExpanded(true);
        cats.node(QStringLiteral("2"))->setExpanded(true);
        QCOMPARE(one->isExpanded(), firstStaysOpen);
        // Only the siblings of the expanded node are collapsed; 11 inside 1 keeps its state.
        QVERIFY(eleven->isExpanded()); // one level only
    }

    // ---- Images -------------------------------------------------------------------------------------------

    void images() {
        Categories cats;
        cats.open(QStringLiteral("1 11/1"));
        cats.bind(kRoot);
        // The tree starts with four images.
        QCOMPARE(cats.tree.images().size(), 4);
        TDbTreeNode* leaf = cats.tree.treeNode(cats.node(QStringLiteral("11")));
        TDbTreeNode* parent = cats.tree.treeNode(cats.node(QStringLiteral("1")));
        const auto images = [](TDbTreeNode* node) {
            return qMakePair(node->imageIndex(), node->selectedIndex());
        };
        // GetImageIndex is called directly to recompute the indices after each state change.
        cats.tree.GetImageIndex(leaf);
        // A leaf uses image 2, and image 3 when selected.
        QCOMPARE(images(leaf), qMakePair(2, 3));
        cats.tree.GetImageIndex(parent);
        // A collapsed parent uses image 1 and selected image 0. Once expanded it uses 0 for both.
        QCOMPARE(images(parent), qMakePair(1, 0));
        parent->setExpanded(true);
        cats.tree.GetImageIndex(parent);
        QCOMPARE(images(parent), qMakePair(0, 0));
        QVERIFY(!leaf->icon(0).isNull());

        // The owner's event runs last and may set other images.
        cats.tree.OnGetImageIndex = [](TstDBTree& tree, QTreeWidgetItem* node) {
            if (TDbTreeNode* treeNode = tree.treeNode(node))
                treeNode->setSelectedIndex(2);
        };
        cats.tree.GetImageIndex(leaf);
        QCOMPARE(images(leaf), qMakePair(2, 2));

        // Fewer than three images: only the owner's event; none at all: not even that.
        int ownerCalls = 0;
        cats.tree.OnGetImageIndex = [&ownerCalls](TstDBTree&, QTreeWidgetItem*) { ++ownerCalls; };
        // With two images the tree sets no index itself, so imageIndex stays at the -1 set here,
        // yet the owner's handler still runs once.
        cats.tree.setImages({QIcon(), QIcon()});
        leaf->setImageIndex(-1);
        cats.tree.GetImageIndex(leaf);
        QCOMPARE(leaf->imageIndex(), -1);
        QCOMPARE(ownerCalls, 1);
        // With no images neither the tree nor the owner's handler acts, and the leaf shows no
        // icon.
        cats.tree.setImages({});
        cats.tree.GetImageIndex(leaf);
        QCOMPARE(ownerCalls, 1);
        QVERIFY(leaf->icon(0).isNull());
    }

    void captionsAreReadOnly() {
        TstDBTree tree;
        // Captions come from the record fields, so the view offers no in-place editing.
        QCOMPARE(tree.editTriggers(), QAbstractItemView::NoEditTriggers);
    }
};

// QTEST_MAIN creates the QApplication the widget tests need. The moc include is needed because the
// Q_OBJECT test class is defined in this .cpp file.
QTEST_MAIN(TestDBTree)
#include "tst_dbtree.moc"
