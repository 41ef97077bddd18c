// Data-aware controls against a locally filled dataset: typing writes the field (putting the
// dataset into edit state), text the field refuses is reported when the user leaves and blocks the
// post, read-only fields and sizes are respected, and every control kind reads and writes its field.

#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "widgets/DBCheckBox.h"
#include "widgets/DBComboBox.h"
#include "widgets/DBDateEdit.h"
#include "widgets/DBEdit.h"
#include "widgets/DBLookupComboBox.h"
#include "widgets/DBMaskEdit.h"
#include "widgets/DBMemo.h"
#include "widgets/MessageBox.h"
#include "widgets/PasteCheck.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

using namespace nv;

namespace {

// Builds a field definition. Size stays 0 for the non-text fields of this file.
FieldDef def(const QString& name, FieldType type, int size = 0) {
    FieldDef field;
    field.name = name;
    field.type = type;
    field.size = size;
    return field;
}

// Chinese text reaches widgets as an input method's commit (key events cannot carry it).
void commitText(QWidget* widget, const QString& text) {
    // sendEvent delivers the event synchronously, so a test can check the field right after the
    // call.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}

// Every message box shown, answered with OK.
struct Messages {
    QList<MessageRequest> shown;
    // The hook records every request in the order shown and answers it with OK, so no dialog waits
    // for a user. Tests declare a Messages object only after their setup, so it records just the
    // boxes that follow.
    ScopedMessageHook hook{[this](const MessageRequest& request) {
        shown.append(request);
        return MessageResult::Ok;
    }};
};

// An archive-item-like dataset with two rows, its data source and a window to put controls in.
struct Items {
    // Members are destroyed in reverse order, so the window and its controls go before the data
    // source and the dataset they are linked to.
    ClientDataSet dataSet{QStringLiteral("ZC_Item")};
    DataSource source;
    QWidget window;
    // The layout is parented to the window, which is declared earlier and so already exists. Every
    // control added through the layout ends up owned by the window.
    QVBoxLayout* layout = new QVBoxLayout(&window);

    // BillNo is read-only, and ItemNO's size of 10 is the limit the typing and paste tests run
    // against. Price's display format makes its unfocused text differ from its edit text. Flag is
    // a short text field used with a check box.
    Items() {
        FieldDef billNo = def(QStringLiteral("BillNo"), FieldType::Integer);
        billNo.readOnly = true;
        dataSet.addFieldDef(billNo);
        dataSet.addFieldDef(def(QStringLiteral("ItemNO"), FieldType::Text, 10));
        dataSet.addFieldDef(def(QStringLiteral("ItemName"), FieldType::Text, 50));
        dataSet.addFieldDef(def(QStringLiteral("ItemType"), FieldType::Text, 20));
        dataSet.addFieldDef(def(QStringLiteral("DjDate"), FieldType::Date));
        dataSet.addFieldDef(def(QStringLiteral("Qty"), FieldType::Integer));
        FieldDef price = def(QStringLiteral("Price"), FieldType::Float);
        price.displayFormat = QStringLiteral("#,0.00");
        dataSet.addFieldDef(price);
        dataSet.addFieldDef(def(QStringLiteral("ZT"), FieldType::Boolean));
        dataSet.addFieldDef(def(QStringLiteral("Flag"), FieldType::Text, 5));
        dataSet.addFieldDef(def(QStringLiteral("bmid"), FieldType::Integer));
        dataSet.addFieldDef(def(QStringLiteral("BZ"), FieldType::Memo));
        dataSet.createDataSet();
        // Row one has Qty 1, Price 1234.5 and bmid 2. Row two has Qty 2 and ZT true, and its bmid,
        // BZ and Flag stay null. Later tests rely on these values.
        addRow({{"ItemNO", "A001"}, {"ItemName", "合同"}, {"Qty", 1}, {"Price", 1234.5}, {"bmid", 2}});
        addRow({{"ItemNO", "A002"}, {"ItemName", "发票"}, {"Qty", 2}, {"ZT", true}});
        // The dataset is back on row one and fully filled before the source is attached, so each
        // control bound afterwards first shows row one.
        dataSet.first();
        source.setDataSet(&dataSet);
        window.resize(300, 300);
    }

    // Each row is appended, filled and posted, which leaves the dataset in browse state.
    void addRow(const QVariantMap& values) {
        dataSet.append();
        for (auto it = values.begin(); it != values.end(); ++it)
            dataSet.fieldByName(it.key()).setValue(it.value());
        dataSet.post();
    }

    Field& field(const char* name) { return dataSet.fieldByName(QString::fromLatin1(name)); }

    /// A control bound to a field; `setup` runs before it is bound (items of a list, styles).
    template <typename Control>
    Control* add(const char* fieldName, const std::function<void(Control*)>& setup = {}) {
        // The control is created without a parent. addWidget later moves it into the window, which
        // then owns it.
        auto* control = new Control;
        // Setup runs before binding, so list items or a mask are in place when the control first
        // reads its field. Because of this, a drop-down list can find its current text among its
        // items.
        if (setup)
            setup(control);
        control->setDataSource(&source);
        control->setDataField(QString::fromLatin1(fieldName));
        layout->addWidget(control);
        return control;
    }

    // Shows the window with a spare edit to move the focus to.
    QLineEdit* showWithOther() {
        auto* other = new QLineEdit;
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        // The focus and paste tests need an active window. A failure here only warns, and those
        // tests then wait for focus with QTRY.
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("window not active");
        return other;
    }
};

} // namespace

class TestDBControls : public QObject {
    Q_OBJECT

private slots:
    // Typing writes the field on each change and moves the dataset from browse into edit. The
    // commit replaces the selected text, and the key clicks append to it.
    void editWritesFieldAndPosts() {
        Items items;
        auto* edit = items.add<DBEdit>("ItemName");
        QCOMPARE(edit->text(), QStringLiteral("合同"));
        QCOMPARE(items.dataSet.state(), DataSetState::Browse);

        edit->selectAll();
        commitText(edit, QStringLiteral("借阅登记"));
        QTest::keyClicks(edit, "-2");
        QCOMPARE(items.dataSet.state(), DataSetState::Edit);
        QCOMPARE(items.field("ItemName").asString(), QStringLiteral("借阅登记-2"));
        QCOMPARE(edit->text(), QStringLiteral("借阅登记-2"));

        items.dataSet.post();
        // After the post, moving to row two shows that row's value, and coming back shows the
        // posted text.
        items.dataSet.next();
        QCOMPARE(edit->text(), QStringLiteral("发票"));
        items.dataSet.first();
        QCOMPARE(edit->text(), QStringLiteral("借阅登记-2"));
    }

    // A control is read-only when its field is read-only or unknown, when the source is disabled,
    // when the control's own flag is set, or when auto-edit is off and the dataset is not already
    // in edit. Otherwise it is writable.
    void readOnlyStates_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("autoEdit");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("sourceEnabled");
        QTest::addColumn<bool>("controlReadOnly");
        QTest::addColumn<bool>("readOnly");

        QTest::newRow("writable field") << "ItemNO" << true << false << true << false << false;
        QTest::newRow("read-only field") << "BillNo" << true << true << true << false << true;
        QTest::newRow("unknown field") << "Nothing" << true << false << true << false << true;
        QTest::newRow("no auto-edit, browsing") << "ItemNO" << false << false << true << false << true;
        QTest::newRow("no auto-edit, editing") << "ItemNO" << false << true << true << false << false;
        QTest::newRow("data source off") << "ItemNO" << true << false << false << false << true;
        // A disabled source makes the controls read-only even while the dataset is in edit.
        QTest::newRow("data source off, editing") << "ItemNO" << true << true << false << false << true;
        QTest::newRow("control read-only") << "ItemNO" << true << false << true << true << true;
    }

    void readOnlyStates() {
        QFETCH(QString, field);
        QFETCH(bool, autoEdit);
        QFETCH(bool, editing);
        QFETCH(bool, sourceEnabled);
        QFETCH(bool, controlReadOnly);
        QFETCH(bool, readOnly);

        Items items;
        auto* edit = items.add<DBEdit>(qPrintable(field));
        auto* memo = items.add<DBMemo>(qPrintable(field));
        auto* check = items.add<DBCheckBox>(qPrintable(field));
        // With auto-edit off, user input cannot move a browsing dataset into edit.
        for (DataAwareControl* control : std::initializer_list<DataAwareControl*>{edit, memo, check})
            control->dataLink().setAutoEdit(autoEdit);
        edit->setControlReadOnly(controlReadOnly);
        memo->setControlReadOnly(controlReadOnly);
        check->setControlReadOnly(controlReadOnly);
        // The edit starts before the source is switched off, so the disabled case is checked while
        // the dataset is in edit state.
        if (editing)
            items.dataSet.edit();
        items.source.setEnabled(sourceEnabled);

        QCOMPARE(edit->isReadOnly(), readOnly);
        QCOMPARE(memo->isReadOnly(), readOnly);
        if (!sourceEnabled)
            QVERIFY(edit->text().isEmpty()); // a switched-off source shows nothing
        QCOMPARE(check->isReadOnly(), readOnly);

        // A read-only control changes nothing when the user types or clicks.
        const Field* bound = items.dataSet.findField(field);
        const QString before = bound ? bound->asString() : QString();
        const QString shown = edit->text();
        QTest::keyClicks(edit, "Z9");
        // The click follows the typing, so in the writable case the check box's write replaces the
        // text typed into ItemNO.
        check->click();
        if (readOnly) {
            QCOMPARE(edit->text(), shown);
            QVERIFY(!check->isChecked());
            if (bound)
                QCOMPARE(bound->asString(), before);
        } else {
            QCOMPARE(items.dataSet.state(), DataSetState::Edit);
            QCOMPARE(bound->asString(), QStringLiteral("True")); // the check box wrote last
        }
    }

    // maxLength comes from the text field's size of 10. A field without a size, such as the
    // integer Qty, gets 32767. Typed characters beyond the limit are dropped, so 14 letters leave
    // only the first 10.
    void textSizeLimitsTyping() {
        Items items;
        auto* edit = items.add<DBEdit>("ItemNO");
        auto* number = items.add<DBEdit>("Qty");
        QCOMPARE(edit->maxLength(), 10);
        QCOMPARE(number->maxLength(), 32767);
        edit->selectAll();
        QTest::keyClicks(edit, "ABCDEFGHIJKLMN");
        QCOMPARE(items.field("ItemNO").asString(), QStringLiteral("ABCDEFGHIJ"));
    }

    // A paste is taken whole or not at all: what does not fit is refused with a word, never cut.
    void pasteLongerThanField_data() {
        // ItemNO holds "A001", which is 4 of 10 characters, so 6 more fit at the end and 7 are
        // refused. With everything selected the paste replaces the text, so 10 characters fit and
        // 11 are refused.
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("result"); // the field afterwards
        QTest::addColumn<bool>("refused");
        QTest::newRow("fits after the text") << false << "XYZ"
                                             << "A001XYZ" << false;
        QTest::newRow("fills to the limit") << false << "XYZ123"
                                            << "A001XYZ123" << false;
        QTest::newRow("one too many") << false << "XYZ1234"
                                      << "A001" << true;
        QTest::newRow("replaces the selection") << true << "0123456789"
                                                << "0123456789" << false;
        QTest::newRow("too long for the whole field") << true << "0123456789A"
                                                      << "A001" << true;
    }

    // end(false) puts the cursor after the text without selecting it, so the paste is appended.
    // insertRefused carries the refusal message as its first argument.
    void pasteLongerThanField() {
        QFETCH(bool, selectAll);
        QFETCH(QString, pasted);
        QFETCH(bool, refused);
        Items items;
        auto* edit = items.add<DBEdit>("ItemNO");
        items.showWithOther();
        edit->setFocus();
        // Focus changes arrive through events, so QTRY keeps polling until the edit has the focus.
        QTRY_VERIFY(edit->hasFocus());
        if (selectAll)
            edit->selectAll();
        else
            edit->end(false);
        QGuiApplication::clipboard()->setText(pasted);
        QSignalSpy refusals(edit, &DBEdit::insertRefused);
        QTest::keySequence(edit, QKeySequence::Paste);
        QCOMPARE(refusals.size(), refused ? 1 : 0);
        QTEST(edit->text(), "result");
        if (refused) {
            // The refusal message contains the phrase naming the 10-character limit, and the field
            // keeps its text.
            QVERIFY(refusals.first().first().toString().contains(QStringLiteral("最多10个字符")));
            QCOMPARE(items.field("ItemNO").asString(), QStringLiteral("A001"));
        } else {
            QTEST(items.field("ItemNO").asString(), "result");
        }
    }

    // The same check in the data-aware combo box's edit and in plain edits with a maximum length.
    void pasteCheckedElsewhere_data() {
        // clang-format off
        QTest::addColumn<bool>("combo");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("refused");
        QTest::newRow("combo: fits") << true << "XYZ123" << "A001XYZ123" << false;
        QTest::newRow("combo: one too many") << true << "XYZ1234" << "A001" << true;
        QTest::newRow("plain: fits") << false << "XYZ123" << "A001XYZ123" << false;
        QTest::newRow("plain: one too many") << false << "XYZ1234" << "A001" << true;
        // clang-format on
    }
    // For the combo case the check is a child object of the combo's line edit. For the plain case
    // the application-wide check returned by watchApplication applies to a QLineEdit that has no
    // data link and has its limit set by hand.
    void pasteCheckedElsewhere() {
        QFETCH(bool, combo);
        QFETCH(QString, pasted);
        QFETCH(bool, refused);
        Items items;
        QLineEdit* edit = nullptr;
        PasteCheck* check = nullptr;
        if (combo) {
            edit = items.add<DBComboBox>("ItemNO")->lineEdit();
            // findChild searches all descendants of the line edit and returns null if there is
            // none; the QVERIFY below catches that.
            check = edit->findChild<PasteCheck*>();
        } else {
            // A plain edit (the account-set code field): the application-wide check.
            check = PasteCheck::watchApplication();
            edit = new QLineEdit(QStringLiteral("A001"));
            edit->setMaxLength(10);
            items.layout->addWidget(edit);
        }
        QVERIFY(check);
        items.showWithOther();
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        edit->end(false);
        QGuiApplication::clipboard()->setText(pasted);
        // Here the refusal is signalled by the check object, not by the edit.
        QSignalSpy refusals(check, &PasteCheck::refused);
        QTest::keySequence(edit, QKeySequence::Paste);
        QCOMPARE(refusals.size(), refused ? 1 : 0);
        QTEST(edit->text(), "result");
        if (refused)
            QVERIFY(refusals.first().first().toString().contains(QStringLiteral("最多10个字符")));
    }

    // Without focus the edit shows the display text formatted by "#,0.00", which is "1,234.50".
    // With focus it shows the edit text, which has no group separator, and leaving reformats it.
    // The last check uses QTRY because the focus-out is handled through events.
    void editTextWhileFocused() {
        Items items;
        auto* price = items.add<DBEdit>("Price");
        QLineEdit* other = items.showWithOther();
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(price->text(), items.field("Price").displayText());
        QCOMPARE(price->text(), QStringLiteral("1,234.50"));
        price->setFocus();
        QTRY_VERIFY(price->hasFocus());
        QCOMPARE(price->text(), items.field("Price").editText());
        QVERIFY(!price->text().contains(QLatin1Char(',')));
        other->setFocus();
        QTRY_COMPARE(price->text(), QStringLiteral("1,234.50"));
    }

    // An invalid date in the stored column means the text is refused. The shown text is what the
    // edit holds afterwards: accepted dates are rewritten with two-digit month and day, and
    // refused text stays as typed.
    void dateTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("stored"); // invalid: refused
        QTest::addColumn<QString>("shown");

        QTest::newRow("full") << "2024-03-05" << QDate(2024, 3, 5) << "2024-03-05";
        QTest::newRow("short month and day") << "2024-3-5" << QDate(2024, 3, 5) << "2024-03-05";
        // 2024 is a leap year, so 29 February is accepted; in 2023 the same day is refused.
        QTest::newRow("leap day") << "2024-02-29" << QDate(2024, 2, 29) << "2024-02-29";
        QTest::newRow("no such day") << "2023-02-29" << QDate() << "2023-02-29";
        QTest::newRow("not a date") << "2024/03/05x" << QDate() << "2024/03/05x";
        QTest::newRow("month 13") << "2024-13-01" << QDate() << "2024-13-01";
    }

    // The message hook is set up only after the focus is in place, so it records just what leaving
    // the edit produces.
    void dateTyped() {
        QFETCH(QString, typed);
        QFETCH(QDate, stored);
        QFETCH(QString, shown);

        Items items;
        auto* date = items.add<DBDateEdit>("DjDate");
        QLineEdit* other = items.showWithOther();
        date->setFocus();
        QTRY_VERIFY(date->hasFocus());

        Messages messages;
        QTest::keyClicks(date, typed);
        other->setFocus();
        // processEvents lets the focus-out run before the results are checked.
        QApplication::processEvents();

        if (stored.isValid()) {
            QVERIFY(messages.shown.isEmpty());
            QCOMPARE(items.field("DjDate").asDateTime().date(), stored);
            QTRY_VERIFY(other->hasFocus());
            QCOMPARE(date->text(), shown);
            items.dataSet.post();
            QCOMPARE(items.dataSet.state(), DataSetState::Browse);
        } else {
            // Refused: a message, nothing stored, the focus back in the date edit, and a post is
            // stopped until the text is mended.
            QCOMPARE(messages.shown.size(), 1);
            QCOMPARE(messages.shown[0].icon, MessageIcon::Error);
            QVERIFY(messages.shown[0].text.contains(typed));
            QVERIFY(items.field("DjDate").isNull());
            QTRY_VERIFY(date->hasFocus());
            QCOMPARE(date->text(), shown);
            // The post throws while the refused text is pending and leaves the dataset in edit
            // with the field still null.
            QVERIFY_THROWS_EXCEPTION(DataSetError, items.dataSet.post());
            QCOMPARE(items.dataSet.state(), DataSetState::Edit);
            QVERIFY(items.field("DjDate").isNull());

            // Once the text is replaced with a valid date, the post succeeds and stores it.
            date->selectAll();
            QTest::keyClicks(date, "2024-12-31");
            items.dataSet.post();
            QCOMPARE(items.field("DjDate").asDateTime().date(), QDate(2024, 12, 31));
        }
    }

    // A post writes what a control holds and the field has not taken yet, without the window's help:
    // a text the field refuses fails the post (nothing stored, the record stays in edit, the control
    // gets the focus, no message: the caller reports it); a text it accepts is stored by the post.
    void postWritesPendingText_data() {
        QTest::addColumn<QString>("control"); // date, number or mask
        QTest::addColumn<QString>("step");    // what posts: post, or moving to the next record
        QTest::addColumn<QString>("typed");   // refused while typing
        QTest::addColumn<QString>("mended");  // put into the control without being written
        QTest::addColumn<QString>("stored");  // the field's display text afterwards

        // 2023-02-29 is refused and 2023-02-28 is stored. Under navigation, "2024-12-1" is
        // accepted and shown as "2024-12-01". For the mask, a partial "12" is refused and a filled
        // "12-34" is stored.
        QTest::newRow("date, post") << "date"
                                    << "post"
                                    << "2023-02-29"
                                    << "2023-02-28"
                                    << "2023-02-28";
        QTest::newRow("date, navigation") << "date"
                                          << "next"
                                          << "2024-13-01"
                                          << "2024-12-1"
                                          << "2024-12-01";
        QTest::newRow("number, post") << "number"
                                      << "post"
                                      << "12x"
                                      << "12"
                                      << "12";
        QTest::newRow("mask, navigation") << "mask"
                                          << "next"
                                          << "12"
                                          << "12-34"
                                          << "12-34";
    }

    // The date case uses DjDate. The number case uses the integer Qty. The mask case uses the text
    // field ItemType with a "99-99" mask. All three controls are handled through the DBEdit
    // pointer.
    void postWritesPendingText() {
        QFETCH(QString, control);
        QFETCH(QString, step);
        QFETCH(QString, typed);
        QFETCH(QString, mended);
        QFETCH(QString, stored);

        Items items;
        DBEdit* edit = nullptr;
        const char* fieldName = "DjDate";
        if (control == QLatin1String("date")) {
            edit = items.add<DBDateEdit>(fieldName);
        } else if (control == QLatin1String("number")) {
            fieldName = "Qty";
            edit = items.add<DBEdit>(fieldName);
        } else {
            fieldName = "ItemType";
            edit = items.add<DBMaskEdit>(
                fieldName, [](DBMaskEdit* masked) { masked->setEditMask(QStringLiteral("99-99;_")); });
        }
        QLineEdit* other = items.showWithOther();
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        Messages messages;
        const Field& field = items.field(fieldName);
        const QString before = field.displayText();
        // Either a post or a move to the next record must write the pending text first, so both
        // steps fail or succeed the same way.
        auto posts = [&] {
            if (step == QLatin1String("post"))
                items.dataSet.post();
            else
                items.dataSet.next();
        };

        // In a masked edit, Home puts the cursor at the first mask position. The other controls
        // select all their text so the typing replaces it.
        if (control == QLatin1String("mask"))
            QTest::keyClick(edit, Qt::Key_Home);
        else
            edit->selectAll();
        QTest::keyClicks(edit, typed);
        QVERIFY(edit->dataLink().modified());
        QCOMPARE(items.dataSet.state(), DataSetState::Edit);
        QVERIFY_THROWS_EXCEPTION(DataSetError, posts());
        QCOMPARE(items.dataSet.state(), DataSetState::Edit);
        // recNo() of 1 shows the failed move left the dataset on the first record.
        QCOMPARE(items.dataSet.recNo(), 1);
        QCOMPARE(field.displayText(), before);
        QTRY_VERIFY(edit->hasFocus());
        QVERIFY(messages.shown.isEmpty());

        // Text the control holds but has not written (no edit signal): the post writes it.
        edit->setText(mended);
        QVERIFY(edit->dataLink().modified());
        QCOMPARE(field.displayText(), before);
        posts();
        QCOMPARE(items.dataSet.state(), DataSetState::Browse);
        // After a successful next the current record is row two, so the stored text is read from
        // row index 0 directly.
        QCOMPARE(items.dataSet.displayTextAt(0, field.index()), stored);
        QVERIFY(!edit->dataLink().modified());
        QVERIFY(messages.shown.isEmpty());
    }

    // pickDate writes the date as if it were chosen in the calendar: the dataset enters edit, and
    // the text shows the date as year-month-day with two-digit parts.
    void calendarPickWritesDate() {
        Items items;
        auto* date = items.add<DBDateEdit>("DjDate");
        date->pickDate(QDate(2009, 3, 7));
        QCOMPARE(items.dataSet.state(), DataSetState::Edit);
        QCOMPARE(items.field("DjDate").asDateTime().date(), QDate(2009, 3, 7));
        QCOMPARE(date->text(), QStringLiteral("2009-03-07"));
    }

    // "12" is a number and is written at once. Adding "x" makes the text no number, so the field
    // returns to 1, its value from before the typing. commitControls then throws and leaves the
    // field at 1. Backspace restores "12", which is written again and clears the pending state, so
    // the commit and the post succeed.
    void halfTypedNumberBlocksPost() {
        Items items;
        auto* qty = items.add<DBEdit>("Qty");
        qty->selectAll();
        QTest::keyClicks(qty, "12");
        QCOMPARE(items.field("Qty").asInteger(), 12);
        // While the text is no number the field keeps its value from before the typing.
        QTest::keyClicks(qty, "x");
        QVERIFY(qty->dataLink().modified());
        QCOMPARE(items.field("Qty").asInteger(), 1);
        QVERIFY_THROWS_EXCEPTION(DataSetError, commitControls(items.dataSet));
        QCOMPARE(items.field("Qty").asInteger(), 1);
        QTest::keyClick(qty, Qt::Key_Backspace);
        QVERIFY(!qty->dataLink().modified());
        commitControls(items.dataSet);
        items.dataSet.post();
        QCOMPARE(items.field("Qty").asInteger(), 12);
    }

    // A partly filled mask is not written, so the field stays null and a commit throws. Filling it
    // writes "12-34" with its separator.
    void maskedTextMustFillTheMask() {
        Items items;
        auto* masked = items.add<DBMaskEdit>(
            "ItemType", [](DBMaskEdit* edit) { edit->setEditMask(QStringLiteral("99-99;_")); });
        QTest::keyClick(masked, Qt::Key_Home);
        QTest::keyClicks(masked, "12");
        QVERIFY(masked->dataLink().modified());
        QVERIFY(items.field("ItemType").isNull());
        QVERIFY_THROWS_EXCEPTION(DataSetError, commitControls(items.dataSet));
        QTest::keyClicks(masked, "34");
        QCOMPARE(items.field("ItemType").asString(), QStringLiteral("12-34"));

        // A mask emptied again writes an empty value, not its separators.
        masked->selectAll();
        QTest::keyClick(masked, Qt::Key_Backspace);
        QVERIFY(!masked->dataLink().modified());
        QCOMPARE(items.field("ItemType").asString(), QString());
    }

    // cancel drops the edit, and the move to row two shows Qty "2" and clears the pending text, so
    // the commit afterwards has nothing to write and does not throw.
    void moveDropsPendingText() {
        Items items;
        auto* qty = items.add<DBEdit>("Qty");
        QTest::keyClicks(qty, "x");
        QVERIFY(qty->dataLink().modified());
        items.dataSet.cancel();
        items.dataSet.next();
        QVERIFY(!qty->dataLink().modified());
        QCOMPARE(qty->text(), QStringLiteral("2"));
        commitControls(items.dataSet); // nothing pending any more
    }

    // The Boolean ZT field is written as true. The text field Flag is written with the two strings
    // set for checked and unchecked. On row two, ZT is true so its box is checked, while Flag is
    // null and matches neither string, so its box stays unchecked.
    void checkBoxWritesYesNoAndText() {
        Items items;
        auto* zt = items.add<DBCheckBox>("ZT");
        auto* flag = items.add<DBCheckBox>("Flag");
        flag->setValueChecked(QStringLiteral("是"));
        flag->setValueUnchecked(QStringLiteral("否"));
        QVERIFY(!zt->isChecked());
        zt->click();
        QCOMPARE(items.dataSet.state(), DataSetState::Edit);
        QCOMPARE(items.field("ZT").value(), QVariant(true));
        flag->click();
        QCOMPARE(items.field("Flag").asString(), QStringLiteral("是"));
        flag->click();
        QCOMPARE(items.field("Flag").asString(), QStringLiteral("否"));
        items.dataSet.post();
        items.dataSet.next();
        QVERIFY(zt->isChecked());
        QVERIFY(!flag->isChecked());
    }

    // The free box takes any text. The drop-down list style accepts only its items, which are
    // added in setup before binding so "A001" is found at once.
    void comboBoxFreeTextAndList() {
        Items items;
        auto* free = items.add<DBComboBox>("ItemType");
        auto* list = items.add<DBComboBox>("ItemNO", [](DBComboBox* box) {
            box->setComboStyle(DBComboBox::Style::DropDownList);
            box->addItems({QStringLiteral("A001"), QStringLiteral("B002")});
        });
        QCOMPARE(list->currentText(), QStringLiteral("A001"));

        // The list is filled when it first drops down.
        QSignalSpy dropping(free, &DBComboBox::aboutToDropDown);
        // The handler fills the list only while it is empty, so a later drop-down adds no
        // duplicates.
        connect(free, &DBComboBox::aboutToDropDown, free, [free] {
            if (free->count() == 0)
                free->addItems({QStringLiteral("文书档案"), QStringLiteral("会计档案")});
        });
        free->showPopup();
        QCOMPARE(dropping.count(), 1);
        QCOMPARE(free->count(), 2);
        free->hidePopup();

        // chooseItem writes the item's text to the field, just as a user's choice would.
        free->chooseItem(1);
        QCOMPARE(items.field("ItemType").asString(), QStringLiteral("会计档案"));
        free->lineEdit()->selectAll();
        commitText(free->lineEdit(), QStringLiteral("照片档案"));
        QCOMPARE(items.field("ItemType").asString(), QStringLiteral("照片档案"));
        QCOMPARE(free->count(), 2); // typed text never becomes an item

        list->chooseItem(1);
        QCOMPARE(items.field("ItemNO").asString(), QStringLiteral("B002"));
        items.dataSet.post();
        // Row two's ItemNO, "A002", is not among the list's items, so the list shows no selection
        // (index -1).
        items.dataSet.next(); // A002 is not in the list: nothing selected
        QCOMPARE(list->currentIndex(), -1);
        items.dataSet.first();
        QCOMPARE(list->currentText(), QStringLiteral("B002"));
        QCOMPARE(free->currentText(), QStringLiteral("照片档案"));
    }

    // The lookup writes the chosen row's ID from the departments dataset into bmid and shows that
    // row's MC. Its item count follows the list dataset.
    void lookupWritesKey() {
        Items items;
        ClientDataSet departments(QStringLiteral("Bm"));
        departments.addFieldDef(def(QStringLiteral("ID"), FieldType::Integer));
        FieldDef name = def(QStringLiteral("MC"), FieldType::Text, 50);
        name.displayLabel = QStringLiteral("名称");
        departments.addFieldDef(name);
        departments.createDataSet();
        // Each pair gives an ID and a UTF-8 name, which is converted with fromUtf8 before it is
        // stored.
        for (const auto& [id, mc] : {std::pair{1, "办公室"}, std::pair{2, "财务部"}}) {
            departments.append();
            departments.fieldByName(QStringLiteral("ID")).setValue(id);
            departments.fieldByName(QStringLiteral("MC")).setValue(QString::fromUtf8(mc));
            departments.post();
        }
        DataSource listSource;
        listSource.setDataSet(&departments);

        auto* lookup = items.add<DBLookupComboBox>("bmid");
        lookup->setListSource(&listSource);
        lookup->setKeyField(QStringLiteral("ID"));
        lookup->setListField(QStringLiteral("MC"));
        QCOMPARE(lookup->count(), 2);
        // Row one has bmid 2, so the second department is shown.
        QCOMPARE(lookup->currentText(), QStringLiteral("财务部")); // bmid 2
        items.dataSet.next();
        QCOMPARE(lookup->currentIndex(), -1); // bmid null

        QSignalSpy keys(lookup, &DBLookupComboBox::keyValueChanged);
        // Choosing an item puts the dataset into edit, writes the key and emits keyValueChanged
        // once.
        lookup->chooseItem(0);
        QCOMPARE(items.dataSet.state(), DataSetState::Edit);
        QCOMPARE(items.field("bmid").asInteger(), 1);
        QCOMPARE(keys.count(), 1);
        QCOMPARE(lookup->currentText(), QStringLiteral("办公室"));

        // A department added to the list dataset is offered at once.
        departments.append();
        departments.fieldByName(QStringLiteral("ID")).setValue(3);
        departments.fieldByName(QStringLiteral("MC")).setValue(QStringLiteral("档案室"));
        departments.post();
        QCOMPARE(lookup->count(), 3);
        QCOMPARE(lookup->currentText(), QStringLiteral("办公室"));

        // Two list fields drop down as a table with the fields' labels as titles.
        lookup->setListField(QStringLiteral("ID;MC"));
        auto* table = qobject_cast<QTableView*>(lookup->view());
        QVERIFY(table);
        QCOMPARE(table->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("名称"));
        QCOMPARE(lookup->currentText(), QStringLiteral("1"));
    }

    // The committed text is written to the memo field BZ. Row two has no BZ, so the memo shows
    // empty text there, and coming back to row one shows the posted text.
    void memoWrites() {
        Items items;
        auto* memo = items.add<DBMemo>("BZ");
        commitText(memo, QStringLiteral("第一行"));
        QCOMPARE(items.field("BZ").asString(), QStringLiteral("第一行"));
        items.dataSet.post();
        items.dataSet.next();
        QCOMPARE(memo->toPlainText(), QString());
        items.dataSet.first();
        QCOMPARE(memo->toPlainText(), QStringLiteral("第一行"));
    }
};

QTEST_MAIN(TestDBControls)
#include "tst_dbcontrols.moc"
