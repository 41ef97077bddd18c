// The update-error dialog shows the failed row and returns the action chosen with OK; closing it any
// other way answers Abort, which stops the handling of further failed rows.

#include "dataset/ClientDataSet.h"
#include "widgets/UpdateErrorDialog.h"

#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace nv;

Q_DECLARE_METATYPE(nv::ReconcileAction)

namespace {

// Returns a FieldDef by value; size stays 0 unless given, and only the Text field XM passes one
// (20).
FieldDef def(const QString& name, FieldType type, int size = 0) {
    FieldDef field;
    field.name = name;
    field.type = type;
    field.size = size;
    return field;
}

// A dataset named "Yg" with ID, XM and CSRQ, holding one posted row where ID is 7, XM is set and
// CSRQ is never set. Each test builds its own, so no rows are shared between tests.
struct Employees {
    ClientDataSet dataSet{QStringLiteral("Yg")};
    Employees() {
        dataSet.addFieldDef(def(QStringLiteral("ID"), FieldType::Integer));
        dataSet.addFieldDef(def(QStringLiteral("XM"), FieldType::Text, 20));
        dataSet.addFieldDef(def(QStringLiteral("CSRQ"), FieldType::Date));
        dataSet.createDataSet();
        // append opens the new row, the setValue calls fill it, and post stores it; CSRQ is left
        // out, so the dialog later shows it as "<null>".
        dataSet.append();
        dataSet.fieldByName(QStringLiteral("ID")).setValue(7);
        dataSet.fieldByName(QStringLiteral("XM")).setValue(QStringLiteral("张三"));
        dataSet.post();
    }
};

// Runs `action` on the update-error dialog once it is shown modally.
void whenDialogShown(std::function<void(UpdateErrorDialog*)> action) {
    // The timer has no parent so it outlives this function. The caller's next call blocks in the
    // modal loop, and the timer fires inside that loop every 10 ms until the dialog is up, then
    // deletes itself with deleteLater.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        // activeModalWidget is null until the dialog runs modally, and qobject_cast gives null for
        // any other modal widget, so polling goes on until the right dialog is found.
        if (auto* dialog = qobject_cast<UpdateErrorDialog*>(QApplication::activeModalWidget())) {
            // Stopping before running action keeps later timeouts from running it a second time
            // while the dialog closes.
            timer->stop();
            timer->deleteLater();
            action(dialog);
        }
    });
    timer->start();
}

} // namespace

class TestUpdateErrorDialog : public QObject {
    Q_OBJECT

private slots:
    // The dialog is built without being shown, and its children are found by object name. Table
    // rows follow the field definitions: row 1 holds XM, and row 2 holds CSRQ, which was never
    // set. Before any choice the action is Skip.
    void showsTheFailedRow() {
        Employees employees;
        UpdateErrorDialog dialog(employees.dataSet, QStringLiteral("Update affected more than 1 record."),
                                 UpdateKind::Modify);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Update Error"));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("updateType"))->text(), QStringLiteral("Modified"));
        QCOMPARE(dialog.findChild<QPlainTextEdit*>(QStringLiteral("errorMessage"))->toPlainText(),
                 QStringLiteral("Update affected more than 1 record."));
        auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("fieldTable"));
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->item(1, 0)->text(), QStringLiteral("XM"));
        QCOMPARE(table->item(1, 1)->text(), QStringLiteral("张三"));
        QCOMPARE(table->item(2, 1)->text(), QStringLiteral("<null>"));
        QCOMPARE(dialog.action(), ReconcileAction::Skip);
    }

    // Beside each value as changed, the value as last received from the server; an inserted row has
    // none.
    void showsOriginalValues() {
        Employees employees;
        ClientDataSet& dataSet = employees.dataSet;
        // mergeChangeLog makes the current values the original ones. After that, the edit gives XM
        // a new value and sets CSRQ, which was null in the row as received.
        dataSet.mergeChangeLog(); // the row as received
        dataSet.edit();
        dataSet.fieldByName(QStringLiteral("XM")).setValue(QStringLiteral("李四"));
        dataSet.fieldByName(QStringLiteral("CSRQ")).setValue(QDate(1990, 1, 2));
        dataSet.post();

        UpdateErrorDialog modified(dataSet, QStringLiteral("Record not found or changed by another user"),
                                   UpdateKind::Modify);
        auto* table = modified.findChild<QTableWidget*>(QStringLiteral("fieldTable"));
        QCOMPARE(table->columnCount(), 3);
        QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Modified Value"));
        QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("Original Value"));
        // Expected cells as name, modified and original. ID is unchanged and shows 7 twice; CSRQ's
        // original is "<null>"; the date appears as 1990-01-02.
        const QStringList rows[] = {
            {"ID", "7", "7"}, {"XM", "李四", "张三"}, {"CSRQ", "1990-01-02", "<null>"}};
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                QCOMPARE(table->item(row, column)->text(), rows[row][column]);

        // An appended row has no original values, so its Original Value cell is an empty string
        // rather than "<null>".
        dataSet.append();
        dataSet.fieldByName(QStringLiteral("ID")).setValue(8);
        dataSet.post();
        UpdateErrorDialog inserted(dataSet, QStringLiteral("违反唯一约束"), UpdateKind::Insert);
        table = inserted.findChild<QTableWidget*>(QStringLiteral("fieldTable"));
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("8"));
        QCOMPARE(table->item(0, 2)->text(), QString());
    }

    void answer_data() {
        QTest::addColumn<QString>("choice"); // radio button to press; empty: keep Skip
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<ReconcileAction>("expected");

        // An empty choice clicks no radio button. The last row clicks actionCorrect and then
        // presses Escape, so the answer is Abort whatever button was chosen.
        QTest::newRow("ok keeps skip") << QString() << true << ReconcileAction::Skip;
        QTest::newRow("cancel the change") << "actionCancel" << true << ReconcileAction::Cancel;
        QTest::newRow("refresh") << "actionRefresh" << true << ReconcileAction::Refresh;
        QTest::newRow("merge") << "actionMerge" << true << ReconcileAction::Merge;
        QTest::newRow("closed without ok") << "actionCorrect" << false << ReconcileAction::Abort;
    }

    void answer() {
        QFETCH(QString, choice);
        QFETCH(bool, confirm);
        QFETCH(ReconcileAction, expected);

        Employees employees;
        // Armed before showUpdateErrorDialog, which blocks until the dialog closes. Capturing by
        // reference works because the lambda runs inside that call, before answer returns.
        whenDialogShown([&](UpdateErrorDialog* dialog) {
            if (!choice.isEmpty())
                dialog->findChild<QRadioButton*>(choice)->click();
            if (confirm)
                dialog->accept();
            else
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QCOMPARE(showUpdateErrorDialog(employees.dataSet, QStringLiteral("违反唯一约束"), UpdateKind::Insert),
                 expected);
    }
};

QTEST_MAIN(TestUpdateErrorDialog)
#include "tst_updateerrordialog.moc"
