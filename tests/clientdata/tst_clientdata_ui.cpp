// The helpers that work on widgets: the grid title click and the modal window helper.

#include "client/ui/ShowModalForm.h"
#include "client/ui/SortByColumn.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "widgets/DBGridEh.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>

using namespace nv;

namespace {

/// Records the cursor while it is created and while it is shown, then closes with the given result.
class ProbeDialog : public QDialog {
public:
    // The constructor runs while ShowModalForm builds the dialog, so the shape it records is
    // whatever override cursor is set during creation; the test expects Qt::WaitCursor there.
    ProbeDialog(bool accept, Qt::CursorShape* created, bool* overriddenWhileShown) {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        *created = cursor ? cursor->shape() : Qt::ArrowCursor;
        // A zero-delay timer fires only once an event loop runs, so this check happens while the
        // dialog is shown modally rather than during construction, and closing from here ends that
        // modal loop with the row's result.
        QTimer::singleShot(0, this, [this, accept, overriddenWhileShown] {
            *overriddenWhileShown = QGuiApplication::overrideCursor() != nullptr;
            accept ? QDialog::accept() : reject();
        });
    }
};

// Only the name and the integer type are set; every other member of FieldDef keeps its default.
FieldDef intField(const char* name) {
    FieldDef def;
    def.name = QString::fromLatin1(name);
    def.type = FieldType::Integer;
    return def;
}

} // namespace

class TestClientUi : public QObject {
    Q_OBJECT

private slots:
    void showModalForm_data();
    void showModalForm();
    void sortByColumn();
};

// The two rows check that ShowModalForm returns the dialog's own outcome: true when it accepts,
// false when it rejects.
void TestClientUi::showModalForm_data() {
    QTest::addColumn<bool>("accept");
    QTest::newRow("OK") << true;
    QTest::newRow("cancelled") << false;
}

void TestClientUi::showModalForm() {
    QFETCH(bool, accept);
    Qt::CursorShape created = Qt::ArrowCursor;
    // Starts true, so the later check passes only if the timer actually ran and found no override
    // cursor.
    bool overriddenWhileShown = true;
    QCOMPARE(ShowModalForm<ProbeDialog>(accept, &created, &overriddenWhileShown), accept);
    QCOMPARE(created, Qt::WaitCursor);
    QVERIFY(!overriddenWhileShown);
    // In either row, no override cursor may be left once ShowModalForm has returned.
    QVERIFY(!QGuiApplication::overrideCursor());
}

// Rows (A, B) are (2, 1), (1, 3) and (3, 2), so each sort order puts a different row first, and
// the first cell shows which order is in effect.
void TestClientUi::sortByColumn() {
    ClientDataSet dataSet(QStringLiteral("list"));
    dataSet.addFieldDef(intField("A"));
    dataSet.addFieldDef(intField("B"));
    dataSet.createDataSet();
    for (const auto& [a, b] : {std::pair{2, 1}, std::pair{1, 3}, std::pair{3, 2}}) {
        dataSet.append();
        dataSet.field(0).setValue(a);
        dataSet.field(1).setValue(b);
        dataSet.post();
    }
    DataSource source;
    source.setDataSet(&dataSet);
    DBGridEh grid;
    grid.setDataSource(&source);
    QCOMPARE(grid.columnCount(), 2);

    // The first click on column 1 sorts by B ascending through indexFieldNames, which puts (2, 1)
    // first, so cell (0, 1) reads "1".
    SortByColumn(grid, 1);
    QCOMPARE(dataSet.indexFieldNames(), QStringLiteral("B"));
    QCOMPARE(grid.sortMark(1), SortMark::Ascending);
    QCOMPARE(grid.sortMark(0), SortMark::None);
    QCOMPARE(grid.cellText(0, 1), QStringLiteral("1"));

    // The next click, on another column, sorts that one descending and moves the mark.
    SortByColumn(grid, 0);
    // The descending sort is expressed through the index named "iA" rather than indexFieldNames,
    // and the row with A = 3 comes first.
    QCOMPARE(dataSet.indexName(), QStringLiteral("iA"));
    QCOMPARE(grid.sortMark(0), SortMark::Descending);
    QCOMPARE(grid.sortMark(1), SortMark::None);
    QCOMPARE(grid.cellText(0, 0), QStringLiteral("3"));

    // A second click on the same column flips it back to ascending, which brings A = 1 to the top.
    SortByColumn(grid, 0);
    QCOMPARE(grid.sortMark(0), SortMark::Ascending);
    QCOMPARE(grid.cellText(0, 0), QStringLiteral("1"));

    // A column outside the grid changes nothing.
    SortByColumn(grid, 5);
    // The click on column 5, beyond the grid's two columns, leaves the mark from the previous
    // click in place.
    QCOMPARE(grid.sortMark(0), SortMark::Ascending);
}

QTEST_MAIN(TestClientUi)
#include "tst_clientdata_ui.moc"
