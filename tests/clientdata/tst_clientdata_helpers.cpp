// The client helpers that need no server: text utilities, SQL building, formats, sorting and events.

#include "client/data/CodeLists.h"
#include "client/data/ColumnSort.h"
#include "client/data/DataSetEventsSaver.h"
#include "client/data/Dm.h"
#include "client/data/NumberFormats.h"
#include "client/data/ReferenceCheck.h"
#include "client/data/ShortDate.h"
#include "client/data/SqlQuote.h"
#include "client/data/SystemInfo.h"
#include "client/data/TextUtils.h"

#include <QTest>
#include <stdexcept>

using namespace nv;

namespace {

// Sets only name, type and size. The callers add display or edit formats themselves, and every
// other FieldDef member keeps its default.
FieldDef def(const char* name, FieldType type, int size = 0) {
    FieldDef field;
    field.name = QString::fromLatin1(name);
    field.type = type;
    field.size = size;
    return field;
}

/// A local dataset with the given fields and integer rows (one value per field).
void fill(ClientDataSet& dataSet, const QList<QVariantList>& rows) {
    // The caller must have added the field defs already, because createDataSet builds the record
    // layout from them. Each row's values go to fields by position, so the k-th value lands in
    // field k, and a short row leaves the later fields unset.
    dataSet.createDataSet();
    for (const QVariantList& row : rows) {
        dataSet.append();
        for (int i = 0; i < row.size(); ++i)
            dataSet.field(i).setValue(row[i]);
        // Posting each appended record before the next append keeps exactly one pending record at
        // a time.
        dataSet.post();
    }
}

// Reads by row index with valueAt instead of moving the cursor, so the list follows the dataset's
// current order. The sort cases depend on this. The values are turned into ints so they compare
// equal to the plain int lists the cases expect.
QVariantList column(const ClientDataSet& dataSet, int field) {
    QVariantList values;
    for (int row = 0; row < dataSet.recordCount(); ++row)
        values.append(dataSet.valueAt(row, field).toInt());
    return values;
}

} // namespace

// Each `_data` slot fills a table of named rows, and its partner slot QFETCHes one row's columns.
// QtTest runs the partner once per row, so a failure names the row.
class TestClientHelpers : public QObject {
    Q_OBJECT

private slots:
    void padDigits_data();
    void padDigits();
    void chineseDigit_data();
    void chineseDigit();
    void splitText_data();
    void splitText();
    void decimalFormat_data();
    void decimalFormat();
    void quotedStr_data();
    void quotedStr();
    void referenceQuery_data();
    void referenceQuery();
    void menuCaption_data();
    void menuCaption();
    void codeListTitles();
    void shortDateFormat();
    void moneyFormats();
    void editFormatsFromDisplayFormats();
    void columnSortAlternates();
    void eventsSuspendedRestoresOnThrow();
    void computerName();
};

void TestClientHelpers::padDigits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    // Each run of digits is zero-padded on the left up to width, or cut to its last width digits.
    // For example, "12345" at width 4 keeps "2345", and in "7-88-999-1000" at width 3 the run
    // "1000" becomes "000".
    QTest::newRow("short run padded") << "1" << 4 << "0001";
    QTest::newRow("long run keeps last digits") << "12345" << 4 << "2345";
    QTest::newRow("run inside letters") << "A12B" << 3 << "A012B";
    QTest::newRow("several runs") << "7-88-999-1000" << 3 << "007-088-999-000";
    QTest::newRow("exact width") << "2009" << 4 << "2009";
    QTest::newRow("no digits") << "ABC" << 4 << "ABC";
    QTest::newRow("empty") << "" << 4 << "";
    // The full-width one is not counted as a digit, so only "2" forms a run and is padded to "02".
    QTest::newRow("full-width digits are not digits") << "１2" << 2 << "１02";
}

void TestClientHelpers::padDigits() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(PadDigits(text, width), expected);
}

void TestClientHelpers::chineseDigit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Only a single character 1 to 9 is mapped. Everything else gives "0": "0" itself, the
    // two-character "10", the empty text and a letter.
    QTest::newRow("1") << "1"
                       << "一";
    QTest::newRow("3") << "3"
                       << "三";
    QTest::newRow("9") << "9"
                       << "九";
    QTest::newRow("0") << "0"
                       << "0";
    QTest::newRow("10") << "10"
                        << "0";
    QTest::newRow("empty") << ""
                           << "0";
    QTest::newRow("letter") << "a"
                            << "0";
}

void TestClientHelpers::chineseDigit() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ChineseDigit(text), expected);
}

void TestClientHelpers::splitText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<bool>("none");
    QTest::addColumn<QStringList>("expected");
    // Empty parts between or before delimiters are kept. Only one trailing empty part is dropped,
    // so ";;" gives two empty parts, not three. An empty text or an empty delimiter gives no list
    // at all.
    QTest::newRow("plain") << "a;b;c"
                           << ";" << false << QStringList{"a", "b", "c"};
    QTest::newRow("empty part kept") << "a;;b"
                                     << ";" << false << QStringList{"a", "", "b"};
    QTest::newRow("leading delimiter") << ";a"
                                       << ";" << false << QStringList{"", "a"};
    QTest::newRow("trailing delimiter drops empty rest") << "a;b;"
                                                         << ";" << false << QStringList{"a", "b"};
    QTest::newRow("only delimiters") << ";;"
                                     << ";" << false << QStringList{"", ""};
    QTest::newRow("no delimiter") << "abc"
                                  << ";" << false << QStringList{"abc"};
    QTest::newRow("long delimiter") << "a<>b<>c"
                                    << "<>" << false << QStringList{"a", "b", "c"};
    QTest::newRow("empty text") << ""
                                << ";" << true << QStringList{};
    QTest::newRow("empty delimiter") << "a;b"
                                     << "" << true << QStringList{};
}

void TestClientHelpers::splitText() {
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QFETCH(bool, none);
    QFETCH(QStringList, expected);
    const std::optional<QStringList> parts = SplitText(text, delimiter);
    // The parts are compared only when a list came back; a missing list matches only the rows
    // marked none.
    QCOMPARE(!parts.has_value(), none);
    if (parts)
        QCOMPARE(*parts, expected);
}

void TestClientHelpers::decimalFormat_data() {
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    // Zero and negative counts both give "0"; a positive count n gives "0." followed by n zeros.
    QTest::newRow("none") << 0 << "0";
    QTest::newRow("negative") << -1 << "0";
    QTest::newRow("two") << 2 << "0.00";
    QTest::newRow("four") << 4 << "0.0000";
}

void TestClientHelpers::decimalFormat() {
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(DecimalFormat(decimals), expected);
}

void TestClientHelpers::quotedStr_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "abc"
                           << "'abc'";
    QTest::newRow("empty") << ""
                           << "''";
    // Each inner single quote is doubled and the whole text is wrapped in quotes. The injection
    // row therefore comes out as one literal that SQL reads as a single value.
    QTest::newRow("inner quote doubled") << "O'Brien"
                                         << "'O''Brien'";
    QTest::newRow("injection stays a value") << "x' or '1'='1"
                                             << "'x'' or ''1''=''1'";
    QTest::newRow("chinese") << "张三"
                             << "'张三'";
}

void TestClientHelpers::quotedStr() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(QuotedStr(text), expected);
}

void TestClientHelpers::referenceQuery_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    // This message is shared by the kinds that have no message of their own.
    const QString referenced = QStringLiteral("该数据已被引用,不能删除！");
    // The kind is matched without regard to case ("dept", "DEPT", "Yhz"). The comparison is exact,
    // so the leading space and the double spaces after each "union" are part of the expected SQL.
    QTest::newRow("dept in lower case")
        << "dept"
        << "5"
        << " select count(*) from CK where F1 = 5 union  select count(*) from AppUserGroup where gMemo = '5' "
           "union  select count(*) from YG where bmid = 5"
        << "部门可能被【仓库，员工，用户组】引用,不能删除！";
    // A key that is not a number is quoted in every column, including those that take a bare
    // number for a numeric key. The gMemo column is quoted even for "5".
    QTest::newRow("dept key that is not a number is quoted")
        << "DEPT"
        << "5 or 1=1"
        << " select count(*) from CK where F1 = '5 or 1=1' union  select count(*) from AppUserGroup where "
           "gMemo = "
           "'5 or 1=1' union  select count(*) from YG where bmid = '5 or 1=1'"
        << "部门可能被【仓库，员工，用户组】引用,不能删除！";
    QTest::newRow("yhz with a quote") << "Yhz"
                                      << "O'Brien组"
                                      << " select count(*) from AppUser where gName = 'O''Brien组'"
                                      << "用户组被【用户管理】引用,不能删除！";
    QTest::newRow("itemtype")
        << "ITEMTYPE"
        << "3"
        << " select count(*) from hp where hplbid = 3 union  select count(*) from zc_Item "
           "where ItemType in (select TypeName from Pub_ItemType where ItemType = 3)"
        << referenced;
    // "-2" counts as a number, so it is inserted without quotes.
    QTest::newRow("hplb") << "hplb"
                          << "-2"
                          << " select count(*) from HP where hplbid = -2" << referenced;
    QTest::newRow("hp")
        << "HP"
        << "7"
        << " select count(*) from CGSH where hpid = 7 union  select count(*) from XSKD where hpid = 7 "
           "union  select count(*) from KCPD where hpid = 7"
        << referenced;
    QTest::newRow("cust")
        << "CUST"
        << "4"
        << " select count(*) from XSKDZB where khid = 4 union  select count(*) from XSTHZB where "
           "khid = 4"
        << referenced;
    QTest::newRow("ck")
        << "CK"
        << "2"
        << " select count(*) from CGSHZB where ckid = 2 union  select count(*) from LLZB where ckid = 2 "
           "union  select count(*) from KCPDZB where ckid = 2 union  select count(*) from CKDBZB "
           "where DCCID = 2 union  select count(*) from CKDBZB where DRCID = 2"
        << "仓库可能被单据引用,不能删除！";
    QTest::newRow("pur")
        << "PUR"
        << "9"
        << " select count(*) from CGSHZB where gysid = 9 union  select count(*) from CGTHZB where "
           "gysid = 9"
        << referenced;
    // An empty sql column stands for "no query"; referenceQuery() expects no optional value for
    // this row.
    QTest::newRow("unknown kind") << "FOO"
                                  << "1"
                                  << ""
                                  << "";
}

void TestClientHelpers::referenceQuery() {
    QFETCH(QString, kind);
    QFETCH(QString, key);
    QFETCH(QString, sql);
    QFETCH(QString, message);
    const std::optional<ReferenceQuery> query = nv::referenceQuery(kind, key);
    // A query is expected exactly when the row gives SQL.
    QCOMPARE(query.has_value(), !sql.isEmpty());
    if (query) {
        QCOMPARE(query->sql, sql);
        QCOMPARE(query->message, message);
    }
}

void TestClientHelpers::menuCaption_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<qint64>("level");
    QTest::addColumn<QString>("expected");
    // Each level adds four spaces, so level 2 gives eight. In the cut row, 4 spaces plus 48
    // characters make 52, and the result is cut to 50 with the indent kept. A negative level adds
    // no indent.
    QTest::newRow("level 0") << "系统管理" << qint64(0) << "系统管理";
    QTest::newRow("level 2") << "用户管理" << qint64(2) << "        用户管理";
    QTest::newRow("cut to 50") << QString(48, QLatin1Char('x')) << qint64(1)
                               << QString(4, QLatin1Char(' ')) + QString(46, QLatin1Char('x'));
    QTest::newRow("negative level") << "A" << qint64(-3) << "A";
}

void TestClientHelpers::menuCaption() {
    QFETCH(QString, caption);
    QFETCH(qint64, level);
    QFETCH(QString, expected);
    QCOMPARE(TData::indentedMenuCaption(caption, level), expected);
}

void TestClientHelpers::codeListTitles() {
    // The lookup is exact in case, and a code with no title gives an empty string.
    QCOMPARE(codeListTitle(QStringLiteral("MZ")), QStringLiteral("民族"));
    QCOMPARE(codeListTitle(QStringLiteral("ZZMM")), QStringLiteral("政治面貌"));
    QCOMPARE(codeListTitle(QStringLiteral("mz")), QString()); // exact case
    QCOMPARE(codeListTitle(QStringLiteral("LAIYUAN")), QString());
}

void TestClientHelpers::shortDateFormat() {
    // After SetShortDateFormat, the same format drives formatting and parsing. Text in another
    // layout parses to an invalid date, and an invalid date formats as empty text.
    SetShortDateFormat();
    QCOMPARE(nv::shortDateFormat(), QStringLiteral("yyyy-MM-dd"));
    QCOMPARE(formatShortDate(QDate(2009, 3, 7)), QStringLiteral("2009-03-07"));
    QCOMPARE(parseShortDate(QStringLiteral("2009-03-07")), QDate(2009, 3, 7));
    QVERIFY(!parseShortDate(QStringLiteral("07/03/2009")).isValid());
    QVERIFY(formatShortDate(QDate()).isEmpty());
}

void TestClientHelpers::moneyFormats() {
    ClientDataSet dataSet(QStringLiteral("money"));
    // The first three names are the ones expected to get the money formats. The last three mix an
    // Integer, a Text and a Float whose name is not among them, and none may be touched.
    for (const FieldDef& field :
         {def("HPDJ", FieldType::Float), def("Price", FieldType::Decimal), def("zje", FieldType::Float),
          def("DJ", FieldType::Integer), def("JEText", FieldType::Text, 10), def("Qty", FieldType::Float)})
        dataSet.addFieldDef(field);
    dataSet.createDataSet();
    // SetMoneyFormats works on the live fields, so it runs after createDataSet. DeriveEditFormats
    // below works on the defs before any create.
    SetMoneyFormats(dataSet);
    for (const char* money : {"HPDJ", "Price", "zje"}) {
        const Field& field = dataSet.fieldByName(QString::fromLatin1(money));
        QCOMPARE(field.displayFormat(), QStringLiteral("￥,0.00"));
        QCOMPARE(field.editFormat(), QStringLiteral("0.00"));
    }
    for (const char* other : {"DJ", "JEText", "Qty"}) {
        const Field& field = dataSet.fieldByName(QString::fromLatin1(other));
        QVERIFY2(field.displayFormat().isEmpty(), other);
        QVERIFY2(field.editFormat().isEmpty(), other);
    }
}

void TestClientHelpers::editFormatsFromDisplayFormats() {
    ClientDataSet dataSet(QStringLiteral("formats"));
    FieldDef amount = def("Amount", FieldType::Float);
    amount.displayFormat = QStringLiteral("#,0.00");
    FieldDef own = def("Own", FieldType::Float);
    own.displayFormat = QStringLiteral("#,0.00");
    own.editFormat = QStringLiteral("0.0");
    FieldDef day = def("Day", FieldType::DateTime);
    day.displayFormat = QStringLiteral("yyyy,MM");
    for (const FieldDef& field : {amount, own, day})
        dataSet.addFieldDef(field);
    // An edit format is filled in only where none is set. It is derived from a numeric display
    // format by dropping the group comma, so "#,0.00" becomes "#0.00". Own keeps its "0.0", and
    // the date field stays without one.
    DeriveEditFormats(dataSet);
    const std::vector<FieldDef>& defs = dataSet.fieldDefs();
    QCOMPARE(defs.size(), std::size_t(3));
    QCOMPARE(defs[0].editFormat, QStringLiteral("#0.00"));
    QCOMPARE(defs[1].editFormat, QStringLiteral("0.0"));
    QVERIFY(defs[2].editFormat.isEmpty());
}

void TestClientHelpers::columnSortAlternates() {
    ClientDataSet dataSet(QStringLiteral("sorted"));
    dataSet.addFieldDef(def("N", FieldType::Integer));
    dataSet.addFieldDef(def("M", FieldType::Integer));
    fill(dataSet, {{2, 10}, {3, 30}, {1, 20}});

    // The first call on an unsorted set is ascending. The second call on N turns descending
    // through an index def named "iN", which stays the current index.
    QCOMPARE(toggleSortByField(dataSet, QStringLiteral("N")), SortDirection::Ascending);
    QCOMPARE(column(dataSet, 0), (QVariantList{1, 2, 3}));
    QCOMPARE(toggleSortByField(dataSet, QStringLiteral("N")), SortDirection::Descending);
    QVERIFY(dataSet.hasIndexDef(QStringLiteral("iN")));
    QCOMPARE(dataSet.indexName(), QStringLiteral("iN"));
    QCOMPARE(column(dataSet, 0), (QVariantList{3, 2, 1}));
    // Another column after a descending sort: ascending again.
    QCOMPARE(toggleSortByField(dataSet, QStringLiteral("M")), SortDirection::Ascending);
    QVERIFY(dataSet.indexName().isEmpty());
    // The ascending sort on M clears the index name, and column 1 is read because M is the sort
    // field now.
    QCOMPARE(column(dataSet, 1), (QVariantList{10, 20, 30}));
    // And a click on a third column while sorted by field names gives that column descending.
    QCOMPARE(toggleSortByField(dataSet, QStringLiteral("N")), SortDirection::Descending);
    QCOMPARE(column(dataSet, 0), (QVariantList{3, 2, 1}));
}

// EventsSuspended turns the handlers off for its lifetime and puts them back in its destructor.
// That also runs while the exception unwinds. The count of 0 shows beforePost was off inside the
// scope, and the later count of 1 shows it came back.
void TestClientHelpers::eventsSuspendedRestoresOnThrow() {
    ClientDataSet dataSet(QStringLiteral("events"));
    dataSet.addFieldDef(def("N", FieldType::Integer));
    fill(dataSet, {{1}});
    int posts = 0;
    // The counter is captured by reference, so each post through the handler is visible here.
    dataSet.events().beforePost = [&posts](ClientDataSet&) { ++posts; };

    auto editWithoutHandlers = [&dataSet] {
        EventsSuspended suspended(dataSet);
        dataSet.edit();
        dataSet.field(0).setValue(2);
        dataSet.post();
        throw std::runtime_error("work failed");
    };
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, editWithoutHandlers());
    QCOMPARE(posts, 0);

    dataSet.edit();
    dataSet.field(0).setValue(3);
    dataSet.post();
    QCOMPARE(posts, 1);

    // SaveEvents, ClearEvents and RestoreEvents do by hand what the guard does by scope.
    DataSetEvents saved;
    SaveEvents(dataSet, saved);
    ClearEvents(dataSet);
    QVERIFY(!dataSet.events().beforePost);
    RestoreEvents(dataSet, saved);
    QVERIFY(bool(dataSet.events().beforePost));
}

void TestClientHelpers::computerName() {
    // Only checks that some name comes back on the machine running the test.
    QVERIFY(!GetComputerName().isEmpty());
}

// No widgets are made here, so the GUI-less main is enough.
QTEST_GUILESS_MAIN(TestClientHelpers)
#include "tst_clientdata_helpers.moc"
