// The filter's operators, condition lines, record test and store, and the find's match rule and walk,
// without a window: on values and on small local datasets.

#include "client/exchange/find/FilterCore.h"
#include "client/exchange/find/FindCore.h"
#include "dataset/ClientDataSet.h"

#include <QTest>

using namespace nv;

// Registering FieldType lets it serve as a QTest data column.
Q_DECLARE_METATYPE(nv::FieldType)

namespace {

// Builds a field definition. size defaults to 0, and only the text fields pass one.
FieldDef def(const char* name, FieldType type, int size = 0) {
    FieldDef d;
    d.name = QString::fromLatin1(name);
    d.type = type;
    d.size = size;
    return d;
}

/// BH as an integer, BHT as the same number in text, FLAG a yes/no, MC a name, RQ a date.
struct Numbers {
    // The dataset's name "Numbers" is what conditionStoreKey joins to its prefix, giving
    // "Data.Numbers".
    ClientDataSet dataSet{QStringLiteral("Numbers")};
    // Seven records, BH 50 to 1000 in ascending order. FLAG is true for even BH, so only 101 and
    // 199 are false. MC is XABCY for 150 and 名称N otherwise. RQ is 2026-01-01 plus BH days, so 199
    // gives 2026-07-19. first() leaves the cursor on record 1.
    Numbers() {
        dataSet.addFieldDef(def("BH", FieldType::Integer));
        dataSet.addFieldDef(def("BHT", FieldType::Text, 10));
        dataSet.addFieldDef(def("FLAG", FieldType::Boolean));
        dataSet.addFieldDef(def("MC", FieldType::Text, 20));
        dataSet.addFieldDef(def("RQ", FieldType::Date));
        dataSet.createDataSet();
        const QList<int> numbers{50, 100, 101, 150, 199, 200, 1000};
        for (const int n : numbers) {
            dataSet.append();
            dataSet.field(0).setValue(n);
            dataSet.field(1).setValue(QString::number(n));
            dataSet.field(2).setValue(n % 2 == 0);
            dataSet.field(3).setValue(n == 150 ? QStringLiteral("XABCY") : QStringLiteral("名称%1").arg(n));
            dataSet.field(4).setValue(QDate(2026, 1, 1).addDays(n));
            dataSet.post();
        }
        dataSet.mergeChangeLog();
        dataSet.first();
    }
    /// BH of the records that pass `lines`.
    QList<int> passing(const QStringList& lines) {
        QList<int> result;
        for (dataSet.first(); !dataSet.eof(); dataSet.next()) {
            if (recordPassesConditions(dataSet, lines))
                result.append(int(dataSet.field(0).asInteger()));
        }
        return result;
    }
};

} // namespace

class TestFilterCore : public QObject {
    Q_OBJECT

private slots:
    void operatorsOffered_data();
    void operatorsOffered();
    void operatorHolds_data();
    void operatorHolds();
    void unreadableValueThrows_data();
    void unreadableValueThrows();
    void conditionLineText_data();
    void conditionLineText();
    void recordTest_data();
    void recordTest();
    void storeKeepsPerDataSet();
    void suggestions();
    void findMatchRule_data();
    void findMatchRule();
    void findWalk();
};

// Numeric and date types are offered codes 0 to 5, the comparisons. Boolean is offered only 0 and
// 1, while text, memo and blob get all twelve codes, 0 to 11. Every offered code must have a
// non-empty caption.
void TestFilterCore::operatorsOffered_data() {
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QList<int>>("codes");
    const QList<int> compare{0, 1, 2, 3, 4, 5};
    const QList<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    QTest::newRow("integer") << FieldType::Integer << compare;
    QTest::newRow("small integer") << FieldType::SmallInt << compare;
    QTest::newRow("auto number") << FieldType::AutoNumber << compare;
    QTest::newRow("float") << FieldType::Float << compare;
    QTest::newRow("decimal") << FieldType::Decimal << compare;
    QTest::newRow("date") << FieldType::Date << compare;
    QTest::newRow("date-time") << FieldType::DateTime << compare;
    QTest::newRow("boolean") << FieldType::Boolean << QList<int>{0, 1};
    QTest::newRow("text") << FieldType::Text << all;
    QTest::newRow("memo") << FieldType::Memo << all;
    QTest::newRow("blob") << FieldType::Blob << all;
}

void TestFilterCore::operatorsOffered() {
    QFETCH(FieldType, type);
    QFETCH(QList<int>, codes);
    QCOMPARE(nv::operatorsOffered(type), codes);
    for (const int code : codes)
        QVERIFY(!filterOperatorCaption(code).isEmpty());
}

// As the row names show, codes 0 to 5 are 等于, 不等于, 大于, 大于或等于, 小于 and 小于或等于. Codes 6 to 11 are 始于,
// 并非起始于, 止于, 并非结束于, 包含 and 不包含, and code 12 is no operator, so it holds for nothing.
void TestFilterCore::operatorHolds_data() {
    QTest::addColumn<int>("op");
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("operand");
    QTest::addColumn<bool>("holds");

    const QVariant i150 = qint64(150);
    QTest::newRow("int 等于") << 0 << FieldType::Integer << i150 << "150"
                              << "150" << true;
    QTest::newRow("int 不等于") << 1 << FieldType::Integer << i150 << "150"
                                << "150" << false;
    // Integers compare as numbers, so 150 is not greater than 1000. The operand " 150 " is read
    // after trimming, and a null integer reads as 0.
    QTest::newRow("int 大于 numerically") << 2 << FieldType::Integer << i150 << "150"
                                          << "1000" << false;
    QTest::newRow("int 大于或等于") << 3 << FieldType::Integer << i150 << "150"
                                    << " 150 " << true;
    QTest::newRow("int 小于") << 4 << FieldType::Integer << i150 << "150"
                              << "151" << true;
    QTest::newRow("int 小于或等于") << 5 << FieldType::Integer << i150 << "150"
                                    << "149" << false;
    QTest::newRow("null int reads 0") << 0 << FieldType::Integer << QVariant() << ""
                                      << "0" << true;
    // Text compares as text: "150" sorts after "1000" because '5' follows '0'. For 等于 the field's
    // trailing space is trimmed, but case still counts.
    QTest::newRow("text 大于 textually") << 2 << FieldType::Text << QVariant("150") << "150"
                                         << "1000" << true;
    QTest::newRow("text 等于 trims the field") << 0 << FieldType::Text << QVariant("A01 ") << "A01 "
                                               << "A01" << true;
    QTest::newRow("text 等于 case counts") << 0 << FieldType::Text << QVariant("abc") << "abc"
                                           << "ABC" << false;
    QTest::newRow("text 始于") << 6 << FieldType::Text << QVariant("A01-2") << "A01-2"
                               << "A01" << true;
    QTest::newRow("text 始于 case counts") << 6 << FieldType::Text << QVariant("a01") << "a01"
                                           << "A01" << false;
    QTest::newRow("text 并非起始于") << 7 << FieldType::Text << QVariant("A01") << "A01"
                                     << "B" << true;
    QTest::newRow("text 止于") << 8 << FieldType::Text << QVariant("合同档案") << "合同档案"
                               << "档案" << true;
    QTest::newRow("text 并非结束于") << 9 << FieldType::Text << QVariant("合同档案") << "合同档案"
                                     << "档案" << false;
    QTest::newRow("text 包含") << 10 << FieldType::Text << QVariant("采购合同") << "采购合同"
                               << "购合" << true;
    QTest::newRow("text 不包含") << 11 << FieldType::Text << QVariant("采购合同") << "采购合同"
                                 << "销售" << true;
    // The memo match uses the value, since the display text here is empty.
    QTest::newRow("memo 包含") << 10 << FieldType::Memo << QVariant("第一行\n第二行") << ""
                               << "第二" << true;
    // Float compares its text, so 9.5 is greater than 10, with "9" sorting after "1".
    QTest::newRow("float compares its text") << 2 << FieldType::Float << QVariant(9.5) << "9.5"
                                             << "10" << true;
    // For boolean, only the operand text "False" means false, and any other text, such as 是, means
    // true.
    QTest::newRow("bool 等于 False on false") << 0 << FieldType::Boolean << QVariant(false) << "False"
                                              << "False" << true;
    QTest::newRow("bool 等于 False on true") << 0 << FieldType::Boolean << QVariant(true) << "True"
                                             << "False" << false;
    QTest::newRow("bool other text counts as true") << 0 << FieldType::Boolean << QVariant(true) << "True"
                                                    << "是" << true;
    QTest::newRow("bool 不等于") << 1 << FieldType::Boolean << QVariant(true) << "True"
                                 << "True" << false;
    // A Date field drops the value's time before comparing, and the operand may also be written
    // 2026/3/1. DateTime keeps the time, so 09:00 is before 10:00 on the same day.
    QTest::newRow("date ignores time")
        << 0 << FieldType::Date << QVariant(QDateTime(QDate(2026, 3, 1), QTime(9, 0))) << "2026-03-01"
        << "2026-03-01" << true;
    QTest::newRow("date 大于") << 2 << FieldType::Date << QVariant(QDate(2026, 3, 2)) << "2026-03-02"
                               << "2026/3/1" << true;
    QTest::newRow("date-time 小于") << 4 << FieldType::DateTime
                                    << QVariant(QDateTime(QDate(2026, 3, 1), QTime(9, 0))) << ""
                                    << "2026-03-01 10:00" << true;
    QTest::newRow("unknown operator") << 12 << FieldType::Text << QVariant("a") << "a"
                                      << "a" << false;
}

void TestFilterCore::operatorHolds() {
    QFETCH(int, op);
    QFETCH(FieldType, type);
    QFETCH(QVariant, value);
    QFETCH(QString, display);
    QFETCH(QString, operand);
    QFETCH(bool, holds);
    QCOMPARE(filterOperatorHolds(op, type, value, display, operand), holds);
}

// Operands that cannot be read for the type: a Chinese numeral for an integer, 30 February, and
// plain text for a date-time.
void TestFilterCore::unreadableValueThrows_data() {
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QString>("operand");
    QTest::newRow("integer") << FieldType::Integer << "十";
    QTest::newRow("date") << FieldType::Date << "2026-02-30";
    QTest::newRow("date-time") << FieldType::DateTime << "soon";
}

// compareFilterValue throws FilterValueError for these operands rather than returning a comparison
// result.
void TestFilterCore::unreadableValueThrows() {
    QFETCH(FieldType, type);
    QFETCH(QString, operand);
    QVERIFY_THROWS_EXCEPTION(FilterValueError, compareFilterValue(type, QVariant(), QString(), operand));
}

// A line is link;field;op;value; and the value runs up to the final semicolon, so "0;MC;10;a;b;"
// gives the value "a;b". A missing value field, an operator that is not a number, or an empty
// field name makes parse return nothing. Valid lines must give back their exact text through
// toText.
void TestFilterCore::conditionLineText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("link");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("value");
    QTest::newRow("and") << "0;BH;10;A01;" << true << 0 << "BH" << 10 << "A01";
    QTest::newRow("or, empty value") << "1;MC;0;;" << true << 1 << "MC" << 0 << "";
    QTest::newRow("value with semicolon") << "0;MC;10;a;b;" << true << 0 << "MC" << 10 << "a;b";
    QTest::newRow("missing value field") << "0;BH;10;" << false << 0 << "" << 0 << "";
    QTest::newRow("operator no number") << "0;BH;x;1;" << false << 0 << "" << 0 << "";
    QTest::newRow("empty field") << "0;;1;1;" << false << 0 << "" << 0 << "";
}

void TestFilterCore::conditionLineText() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const std::optional<ConditionLine> line = ConditionLine::parse(text);
    QCOMPARE(line.has_value(), valid);
    // Invalid rows carry placeholder columns, which are never fetched.
    if (!valid)
        return;
    QFETCH(int, link);
    QFETCH(QString, field);
    QFETCH(int, op);
    QFETCH(QString, value);
    QCOMPARE(int(line->link), link);
    QCOMPARE(line->fieldName, field);
    QCOMPARE(line->op, op);
    QCOMPARE(line->value, value);
    QCOMPARE(line->toText(), text);
}

// Lines are read in order, each joined to the result so far by its link, 0 for 并且 and 1 for 或者.
// With strict 大于 and 小于, the integer range 100 to 200 passes 101, 150 and 199. 2026-07-19 is
// record 199's date, so 大于或等于 passes 199, 200 and 1000.
void TestFilterCore::recordTest_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<int>>("passing");
    const QList<int> all{50, 100, 101, 150, 199, 200, 1000};
    QTest::newRow("no lines: every record") << QStringList() << all;
    QTest::newRow("integer between 100 and 200")
        << QStringList{"0;BH;2;100;", "0;BH;4;200;"} << QList<int>{101, 150, 199};
    // On a text field the comparison is textual: "1000" lies between "100" and "200".
    QTest::newRow("text between 100 and 200")
        << QStringList{"0;BHT;2;100;", "0;BHT;4;200;"} << QList<int>{101, 150, 199, 1000};
    QTest::newRow("boolean 等于 False") << QStringList{"0;FLAG;0;False;"} << QList<int>{101, 199};
    QTest::newRow("or after accept stops")
        << QStringList{"0;BH;0;50;", "1;BH;0;1000;"} << QList<int>{50, 1000};
    // 1000 would pass "(BH=50 and BHT=50) or BH=1000"; the test stops at the rejecting "并且" first.
    QTest::newRow("and after reject stops before a later or")
        << QStringList{"0;BH;0;50;", "0;BHT;0;50;", "1;BH;0;1000;"} << QList<int>{50};
    QTest::newRow("link of the first line ignored") << QStringList{"1;BH;0;100;"} << QList<int>{100};
    // 50 (flag true) would fail "(BH=50 or BH=100) and FLAG=False"; the accepting "或者" ends the test.
    QTest::newRow("or after accept ends before a later and")
        << QStringList{"0;BH;0;50;", "1;BH;0;100;", "0;FLAG;0;False;"} << QList<int>{50};
    // A field name the dataset lacks rejects every record, rather than being skipped.
    QTest::newRow("unknown field fails") << QStringList{"0;NOPE;0;1;"} << QList<int>();
    QTest::newRow("date 大于或等于") << QStringList{"0;RQ;3;2026-07-19;"} << QList<int>{199, 200, 1000};
}

// The same lines are checked twice: by walking the records with passing(), and as the dataset's
// onFilterRecord. Under the filter, recordCount must equal the number that passed the walk.
void TestFilterCore::recordTest() {
    QFETCH(QStringList, lines);
    QFETCH(QList<int>, passing);
    Numbers numbers;
    QCOMPARE(numbers.passing(lines), passing);

    // The same lines as the dataset's record filter.
    numbers.dataSet.events().onFilterRecord = [&lines](ClientDataSet& d) {
        return recordPassesConditions(d, lines);
    };
    numbers.dataSet.setFiltered(true);
    QCOMPARE(numbers.dataSet.recordCount(), passing.size());
}

// The store is a single shared instance, so it is cleared first to keep entries from other tests
// out.
void TestFilterCore::storeKeepsPerDataSet() {
    ConditionStore& store = ConditionStore::instance();
    store.clear();
    Numbers numbers;
    const QString key = conditionStoreKey(QStringLiteral("Data"), numbers.dataSet);
    QCOMPARE(key, QStringLiteral("Data.Numbers"));
    store.store(key, {QStringLiteral("0;BH;0;50;")});
    QCOMPARE(ConditionStore::instance().lines(key), QStringList{"0;BH;0;50;"});
    QVERIFY(store.lines(QStringLiteral("Other.Numbers")).isEmpty());
    // Storing an empty list removes the key instead of keeping an empty entry.
    store.store(key, {});
    QVERIFY(!store.contains(key));
}

// Before collecting, a filter hides BH up to 150 and the cursor is moved one record on. Collecting
// turns filtering off, gathers each distinct text once in record order, and puts the cursor back
// on the same record. FLAG gives "True" first because record 50 is even. A third argument of 0
// yields an empty list.
void TestFilterCore::suggestions() {
    Numbers numbers;
    numbers.dataSet.events().onFilterRecord = [](ClientDataSet& d) { return d.field(0).asInteger() > 150; };
    numbers.dataSet.setFiltered(true);
    numbers.dataSet.next();
    const int standing = int(numbers.dataSet.field(0).asInteger());
    const QStringList flags = collectValueSuggestions(numbers.dataSet, QStringLiteral("FLAG"));
    QCOMPARE(flags, (QStringList{"True", "False"}));
    // Filtering is off afterwards; every record's text once, in record order.
    QVERIFY(!numbers.dataSet.filtered());
    QCOMPARE(collectValueSuggestions(numbers.dataSet, QStringLiteral("BHT")),
             (QStringList{"50", "100", "101", "150", "199", "200", "1000"}));
    QCOMPARE(int(numbers.dataSet.field(0).asInteger()), standing);
    QCOMPARE(collectValueSuggestions(numbers.dataSet, QStringLiteral("BHT"), 0), QStringList());
}

// Without the whole-word option, the search text may appear anywhere in the field. With it, the
// whole field must equal the search text. The case option decides whether letter case counts, both
// ways.
void TestFilterCore::findMatchRule_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("matches");
    QTest::newRow("contains, case off") << "XABCY"
                                        << "abc" << false << false << true;
    QTest::newRow("contains, case on") << "XABCY"
                                       << "abc" << false << true << false;
    QTest::newRow("whole word needs equality") << "XABCY"
                                               << "ABC" << true << false << false;
    QTest::newRow("whole word, case off") << "abc"
                                          << "ABC" << true << false << true;
    QTest::newRow("whole word, case on") << "abc"
                                         << "ABC" << true << true << false;
    QTest::newRow("Chinese substring") << "采购合同"
                                       << "合同" << false << false << true;
}

void TestFilterCore::findMatchRule() {
    QFETCH(QString, field);
    QFETCH(QString, search);
    QFETCH(bool, wholeWord);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, matches);
    QCOMPARE(findTextMatches(field, search, FindOptions{wholeWord, caseSensitive}), matches);
}

// Record numbers are 1-based, and record 4 is BH 150, the only MC containing abc. A last argument
// of false searches from the first record, and true searches from the record after the current
// one, without wrapping round. A failed search leaves the cursor where it was.
void TestFilterCore::findWalk() {
    Numbers numbers;
    ClientDataSet& d = numbers.dataSet;
    const QString mc = QStringLiteral("MC");
    // From the first record: the current record itself is found.
    d.setRecNo(4);
    QVERIFY(findRecord(d, mc, QStringLiteral("abc"), {}, false));
    QCOMPARE(d.recNo(), 4);
    // From the next record: not found again; the dataset stays.
    QVERIFY(!findRecord(d, mc, QStringLiteral("abc"), {}, true));
    QCOMPARE(d.recNo(), 4);
    // From the last record, "next" finds nothing, even what the last record holds.
    d.last();
    QVERIFY(!findRecord(d, mc, QStringLiteral("名称1000"), {}, true));
    QCOMPARE(d.recNo(), 7);
    // From the first record, 名称1 first matches 名称100 at record 2, as 名称50 does not contain it.
    QVERIFY(findRecord(d, mc, QStringLiteral("名称1"), {}, false));
    QCOMPARE(d.recNo(), 2);
    // Starting after record 2, the next match is 名称101 at record 3.
    QVERIFY(findRecord(d, mc, QStringLiteral("名称1"), {}, true));
    QCOMPARE(d.recNo(), 3);
    // After the walks, the dataset's controls must not be left disabled.
    QVERIFY(!d.controlsDisabled());
}

QTEST_GUILESS_MAIN(TestFilterCore)
#include "tst_filtercore.moc"
