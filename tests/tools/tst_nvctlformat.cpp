// The result formatting of nvctl: display width of mixed texts, CSV quoting, table alignment; and how
// the tool tells a query from a statement that changes rows when it runs one through a server.

#include "CsvWriter.h"
#include "DisplayWidth.h"
#include "StatementKind.h"
#include "TablePrinter.h"

#include <QTest>

using namespace nv::nvctl;

class TestNvctlFormat : public QObject {
    Q_OBJECT

private slots:
    void displayWidth_data();
    void displayWidth();
    void csvField_data();
    void csvField();
    void csvRecordEndsWithCrLf();
    void table_data();
    void table();
    void tableKeepsSampledWidthsForLaterRows();
    void statementKind_data();
    void statementKind();
};

// Widths are terminal columns: each CJK ideograph, full-width form, Hangul syllable and emoji
// counts 2, a combining mark and a control character count 0, and the rest count 1. For example
// "A区-03柜-2层" has six narrow characters and three wide ones, so 6 + 3×2 = 12.
void TestNvctlFormat::displayWidth_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("ascii") << QStringLiteral("WS-2019-000123") << 14;
    QTest::newRow("chinese") << QStringLiteral("档案室") << 6;
    QTest::newRow("mixed") << QStringLiteral("A区-03柜-2层") << 12;
    QTest::newRow("chinese punctuation") << QStringLiteral("（修订）。") << 10;
    QTest::newRow("full-width letters") << QStringLiteral("ＡＢ") << 4;
    // The accent U+0301 combines with the preceding "e", so the pair takes a single column.
    QTest::newRow("combining accent") << QStringLiteral("e\u0301") << 1;
    // The emoji is one code point stored as two UTF-16 units; it must be measured as one wide
    // character (2), not as two units.
    QTest::newRow("surrogate pair emoji") << QString::fromUcs4(U"\U0001F600") << 2;
    QTest::newRow("cjk extension b") << QString::fromUcs4(U"\U00020000") << 2;
    QTest::newRow("hangul") << QStringLiteral("한국") << 4;
    QTest::newRow("latin accented") << QStringLiteral("Zürich") << 6;
    // Tab and bell add nothing, so only "a" and "b" count: 2.
    QTest::newRow("control characters") << QStringLiteral("a\tb\u0007") << 2;
}

void TestNvctlFormat::displayWidth() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QCOMPARE(nv::nvctl::displayWidth(text), width);
}

// A field is quoted only when it holds a comma, a double quote, a line feed or a carriage return.
// Inside quotes each double quote is doubled. A null string gives an empty byte array, and any
// other text is written as UTF-8 bytes.
void TestNvctlFormat::csvField_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("field");
    QTest::newRow("plain") << QStringLiteral("abc") << QByteArray("abc");
    QTest::newRow("null") << QString() << QByteArray();
    QTest::newRow("chinese utf-8") << QStringLiteral("档案") << QByteArray("\xE6\xA1\xA3\xE6\xA1\x88");
    QTest::newRow("comma") << QStringLiteral("a,b") << QByteArray("\"a,b\"");
    // Traced: say "hi" becomes an opening quote, say , then ""hi"" (each inner quote doubled),
    // then the closing quote.
    QTest::newRow("quote") << QStringLiteral("say \"hi\"") << QByteArray("\"say \"\"hi\"\"\"");
    // A lone double quote becomes four bytes: the opening quote, the doubled quote and the closing
    // quote.
    QTest::newRow("only a quote") << QStringLiteral("\"") << QByteArray("\"\"\"\"");
    QTest::newRow("line feed") << QStringLiteral("a\nb") << QByteArray("\"a\nb\"");
    QTest::newRow("carriage return") << QStringLiteral("a\rb") << QByteArray("\"a\rb\"");
    // Only a comma separates fields, so semicolons and leading or trailing blanks need no quotes.
    QTest::newRow("blanks and semicolon stay bare") << QStringLiteral(" a; b ") << QByteArray(" a; b ");
    QTest::newRow("single quote stays bare") << QStringLiteral("O'Brien") << QByteArray("O'Brien");
}

void TestNvctlFormat::csvField() {
    QFETCH(QString, value);
    QFETCH(QByteArray, field);
    QCOMPARE(nv::nvctl::csvField(value), field);
}

// Fields are joined with commas, and the record ends with CR LF. A null field leaves an empty
// slot, so two null fields give a single comma before the line end.
void TestNvctlFormat::csvRecordEndsWithCrLf() {
    QCOMPARE(csvRecord({QStringLiteral("a"), QString(), QStringLiteral("c,d")}),
             QByteArray("a,,\"c,d\"\r\n"));
    QCOMPARE(csvRecord({QString(), QString()}), QByteArray(",\r\n"));
}

// Each case holds the header names, a right-alignment flag per column (an empty vector leaves
// every column left-aligned), the data rows and the lines expected from the printer.
void TestNvctlFormat::table_data() {
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QVector<bool>>("rightAligned");
    QTest::addColumn<QVector<QStringList>>("rows");
    QTest::addColumn<QStringList>("lines");

    // Column widths come from display width, columns are separated by two blanks, and the rule
    // under the header uses one dash per column. ID is 3 wide from "101", so the header is " ID"
    // when right-aligned. MC is 12 wide from six wide characters, and ParentCode's width is set by
    // its header. The empty last cell of row one leaves no trailing blanks.
    QTest::newRow("chinese widths") << QStringList{"ID", "MC", "ParentCode"}
                                    << QVector<bool>{true, false, true}
                                    << QVector<QStringList>{{"1", "总经理办公室", QString()},
                                                            {"101", "档案室", "1"}}
                                    << QStringList{" ID  MC            ParentCode",
                                                   "---  ------------  ----------", "  1  总经理办公室",
                                                   "101  档案室                 1"};
    // When a header is wider than every cell, the header sets the width: 档案名称 is 8 columns, so its
    // rule has eight dashes.
    QTest::newRow("header wider than cells")
        << QStringList{"ItemNO", "档案名称"} << QVector<bool>{} << QVector<QStringList>{{"X", "a"}}
        << QStringList{"ItemNO  档案名称", "------  --------", "X       a"};
    // Without rows only the header and the rule are written, sized by the headers.
    QTest::newRow("no rows") << QStringList{"Code", "Name"} << QVector<bool>{} << QVector<QStringList>{}
                             << QStringList{"Code  Name", "----  ----"};
    // CR, LF and tab are written as backslash escapes, and the width is measured after escaping:
    // the cell becomes 9 visible characters, so the BZ column is 9 wide.
    QTest::newRow("control characters escaped")
        << QStringList{"BZ", "X"} << QVector<bool>{} << QVector<QStringList>{{"a\r\nb\tc", "1"}}
        << QStringList{"BZ         X", "---------  -", "a\\r\\nb\\tc  1"};
    // A row with fewer cells than headers is treated as having empty cells, and its line ends
    // after the last written cell.
    QTest::newRow("short row padded")
        << QStringList{"A", "B"} << QVector<bool>{} << QVector<QStringList>{{"x"}, {"y", "z"}}
        << QStringList{"A  B", "-  -", "x", "y  z"};
}

// This printer has no sample size, so it buffers every row and works out the widths only in
// finish(). rowCount() counts the rows added, whether written or not.
void TestNvctlFormat::table() {
    QFETCH(QStringList, headers);
    QFETCH(QVector<bool>, rightAligned);
    QFETCH(QVector<QStringList>, rows);
    QFETCH(QStringList, lines);
    QStringList written;
    // The callback receives each output line as a separate string, without a line terminator.
    TablePrinter printer(headers, rightAligned, [&](const QString& line) { written.append(line); });
    for (const QStringList& row : rows)
        printer.addRow(row);
    QVERIFY(written.isEmpty()); // rows are held until the widths are known
    printer.finish();
    QCOMPARE(written, lines);
    QCOMPARE(printer.rowCount(), int(rows.size()));
}

// The fourth argument 2 fixes the widths after two rows. At that point the header, the rule and
// both buffered rows are written, and each later row is written as soon as it is added. Column A
// is 2 wide, from "ab" and the wide "档", so the header is "A" plus three blanks and then "B". The
// third row's cell is 6 columns and is not cut, so its "3" starts later. finish() then writes
// nothing more: there are 5 lines in all.
void TestNvctlFormat::tableKeepsSampledWidthsForLaterRows() {
    QStringList written;
    TablePrinter printer(
        {"A", "B"}, {}, [&](const QString& line) { written.append(line); }, 2);
    printer.addRow({"ab", "1"});
    QVERIFY(written.isEmpty());
    printer.addRow({"档", "2"});
    QCOMPARE(written, (QStringList{"A   B", "--  -", "ab  1", "档  2"}));
    printer.addRow({"档案室", "3"}); // wider than the sample: written at once, pushing its line right
    QCOMPARE(written.last(), QStringLiteral("档案室  3"));
    printer.finish();
    QCOMPARE(written.size(), 5);
    QCOMPARE(printer.rowCount(), 3);
}

// firstKeyword skips whitespace, opening parentheses, line comments and block comments, then
// returns the first word in lower case. returnsRows is true only for select and transform.
void TestNvctlFormat::statementKind_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("rows");
    QTest::newRow("select") << "select * from BM"
                            << "select" << true;
    QTest::newRow("upper case after blanks") << "\n\t  SELECT 1"
                                             << "select" << true;
    QTest::newRow("parenthesised union") << "((select 1) union (select 2))"
                                         << "select" << true;
    QTest::newRow("line comment first") << "-- all items\nselect * from zc_Item"
                                        << "select" << true;
    // An empty block comment directly before the keyword is skipped as well, leaving "select".
    QTest::newRow("block comment first") << "/* x */ /**/select 1"
                                         << "select" << true;
    QTest::newRow("crosstab") << "TRANSFORM count(*) select ItemType from zc_Item"
                              << "transform" << true;
    QTest::newRow("insert") << "insert into BM (ID) values (1)"
                            << "insert" << false;
    QTest::newRow("update") << " update BM set MC = 'x'"
                            << "update" << false;
    // "delete *" still names a delete, so the statement reports no rows.
    QTest::newRow("delete star") << "delete * from BM"
                                 << "delete" << false;
    // The commented-out select is skipped, so the first real keyword is delete.
    QTest::newRow("commented-out select") << "-- select\ndelete from BM"
                                          << "delete" << false;
    // The whole word is compared, so "selection" does not count as select.
    QTest::newRow("selection is no select") << "selection"
                                            << "selection" << false;
    // An unclosed comment swallows the rest of the text, leaving no keyword at all.
    QTest::newRow("unclosed comment") << "/* select 1"
                                      << "" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
}

// QTEST compares each call's result with the data column named by its second argument.
void TestNvctlFormat::statementKind() {
    QFETCH(QString, sql);
    QTEST(firstKeyword(sql), "keyword");
    QTEST(returnsRows(sql), "rows");
}

QTEST_GUILESS_MAIN(TestNvctlFormat)
#include "tst_nvctlformat.moc"
