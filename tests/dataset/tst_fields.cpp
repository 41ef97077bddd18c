// Fields of a dataset filled locally: values refused by type (nothing stored, the record stays in
// edit), values converted on write, display and edit texts with display formats and getText
// handlers, typed text parsed back.

#include "dataset/ClientDataSet.h"

#include <QTest>

using namespace nv;

namespace {

// Builds a field definition; size 0 and an empty label are the defaults. A label, where given,
// appears in messages in place of the field name, as the "text too long" case shows for Name.
FieldDef def(const QString& name, FieldType type, int size = 0, const QString& label = QString()) {
    FieldDef field;
    field.name = name;
    field.type = type;
    field.size = size;
    field.displayLabel = label;
    return field;
}

/// A dataset with one field of every type, open and empty.
std::unique_ptr<ClientDataSet> makeDataSet() {
    auto dataSet = std::make_unique<ClientDataSet>(QStringLiteral("cdsTypes"));
    dataSet->addFieldDef(def("ID", FieldType::Integer));
    dataSet->addFieldDef(def("Qty", FieldType::SmallInt));
    dataSet->addFieldDef(def("Name", FieldType::Text, 10, QStringLiteral("名称")));
    dataSet->addFieldDef(def("Price", FieldType::Float));
    dataSet->addFieldDef(def("Amount", FieldType::Decimal));
    dataSet->addFieldDef(def("Born", FieldType::Date));
    dataSet->addFieldDef(def("Stamp", FieldType::DateTime));
    dataSet->addFieldDef(def("Flag", FieldType::Boolean));
    dataSet->addFieldDef(def("Photo", FieldType::Blob));
    dataSet->addFieldDef(def("Note", FieldType::Memo));
    // Read-only, so readOnlyField can check that writes to it are refused even in insert state.
    FieldDef fixed = def("Code", FieldType::Text, 20);
    fixed.readOnly = true;
    dataSet->addFieldDef(fixed);
    // Opens the dataset locally from its definitions, with no rows and no server.
    dataSet->createDataSet();
    return dataSet;
}

} // namespace

class TestFields : public QObject {
    Q_OBJECT

private slots:
    // Each row first writes a good value, so a refused write can be checked against a non-null
    // value. For example, 40000 is beyond the SmallInt range, "12345678901" is 11 characters for a
    // size of 10, and February 30 does not exist. The message column only needs to match the start
    // of the error text.
    void refusedValues_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("good");
        QTest::addColumn<QVariant>("bad");
        QTest::addColumn<QString>("message");
        QTest::newRow("text in integer") << "Qty" << QVariant(5) << QVariant("abc")
                                         << "'abc' is not a valid integer value for field 'Qty'";
        QTest::newRow("fraction in integer") << "ID" << QVariant(5) << QVariant("12.5")
                                             << "'12.5' is not a valid integer value for field 'ID'";
        QTest::newRow("small integer range")
            << "Qty" << QVariant(5) << QVariant(40000) << "40000 is not a valid value for field 'Qty'";
        QTest::newRow("text too long") << "Name" << QVariant("ok") << QVariant("12345678901")
                                       << "The text for field '名称' is longer than 10 characters";
        QTest::newRow("impossible date") << "Born" << QVariant(QDate(2024, 1, 1)) << QVariant("2023-02-30")
                                         << "'2023-02-30' is not a valid date for field 'Born'";
        QTest::newRow("impossible time")
            << "Stamp" << QVariant(QDateTime(QDate(2024, 1, 1), QTime(8, 0))) << QVariant("2024-05-06 24:61")
            << "'2024-05-06 24:61' is not a valid date and time for field 'Stamp'";
        QTest::newRow("not a boolean") << "Flag" << QVariant(true) << QVariant("maybe")
                                       << "'maybe' is not a valid boolean value for field 'Flag'";
        QTest::newRow("not a float") << "Price" << QVariant(1.5) << QVariant("1.2.3")
                                     << "'1.2.3' is not a valid floating point value for field 'Price'";
        QTest::newRow("number in date")
            << "Born" << QVariant(QDate(2024, 1, 1)) << QVariant(3.5) << "Type mismatch for field 'Born'";
        QTest::newRow("date in float")
            << "Price" << QVariant(1.5) << QVariant(QDate(2024, 1, 1)) << "Type mismatch for field 'Price'";
    }

    // A refused value throws but leaves the record in insert state with its old value. Post then
    // stores that earlier good value, not the refused one.
    void refusedValues() {
        QFETCH(QString, field);
        QFETCH(QVariant, good);
        QFETCH(QVariant, bad);
        QFETCH(QString, message);
        auto dataSet = makeDataSet();
        dataSet->append();
        Field& target = dataSet->fieldByName(field);
        target.setValue(good);
        const QVariant before = target.value();
        try {
            target.setValue(bad);
            QFAIL("the value was accepted");
        } catch (const DataSetError& error) {
            QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
        }
        QCOMPARE(dataSet->state(), DataSetState::Insert);
        QCOMPARE(target.value(), before);
        dataSet->post();
        QCOMPARE(dataSet->field(target.index()).value(), before);
    }

    // Integer fields store qlonglong, and empty text becomes null. Decimal fields store text with
    // two decimals, so 12.3 gives "12.30" and "7" gives "7.00". The ten-character Chinese name
    // fits a size of 10, so size counts characters, not the 30 UTF-8 bytes.
    void convertedValues_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("integer text") << "ID" << QVariant(" 42 ") << QVariant(qlonglong(42));
        QTest::newRow("integral float") << "ID" << QVariant(3.0) << QVariant(qlonglong(3));
        QTest::newRow("formatted integer") << "ID" << QVariant("1,234") << QVariant(qlonglong(1234));
        QTest::newRow("empty text is null") << "ID" << QVariant("") << QVariant();
        QTest::newRow("float with separators") << "Price" << QVariant("1,234.5") << QVariant(1234.5);
        QTest::newRow("float written back with yuan") << "Price" << QVariant("￥2.35") << QVariant(2.35);
        QTest::newRow("decimal from number") << "Amount" << QVariant(12.3) << QVariant("12.30");
        QTest::newRow("decimal from text") << "Amount" << QVariant("7") << QVariant("7.00");
        QTest::newRow("date from text") << "Born" << QVariant("2024/3/7") << QVariant(QDate(2024, 3, 7));
        QTest::newRow("date from date-time")
            << "Born" << QVariant(QDateTime(QDate(2024, 3, 7), QTime(10, 0))) << QVariant(QDate(2024, 3, 7));
        QTest::newRow("date-time from date")
            << "Stamp" << QVariant(QDate(2024, 3, 7)) << QVariant(QDateTime(QDate(2024, 3, 7), QTime(0, 0)));
        QTest::newRow("date-time from text") << "Stamp" << QVariant("2024-05-06 13:45")
                                             << QVariant(QDateTime(QDate(2024, 5, 6), QTime(13, 45)));
        QTest::newRow("boolean from 是") << "Flag" << QVariant("是") << QVariant(true);
        QTest::newRow("boolean from zero") << "Flag" << QVariant(0) << QVariant(false);
        QTest::newRow("text from number") << "Name" << QVariant(12) << QVariant("12");
        QTest::newRow("text from date") << "Name" << QVariant(QDate(2024, 3, 7)) << QVariant("2024-03-07");
        QTest::newRow("text of exactly the size")
            << "Name" << QVariant("档案资料档案资料档案") << QVariant("档案资料档案资料档案");
        QTest::newRow("blob from bytes")
            << "Photo" << QVariant(QByteArray("\x89PNG", 4)) << QVariant(QByteArray("\x89PNG", 4));
        QTest::newRow("long memo") << "Note" << QVariant(QString(5000, u'm'))
                                   << QVariant(QString(5000, u'm'));
    }

    // An expected value with no type means the field must end up null. An expected Int is mapped
    // to LongLong, because integer fields store 64-bit values.
    void convertedValues() {
        QFETCH(QString, field);
        QFETCH(QVariant, input);
        QFETCH(QVariant, stored);
        auto dataSet = makeDataSet();
        dataSet->append();
        dataSet->fieldByName(field).setValue(input);
        dataSet->post();
        const QVariant value = dataSet->fieldByName(field).value();
        if (!stored.isValid()) {
            QVERIFY(dataSet->fieldByName(field).isNull());
            return;
        }
        QCOMPARE(value.typeId(),
                 stored.typeId() == QMetaType::Int ? int(QMetaType::LongLong) : stored.typeId());
        QCOMPARE(value, stored);
    }

    // The display format changes only the display text. For numbers, the edit text drops the
    // grouping but keeps the decimals and any currency sign, so 1234.5 with "#,0.00" shows
    // "1,234.50" and edits as "1234.50". Dates edit in ISO form, and a midnight date-time shows
    // only the date. A blob is displayed as "(BLOB)" with an empty edit text, and null is empty
    // under any format.
    void displayText_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("edit");
        QTest::newRow("money") << "Price" << QVariant(1234.5) << "#,0.00"
                               << "1,234.50"
                               << "1234.50";
        QTest::newRow("money rounded") << "Price" << QVariant(2.346) << "0.00"
                                       << "2.35"
                                       << "2.35";
        QTest::newRow("yuan") << "Price" << QVariant(1234.5) << "￥,0.00"
                              << "￥1,234.50"
                              << "￥1234.50";
        QTest::newRow("float unformatted") << "Price" << QVariant(1234.5) << ""
                                           << "1234.5"
                                           << "1234.5";
        QTest::newRow("integer unformatted") << "ID" << QVariant(7) << ""
                                             << "7"
                                             << "7";
        QTest::newRow("integer formatted") << "ID" << QVariant(1234567) << "#,0"
                                           << "1,234,567"
                                           << "1234567";
        QTest::newRow("decimal formatted") << "Amount" << QVariant("1234.5") << "#,0.00"
                                           << "1,234.50"
                                           << "1234.50";
        QTest::newRow("decimal unformatted") << "Amount" << QVariant("0.17") << ""
                                             << "0.17"
                                             << "0.17";
        QTest::newRow("date") << "Born" << QVariant(QDate(2024, 3, 7)) << ""
                              << "2024-03-07"
                              << "2024-03-07";
        QTest::newRow("date classic format") << "Born" << QVariant(QDate(2024, 3, 7)) << "yyyy年mm月dd日"
                                             << "2024年03月07日"
                                             << "2024-03-07";
        QTest::newRow("midnight is the date")
            << "Stamp" << QVariant(QDateTime(QDate(2024, 3, 7), QTime(0, 0))) << ""
            << "2024-03-07"
            << "2024-03-07";
        QTest::newRow("date-time") << "Stamp" << QVariant(QDateTime(QDate(2024, 3, 7), QTime(13, 45, 10)))
                                   << ""
                                   << "2024-03-07 13:45:10"
                                   << "2024-03-07 13:45:10";
        QTest::newRow("date-time as date")
            << "Stamp" << QVariant(QDateTime(QDate(2024, 3, 7), QTime(13, 45, 10))) << "yyyy-mm-dd"
            << "2024-03-07"
            << "2024-03-07 13:45:10";
        QTest::newRow("true") << "Flag" << QVariant(true) << ""
                              << "True"
                              << "True";
        QTest::newRow("false") << "Flag" << QVariant(false) << ""
                               << "False"
                               << "False";
        QTest::newRow("null") << "Price" << QVariant() << "#,0.00"
                              << ""
                              << "";
        QTest::newRow("blob") << "Photo" << QVariant(QByteArray("x")) << ""
                              << "(BLOB)"
                              << "";
        QTest::newRow("text") << "Name" << QVariant("档案") << ""
                              << "档案"
                              << "档案";
    }

    // The format is set before the row exists. displayTextAt reads row 0, which is the only row
    // and also the current one.
    void displayText() {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, display);
        QFETCH(QString, edit);
        auto dataSet = makeDataSet();
        Field& target = dataSet->fieldByName(field);
        target.setDisplayFormat(format);
        dataSet->append();
        target.setValue(value);
        dataSet->post();
        QCOMPARE(target.displayText(), display);
        QCOMPARE(target.editText(), edit);
        QCOMPARE(dataSet->displayTextAt(0, target.index()), display);
        // Another value than the current one (an original value) is shown the same way.
        QCOMPARE(target.displayTextOf(target.value()), display);
    }

    // An edit format overrides the display format for the edit text only: "0.0" rounds 1234.56 to
    // "1234.6", while the display keeps "￥1,234.56".
    void editFormatWins() {
        auto dataSet = makeDataSet();
        Field& price = dataSet->fieldByName("Price");
        price.setDisplayFormat(QStringLiteral("￥,0.00"));
        price.setEditFormat(QStringLiteral("0.0"));
        dataSet->append();
        price.setValue(1234.56);
        QCOMPARE(price.displayText(), QStringLiteral("￥1,234.56"));
        QCOMPARE(price.editText(), QStringLiteral("1234.6"));
    }

    // The handler's flag tells display from edit, giving the calls true, true, false. During
    // displayTextAt(0, …), the field reads row 0's value, true, even though the current row is the
    // second, false.
    void getTextHandler() {
        auto dataSet = makeDataSet();
        Field& flag = dataSet->fieldByName("Flag");
        QList<bool> asked;
        flag.onGetText = [&](const Field& field, bool display) {
            asked.append(display);
            return field.isNull() ? QString()
                                  : (field.asBoolean() ? QStringLiteral("是") : QStringLiteral("否"));
        };
        dataSet->append();
        flag.setValue(true);
        dataSet->post();
        dataSet->append();
        flag.setValue(false);
        dataSet->post();
        QCOMPARE(dataSet->displayTextAt(0, flag.index()), QStringLiteral("是"));
        QCOMPARE(flag.displayText(), QStringLiteral("否")); // the current row is the second
        QCOMPARE(flag.editText(), QStringLiteral("否"));
        QCOMPARE(asked, (QList<bool>{true, true, false}));
    }

    // A handler declared with the field comes with it, outlives cleared events, and is the field's
    // own from then on.
    void declaredGetTextHandler() {
        // Events are cleared after the definitions are added, and the declared handler still
        // applies. displayTextOf formats a given value without asking the handler. After close and
        // createDataSet, the same Field reference stays usable and keeps the handler. Clearing it
        // on the field leaves the definition's copy in place.
        ClientDataSet dataSet(QStringLiteral("AppMenu"));
        FieldDef caption = def("mCaption", FieldType::Text, 50);
        caption.onGetText = [](const Field& field, bool display) {
            return (display ? QStringLiteral("> ") : QStringLiteral("edit ")) + field.asString();
        };
        dataSet.addFieldDef(caption);
        dataSet.addFieldDef(def("mLevel", FieldType::Integer));
        dataSet.events() = DataSetEvents{};
        dataSet.createDataSet();
        dataSet.append();
        Field& field = dataSet.fieldByName("mCaption");
        field.setValue(QStringLiteral("用户管理"));
        dataSet.post();
        QCOMPARE(field.displayText(), QStringLiteral("> 用户管理"));
        QCOMPARE(field.editText(), QStringLiteral("edit 用户管理"));
        QCOMPARE(dataSet.displayTextAt(0, field.index()), QStringLiteral("> 用户管理"));
        QCOMPARE(field.displayTextOf(QStringLiteral("x")), QStringLiteral("x")); // the handler is not asked
        QVERIFY(!dataSet.fieldByName("mLevel").onGetText);

        dataSet.close();
        dataSet.createDataSet();
        dataSet.append();
        field.setValue(QStringLiteral("系统"));
        QCOMPARE(field.displayText(), QStringLiteral("> 系统"));
        field.onGetText = nullptr; // replaced on the field alone; the definition keeps its own
        QCOMPARE(field.displayText(), QStringLiteral("系统"));
        QVERIFY(bool(dataSet.fieldDefs().front().onGetText));
    }

    // Text typed into a field is parsed like a value written to it. Grouping and the currency sign
    // are accepted, and empty number text becomes null. Text fields keep surrounding blanks,
    // unlike " 42 " written to an integer field.
    void setText_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("integer with separators") << "ID"
                                                 << "1,234" << QVariant(qlonglong(1234));
        QTest::newRow("empty number is null") << "Price"
                                              << "" << QVariant();
        QTest::newRow("money as shown") << "Price"
                                        << "￥1,234.50" << QVariant(1234.5);
        QTest::newRow("short date") << "Born"
                                    << "2024-3-7" << QVariant(QDate(2024, 3, 7));
        QTest::newRow("date-time") << "Stamp"
                                   << "2024-03-07 08:30:00"
                                   << QVariant(QDateTime(QDate(2024, 3, 7), QTime(8, 30)));
        QTest::newRow("boolean") << "Flag"
                                 << "False" << QVariant(false);
        QTest::newRow("text kept with blanks") << "Name"
                                               << " a b " << QVariant(" a b ");
    }

    // The value is read back in insert state, without posting.
    void setText() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QVariant, stored);
        auto dataSet = makeDataSet();
        dataSet->append();
        dataSet->fieldByName(field).setText(text);
        QCOMPARE(dataSet->fieldByName(field).value(), stored);
    }

    // A refused setText throws and leaves both fields null.
    void setTextRefused() {
        auto dataSet = makeDataSet();
        dataSet->append();
        QVERIFY_THROWS_EXCEPTION(DataSetError, dataSet->fieldByName("Born").setText("2024-02-30"));
        QVERIFY_THROWS_EXCEPTION(DataSetError, dataSet->fieldByName("ID").setText("x1"));
        QVERIFY(dataSet->fieldByName("Born").isNull());
        QVERIFY(dataSet->fieldByName("ID").isNull());
    }

    // After post, the dataset is in browse state, so a write throws and the earlier value 1 stays.
    void writesNeedEditState() {
        auto dataSet = makeDataSet();
        dataSet->append();
        dataSet->fieldByName("ID").setValue(1);
        dataSet->post();
        try {
            dataSet->fieldByName("ID").setValue(2);
            QFAIL("written in browse state");
        } catch (const DataSetError& error) {
            QCOMPARE(error.message(), QStringLiteral("Dataset not in edit or insert mode"));
        }
        QCOMPARE(dataSet->fieldByName("ID").asInteger(), 1);
    }

    // Read-only wins even in insert state, and the field stays null.
    void readOnlyField() {
        auto dataSet = makeDataSet();
        dataSet->append();
        try {
            dataSet->fieldByName("Code").setValue("X");
            QFAIL("a read-only field was written");
        } catch (const DataSetError& error) {
            QCOMPARE(error.message(), QStringLiteral("Field 'Code' cannot be modified"));
        }
        QVERIFY(dataSet->fieldByName("Code").isNull());
    }

    // Accessors convert between types: text "12" reads as integer 12, decimal text "12.30" reads
    // as float 12.3, and a midnight date-time reads as the bare date. Null fields read as false,
    // 0, or an empty string. Text that is not a number makes asInteger throw.
    void accessors() {
        auto dataSet = makeDataSet();
        dataSet->append();
        dataSet->fieldByName("Name").setValue("12");
        dataSet->fieldByName("Amount").setValue("12.30");
        dataSet->fieldByName("Born").setValue(QDate(2024, 3, 7));
        dataSet->fieldByName("Stamp").setValue(QDateTime(QDate(2024, 3, 7), QTime(0, 0)));
        dataSet->post();
        QCOMPARE(dataSet->fieldByName("Name").asInteger(), 12);
        QCOMPARE(dataSet->fieldByName("Amount").asFloat(), 12.3);
        QCOMPARE(dataSet->fieldByName("Born").asDateTime(), QDateTime(QDate(2024, 3, 7), QTime(0, 0)));
        QCOMPARE(dataSet->fieldByName("Stamp").asString(), QStringLiteral("2024-03-07"));
        QCOMPARE(dataSet->fieldByName("Flag").asBoolean(), false);
        QCOMPARE(dataSet->fieldByName("ID").asInteger(), 0);
        QCOMPARE(dataSet->fieldByName("ID").asString(), QString());
        dataSet->edit();
        dataSet->fieldByName("Name").setValue("x");
        QVERIFY_THROWS_EXCEPTION(DataSetError, dataSet->fieldByName("Name").asInteger());
    }

    // Field names match case-insensitively. findField returns nullptr for an unknown name, while
    // fieldByName throws.
    void fieldLookup() {
        auto dataSet = makeDataSet();
        QCOMPARE(dataSet->findField("price"), &dataSet->fieldByName("PRICE"));
        QCOMPARE(dataSet->findField("nope"), nullptr);
        try {
            dataSet->fieldByName("nope");
            QFAIL("an unknown field was found");
        } catch (const DataSetError& error) {
            QCOMPARE(error.message(), QStringLiteral("Field 'nope' not found"));
        }
    }
};

// Builds main without creating an application object.
QTEST_APPLESS_MAIN(TestFields)
#include "tst_fields.moc"
