// The statements of the Excel import, built from a sheet held in memory.
#include "client/exchange/import/ImportStatements.h"

#include <QtTest>

using namespace nv;

namespace {

// A sheet in memory: rows of cell texts, row 1 the headings.
class MemoryBook : public Workbook {
public:
    // The sheet's row and column numbers start at 1, as in a spreadsheet, so cellText shifts both
    // by one before it reads the stored lists.
    explicit MemoryBook(QList<QStringList> rows) : m_rows(std::move(rows)) {}
    // The count includes the heading row, so a sheet of one heading row and two data rows reports
    // 3.
    int usedRowCount() const override { return int(m_rows.size()); }
    QString cellText(int row, int column) const override {
        // A row outside 1..usedRowCount gives an empty text. A column past the end of a short row
        // also gives an empty text, because QStringList::value falls back to a default; for
        // example, cellText(2, 5) on a four-cell row returns "".
        return row >= 1 && row <= m_rows.size() ? m_rows.at(row - 1).value(column - 1) : QString();
    }

private:
    QList<QStringList> m_rows;
};

// Builds the four target fields ItemNO, ItemName, Qty and Memo with their captions, and sets each
// one's ExcelField by position from `chosen`; the field list is fixed and only the chosen heading
// texts vary.
TAryTransInfo itemMapping(const QStringList& chosen) {
    TAryTransInfo mapping{{"ItemNO", "S", "档案编号", {}, 0, {}, false},
                          {"ItemName", "S", "资产名称", {}, 0, {}, false},
                          {"Qty", "F", "数量", {}, 0, {}, false},
                          {"Memo", "S", "备注", {}, 0, {}, false}};
    for (std::size_t i = 0; i < mapping.size(); ++i)
        mapping[i].ExcelField = chosen.value(int(i));
    return mapping;
}

} // namespace

class TestImportStatements : public QObject {
    Q_OBJECT

private slots:
    // Every single quote is doubled and the whole text is wrapped in quotes. "''" has two quotes,
    // which become four, and the wrapping adds two more, giving six; the empty text becomes just
    // the two wrapping quotes.
    void quoting_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "办公桌"
                               << "'办公桌'";
        QTest::newRow("one quote") << "O'Brien"
                                   << "'O''Brien'";
        QTest::newRow("two quotes") << "''"
                                    << "''''''";
        QTest::newRow("empty") << ""
                               << "''";
    }
    void quoting() {
        QFETCH(QString, text);
        QFETCH(QString, quoted);
        QCOMPARE(quoteSqlText(text), quoted);
    }

    // A mapping row left empty or holding a text not in the heading list is left out; headings match
    // without regard to letter case and keep their real column past an empty heading cell.
    void mapping() {
        // The heading in column 3 is empty, so "qty" keeps its real column 4 rather than taking
        // position 3 in the list.
        const QList<WorkbookHeading> headings{{"编号", 1}, {"名称", 2}, {"qty", 4}};
        // The four chosen texts cover the four cases: "编号" matches exactly, "" is skipped, "QTY"
        // matches "qty" across letter case, and "不存在" names no heading.
        TAryTransInfo mapping = itemMapping({"编号", "", "QTY", "不存在"});
        resolveMapping(mapping, headings);
        QVERIFY(mapping[0].Selected);
        QCOMPARE(mapping[0].ExcelCol, 1);
        QVERIFY(!mapping[1].Selected);
        QVERIFY(mapping[2].Selected);
        QCOMPARE(mapping[2].ExcelCol, 4);
        QVERIFY(!mapping[3].Selected);
        // Only selected fields enter the column list. With the id flag set, "id" comes first,
        // ahead of the mapped fields.
        QCOMPARE(insertColumnPart("zc_Item", mapping, false), " Insert Into zc_Item(ItemNO,Qty)");
        QCOMPARE(insertColumnPart("zc_Item", mapping, true), " Insert Into zc_Item(id,ItemNO,Qty)");
    }

    void replaceBatch_data() {
        QTest::addColumn<QList<QStringList>>("sheet");
        QTest::addColumn<bool>("withId");
        QTest::addColumn<QStringList>("statements");
        // The third heading cell is empty, so no field maps to it, and the "x" in that column of a
        // data row never reaches a statement.
        const QStringList heading{"编号", "名称", "", "数量"};
        QTest::newRow("heading row only")
            << QList<QStringList>{heading} << false << QStringList{"Delete  from zc_Item"};
        // Text values are trimmed and quoted, so " 椅子 " becomes '椅子'. The number 3 stays unquoted,
        // and an empty number cell is written as the bare word Null.
        QTest::newRow("quote doubled, empty number is Null")
            << QList<QStringList>{heading, {"A1", "O'Brien", "x", "3"}, {"A2", " 椅子 ", "", ""}} << false
            << QStringList{"Delete  from zc_Item",
                           " Insert Into zc_Item(ItemNO,ItemName,Qty)  Values('A1','O''Brien',3)",
                           " Insert Into zc_Item(ItemNO,ItemName,Qty)  Values('A2','椅子',Null)"};
        // The empty key in sheet row 3 stops the reading, so row 4 (A3) is never turned into a
        // statement even though it has a key.
        QTest::newRow("first empty key ends the rows")
            << QList<QStringList>{heading, {"A1", "桌", "", "1"}, {"", "空", "", "2"}, {"A3", "柜", "", "3"}}
            << false
            << QStringList{"Delete  from zc_Item",
                           " Insert Into zc_Item(ItemNO,ItemName,Qty)  Values('A1','桌',1)"};
        // The id value counts the inserted rows from 1, independent of the sheet row number.
        QTest::newRow("with id numbering")
            << QList<QStringList>{heading, {"A1", "桌", "", "1"}, {"A2", "椅", "", "2"}} << true
            << QStringList{"Delete  from zc_Item",
                           " Insert Into zc_Item(id,ItemNO,ItemName,Qty)  Values(1,'A1','桌',1)",
                           " Insert Into zc_Item(id,ItemNO,ItemName,Qty)  Values(2,'A2','椅',2)"};
    }
    void replaceBatch() {
        QFETCH(QList<QStringList>, sheet);
        QFETCH(bool, withId);
        QFETCH(QStringList, statements);
        MemoryBook book(sheet);
        TAryTransInfo mapping = itemMapping({"编号", "名称", "数量", ""});
        resolveMapping(mapping, book.headings());
        const ImportBatch batch = buildImportBatch(book, mapping, "zc_Item", withId, ImportMode::Replace);
        // In Replace mode the first statement is always the Delete, even when the sheet has only
        // its heading row.
        QCOMPARE(batch.statements, statements);
        // sheetRows has one entry per statement. Statement i comes from sheet row i + 1 (statement
        // 1 from row 2, the first data row), and rowsRead leaves out the Delete.
        QCOMPARE(batch.sheetRows.size(), statements.size());
        QCOMPARE(batch.rowsRead, statements.size() - 1);
        for (int i = 1; i < batch.sheetRows.size(); ++i)
            QCOMPARE(batch.sheetRows.at(i), i + 1);
    }

    void addOrUpdateBatch() {
        MemoryBook book({{"编号", "名称", "数量"}, {"A1", "桌", "2"}});
        TAryTransInfo mapping = itemMapping({"编号", "名称", "数量", ""});
        resolveMapping(mapping, book.headings());
        // AddOrUpdate emits no Delete. Each row gives an update keyed on ItemNO followed by an
        // insert guarded by not exists, and both statements report sheet row 2 as their source.
        const ImportBatch batch = buildImportBatch(book, mapping, "zc_Item", false, ImportMode::AddOrUpdate);
        QCOMPARE(batch.statements,
                 (QStringList{"update zc_Item set ItemName='桌',Qty=2 where ItemNO = 'A1'",
                              " Insert Into zc_Item(ItemNO,ItemName,Qty) select 'A1','桌',2 where not exists "
                              "(select 1 from zc_Item where ItemNO = 'A1')"}));
        QCOMPARE(batch.sheetRows, (QList<int>{2, 2}));
    }

    void cancel() {
        MemoryBook book({{"编号"}, {"A1"}, {"A2"}, {"A3"}});
        TAryTransInfo mapping = itemMapping({"编号"});
        resolveMapping(mapping, book.headings());
        int calls = 0;
        // The callback is asked whether to go on. It answers false on its second call, after which
        // the batch is dropped whole, Delete included, rather than kept partly built.
        const ImportBatch batch = buildImportBatch(book, mapping, "zc_Item", false, ImportMode::Replace,
                                                   [&](int, int) { return ++calls < 2; });
        QVERIFY(batch.statements.isEmpty());
        QCOMPARE(calls, 2);
    }

    void rowChecks() {
        MemoryBook book(
            {{"编号", "名称", "数量"}, {"A1", "桌", "2"}, {"A2", "椅", "两个"}, {"A1", "柜", "1.5"}});
        TAryTransInfo mapping = itemMapping({"编号", "名称", "数量", ""});
        resolveMapping(mapping, book.headings());
        // Row 3's "两个" is not a number and row 4 repeats the key A1, while "1.5" passes. Each
        // problem names the field's caption rather than the sheet heading, so the repeated key is
        // reported under "档案编号" and not "编号".
        const QList<ImportRowProblem> problems = checkImportRows(book, mapping);
        QCOMPARE(problems.size(), 2);
        QCOMPARE(problems.at(0).sheetRow, 3);
        QCOMPARE(problems.at(0).column, QStringLiteral("数量"));
        QCOMPARE(problems.at(1).sheetRow, 4);
        QCOMPARE(problems.at(1).column, QStringLiteral("档案编号"));
    }
};

QTEST_GUILESS_MAIN(TestImportStatements)
#include "tst_importstatements.moc"
