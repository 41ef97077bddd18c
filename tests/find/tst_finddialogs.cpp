// The find and filter dialogs over a grid and a local dataset (offscreen): the buttons of the find
// dialog, and the filter dialog's run: stored conditions, cancel, the list buttons, a missing dataset.

#include "client/exchange/find/FindPublic.h"
#include "client/exchange/find/uKingFilter.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "widgets/DBGridEh.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace nv;

namespace {

/// A grid over BH (integer, "编号"), MC (text, "名称") and FLAG (yes/no, "标志").
struct Grid {
    // The dataset name "Yg" is what the filter tests later find in the condition store under the
    // key "Data.Yg".
    ClientDataSet dataSet{QStringLiteral("Yg")};
    DataSource source;
    QWidget window;
    // The grid is a child of `window`. It is declared after the dataset and the source, so it is
    // destroyed before both of them.
    DBGridEh grid{&window};

    // Builds four committed rows and leaves the cursor on record 1. Rows 1–4 get BH 100–103, MC
    // "甲abc", "乙", "丙XABCY" and "丁abc", and FLAG false, true, false, true. "abc" thus occurs
    // without regard to case in records 1, 3 and 4, and in upper case only in record 3.
    Grid() {
        const auto add = [this](const char* name, FieldType type, int size) {
            FieldDef d;
            d.name = QString::fromLatin1(name);
            d.type = type;
            d.size = size;
            dataSet.addFieldDef(d);
        };
        add("BH", FieldType::Integer, 0);
        add("MC", FieldType::Text, 20);
        add("FLAG", FieldType::Boolean, 0);
        dataSet.createDataSet();
        const QStringList names{"甲abc", "乙", "丙XABCY", "丁abc"};
        for (int i = 0; i < names.size(); ++i) {
            dataSet.append();
            dataSet.field(0).setValue(100 + i);
            dataSet.field(1).setValue(names.at(i));
            // i % 2 == 1 sets FLAG true for i = 1 and 3, which are records 2 and 4 (BH 101 and
            // 103).
            dataSet.field(2).setValue(i % 2 == 1);
            dataSet.post();
        }
        // Each test starts from these four rows as base data with an empty change log, and then on
        // the first record.
        dataSet.mergeChangeLog();
        dataSet.first();
        source.setDataSet(&dataSet);
        grid.addColumn(QStringLiteral("BH"), QStringLiteral("编号"));
        grid.addColumn(QStringLiteral("MC"), QStringLiteral("名称"));
        grid.addColumn(QStringLiteral("FLAG"), QStringLiteral("标志"));
        grid.setDataSource(&source);
    }
    // Detaches the grid in the destructor body, while the source and the dataset still exist.
    ~Grid() { grid.setDataSource(nullptr); }
};

// Takes every message box request in place of showing it and keeps it in `shown`. It answers with
// `answer`, which is Yes unless a test sets it before the code under test asks.
struct Boxes {
    QList<MessageRequest> shown;
    MessageResult answer = MessageResult::Yes;
    ScopedMessageHook hook{[this](const MessageRequest& request) {
        shown.append(request);
        return answer;
    }};
};

/// Runs `work` on the modal dialog once it is shown.
template <typename Dialog> void whenShown(std::function<void(Dialog&)> work) {
    // A zero-delay timer fires only once an event loop runs. Here that is the loop of the modal
    // dialog, so whenShown must be called before the call that opens the dialog. A failed QVERIFY
    // returns from this lambda only.
    QTimer::singleShot(0, [work] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        work(*dialog);
    });
}

} // namespace

class TestFindDialogs : public QObject {
    Q_OBJECT

private slots:
    // The condition store is one shared instance, so it is emptied before each test to keep stored
    // lines from reaching the next one.
    void init() { ConditionStore::instance().clear(); }
    void findLayout();
    void findButtons_data();
    void findButtons();
    void findFromLastReportsAndStays();
    void filterConfirmFilters();
    void filterCancelLeavesUnfiltered();
    void filterConditionsOfferedAgain();
    void filterEmptyListAsksToAdd_data();
    void filterEmptyListAsksToAdd();
    void filterListButtons();
    void filterOperatorsFollowColumn();
    void filterWithoutDataSet();
};

void TestFindDialogs::findLayout() {
    Grid g;
    TfrmFindPublic form(g.grid, g.dataSet, QString(), 1);
    QCOMPARE(form.windowTitle(), QStringLiteral("万能查找"));
    QCOMPARE(form.cbFields->count(), 3);
    QCOMPARE(form.cbFields->currentText(), QStringLiteral("名称"));
    QVERIFY(form.rbAll->isChecked());
    QVERIFY(!form.cbWholeWord->isChecked());
    QVERIFY(!form.cbCase->isChecked());
}

void TestFindDialogs::findButtons_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("down");
    QTest::addColumn<int>("startRec");
    // A value of -1 means nothing at all happens: there is no move and no message. It is not the
    // same as 0.
    QTest::addColumn<int>("foundRec"); // 0: not found
    // All data is searched from the top, so the search starts at 3 and finds 1.
    QTest::newRow("contains, case off, all data") << "abc" << false << false << false << 3 << 1;
    // The downward search starts after the current row: record 1 also holds "abc", but it finds
    // record 3.
    QTest::newRow("contains, from current row down") << "abc" << false << false << true << 1 << 3;
    // With case on, only "丙XABCY" holds "ABC" in upper case, so record 3 is the match.
    QTest::newRow("case on skips XABCY") << "ABC" << false << true << false << 1 << 3;
    QTest::newRow("whole word") << "乙" << true << false << false << 4 << 2;
    // A whole-word match needs the cell to equal the text. No MC is exactly "abc", so the cursor
    // stays on record 1 and a message is shown.
    QTest::newRow("whole word needs the whole text") << "abc" << true << false << false << 1 << 0;
    QTest::newRow("empty text does nothing") << "" << false << false << false << 2 << -1;
}

void TestFindDialogs::findButtons() {
    QFETCH(QString, text);
    QFETCH(bool, wholeWord);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, down);
    QFETCH(int, startRec);
    QFETCH(int, foundRec);
    Grid g;
    Boxes boxes;
    g.dataSet.setRecNo(startRec);
    TfrmFindPublic form(g.grid, g.dataSet, text, 1);
    form.cbWholeWord->setChecked(wholeWord);
    form.cbCase->setChecked(caseSensitive);
    form.rbDown->setChecked(down);
    form.show();
    // Enter in the text box presses "查  找(&F)".
    QTest::keyClick(form.edtFind, Qt::Key_Return);
    // A hit moves the dataset, accepts the dialog and shows no message.
    if (foundRec > 0) {
        QCOMPARE(g.dataSet.recNo(), foundRec);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(boxes.shown.isEmpty());
    } else {
        QCOMPARE(g.dataSet.recNo(), startRec);
        QVERIFY(form.isVisible());
        // Only the not-found case (0) reports. Empty text (-1) neither moves the cursor nor shows
        // a box.
        QCOMPARE(boxes.shown.size(), foundRec == 0 ? 1 : 0);
        if (foundRec == 0)
            QCOMPARE(boxes.shown.first().text, QStringLiteral("数据没找到，请重新输入条件!"));
    }
}

// Next from record 1 skips the current row and goes 1 → 3 → 4. A third press finds nothing more
// and stays on 4 with one message, and the dialog stays open.
void TestFindDialogs::findFromLastReportsAndStays() {
    Grid g;
    Boxes boxes;
    TfrmFindPublic form(g.grid, g.dataSet, QStringLiteral("abc"), 1);
    form.show();
    form.btnNext->click();
    QCOMPARE(g.dataSet.recNo(), 3);
    QVERIFY(form.isVisible());
    form.btnNext->click();
    QCOMPARE(g.dataSet.recNo(), 4);
    form.btnNext->click();
    QCOMPARE(g.dataSet.recNo(), 4);
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown.first().text, QStringLiteral("数据没找到，请重新输入条件!"));
}

// The conditions BH > 100 and BH < 103 keep BH 101 and 102, so 2 records remain. The stored lines
// keep the column name BH, not the title "编号".
void TestFindDialogs::filterConfirmFilters() {
    Grid g;
    whenShown<TKingFilter>([](TKingFilter& f) {
        QCOMPARE(f.windowTitle(), QStringLiteral("万能过滤"));
        QCOMPARE(f.cbField->currentText(), QStringLiteral("编号"));
        f.cbOperator->setCurrentIndex(f.cbOperator->findText(QStringLiteral("大于")));
        f.cbValue->setEditText(QStringLiteral("100"));
        f.btnAdd->click();
        f.cbOperator->setCurrentIndex(f.cbOperator->findText(QStringLiteral("小于")));
        f.cbValue->setEditText(QStringLiteral("103"));
        f.btnAdd->click();
        QCOMPARE(f.lbConditions->item(0)->text(), QStringLiteral("编号 大于 100 ;"));
        QCOMPARE(f.lbConditions->item(1)->text(), QStringLiteral("并且 编号 小于 103 ;"));
        f.btnOk->click();
    });
    // whenShown was queued first, so its work runs inside the modal loop that this call opens.
    runFilter(nullptr, g.dataSet, &g.grid);
    QVERIFY(g.dataSet.filtered());
    QCOMPARE(g.dataSet.recordCount(), 2);
    QCOMPARE(ConditionStore::instance().lines(QStringLiteral("Data.Yg")),
             (QStringList{"0;BH;2;100;", "0;BH;4;103;"}));
}

// The stored line "0;BH;0;100;" is applied first without the dialog and leaves only BH 100.
void TestFindDialogs::filterCancelLeavesUnfiltered() {
    Grid g;
    ConditionStore::instance().store(QStringLiteral("Data.Yg"), {QStringLiteral("0;BH;0;100;")});
    // Execute returns false here after Clear and Cancel. The stored line count stays at 1.
    TKingFilterDialog filter;
    filter.setDataSet(&g.dataSet);
    filter.setDBGridEH(&g.grid);
    filter.confirm(ConditionStore::instance().lines(QStringLiteral("Data.Yg")));
    QCOMPARE(g.dataSet.recordCount(), 1);

    whenShown<TKingFilter>([](TKingFilter& f) {
        f.btnClear->click();
        f.btnCancel->click();
    });
    QVERIFY(!filter.Execute());
    // Choosing the column switched filtering off; nothing was stored.
    QVERIFY(!g.dataSet.filtered());
    QCOMPARE(g.dataSet.recordCount(), 4);
    QCOMPARE(ConditionStore::instance().lines(QStringLiteral("Data.Yg")).size(), 1);
}

// FLAG is column index 2. "False" keeps records 1 and 3, so 2 rows remain.
void TestFindDialogs::filterConditionsOfferedAgain() {
    Grid first;
    whenShown<TKingFilter>([](TKingFilter& f) {
        f.cbField->setCurrentIndex(2);
        f.cbValue->setEditText(QStringLiteral("False"));
        f.btnAdd->click();
        f.btnOk->click();
    });
    runFilter(nullptr, first.dataSet, &first.grid);
    QCOMPARE(first.dataSet.recordCount(), 2);

    // Another window's grid over the same dataset sees the stored lines.
    DBGridEh other;
    // The second grid gives FLAG the title "是否". The stored line names the column, so it is drawn
    // with this grid's title.
    other.addColumn(QStringLiteral("FLAG"), QStringLiteral("是否"));
    other.setDataSource(&first.source);
    QStringList offered;
    whenShown<TKingFilter>([&offered](TKingFilter& f) {
        offered = f.lines();
        QCOMPARE(f.lbConditions->item(0)->text(), QStringLiteral("是否 等于 False ;"));
        // A yes/no column offers "True" first among its values.
        QCOMPARE(f.cbValue->itemText(0), QStringLiteral("True"));
        f.btnOk->click();
    });
    runFilter(nullptr, first.dataSet, &other);
    // Detached before `other` goes out of scope, while the source still exists.
    other.setDataSource(nullptr);
    QCOMPARE(offered, QStringList{"0;FLAG;0;False;"});
    QVERIFY(first.dataSet.filtered());
    QCOMPARE(first.dataSet.recordCount(), 2);
}

void TestFindDialogs::filterEmptyListAsksToAdd_data() {
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("records");
    QTest::newRow("yes adds the definition") << true << 1;
    QTest::newRow("no confirms nothing") << false << 4;
}

// OK is pressed with an unadded condition, MC contains "XABC". Yes adds it and filters down to
// "丙XABCY" (1 record), and stores the lines. No leaves all 4 rows and stores nothing.
void TestFindDialogs::filterEmptyListAsksToAdd() {
    QFETCH(bool, yes);
    QFETCH(int, records);
    Grid g;
    Boxes boxes;
    boxes.answer = yes ? MessageResult::Yes : MessageResult::No;
    whenShown<TKingFilter>([](TKingFilter& f) {
        f.cbField->setCurrentIndex(1);
        f.cbOperator->setCurrentIndex(f.cbOperator->findText(QStringLiteral("包含")));
        f.cbValue->setEditText(QStringLiteral("XABC"));
        f.btnOk->click();
    });
    runFilter(nullptr, g.dataSet, &g.grid);
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown.first().text, QStringLiteral("是否将定义的条件添加至列表？"));
    QCOMPARE(g.dataSet.recordCount(), records);
    QCOMPARE(ConditionStore::instance().contains(QStringLiteral("Data.Yg")), yes);
}

void TestFindDialogs::filterListButtons() {
    Grid g;
    TKingFilterDialog filter;
    filter.setDataSet(&g.dataSet);
    filter.setDBGridEH(&g.grid);
    // The dialog form is built directly over the filter object, without running it modally, so its
    // buttons can be driven one by one.
    TKingFilter f(filter);
    f.cbValue->setEditText(QStringLiteral("1"));
    f.btnAdd->click();
    // Link index 1 becomes the leading "1" of the line and is drawn as "或者". Index 0 gives "0",
    // which the first line shows without a link word.
    f.cbLink->setCurrentIndex(1);
    f.cbValue->setEditText(QStringLiteral("2"));
    f.btnAdd->click();
    QCOMPARE(f.lines(), (QStringList{"0;BH;0;1;", "1;BH;0;2;"}));
    QCOMPARE(f.lbConditions->item(1)->text(), QStringLiteral("或者 编号 等于 2 ;"));
    // Replace the selected (last) line.
    f.cbValue->setEditText(QStringLiteral("3"));
    f.btnReplace->click();
    QCOMPARE(f.lines(), (QStringList{"0;BH;0;1;", "1;BH;0;3;"}));
    // Delete the first: the other becomes first and is drawn without its link.
    f.lbConditions->setCurrentRow(0);
    f.btnDelete->click();
    QCOMPARE(f.lines(), QStringList{"1;BH;0;3;"});
    QCOMPARE(f.lbConditions->item(0)->text(), QStringLiteral("编号 等于 3 ;"));
    // A loaded line fills the top row.
    f.cbField->setCurrentIndex(1);
    f.loadLine(0);
    QCOMPARE(f.cbField->currentText(), QStringLiteral("编号"));
    QCOMPARE(f.cbLink->currentIndex(), 1);
    QCOMPARE(f.cbValue->currentText(), QStringLiteral("3"));
    // With no row selected, Delete removes nothing, so one line stays.
    f.lbConditions->setCurrentRow(-1);
    f.btnDelete->click();
    QCOMPARE(f.lines().size(), 1);
    f.btnClear->click();
    QVERIFY(f.lines().isEmpty());
}

void TestFindDialogs::filterOperatorsFollowColumn() {
    Grid g;
    TKingFilterDialog filter;
    filter.setDataSet(&g.dataSet);
    filter.setDBGridEH(&g.grid);
    TKingFilter f(filter);
    // Called by hand to fill the operators for the first column (BH, integer): 6 of them.
    f.cbFieldChange();
    QCOMPARE(f.cbOperator->count(), 6);
    f.cbField->setCurrentIndex(1);
    // A text column offers 12 operators. Its 4 value choices match the four MC rows.
    QCOMPARE(f.cbOperator->count(), 12);
    QCOMPARE(f.cbValue->count(), 4);
    f.cbField->setCurrentIndex(2);
    // A yes/no column has 2 operators, and its values are "True" and "False".
    QCOMPARE(f.cbOperator->count(), 2);
    QCOMPARE(f.cbValue->itemText(1), QStringLiteral("False"));
}

// Execute with no dataset throws DataSetError with the message below rather than opening the
// dialog.
void TestFindDialogs::filterWithoutDataSet() {
    TKingFilterDialog filter;
    try {
        filter.Execute();
        QFAIL("no error");
    } catch (const DataSetError& error) {
        QCOMPARE(error.message(), QStringLiteral("未设置数据集!"));
    }
}

QTEST_MAIN(TestFindDialogs)
#include "tst_finddialogs.moc"
