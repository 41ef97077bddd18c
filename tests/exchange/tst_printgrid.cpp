// Printing a grid: every row reaches paper, each page carries the caption and "第n页，共m页" with the
// real page count, Chinese text is printed with an embedded CJK font, rows grow to their text or stay
// single-line, the rule under the caption can be switched off, a printer's page range is honoured,
// and PrintGrid shows its modal preview, which lays the pages out again when the paper turns.
// Printed files are checked with poppler's pdftotext, pdfinfo, pdffonts and pdftoppm.

#include "client/exchange/PrintGrid.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "widgets/DBGridEh.h"
#include "widgets/GridContent.h"
#include "widgets/GridPrintLayout.h"
#include "widgets/MessageBox.h"
#include "widgets/PdfTextMap.h"

#include <QApplication>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <map>

using namespace nv;

// Registers the enum with Qt's meta-type system, which QTest needs before GridPrintFit can be used
// as a data column.
Q_DECLARE_METATYPE(nv::GridPrintFit)

namespace {

// The caption every printed page must carry at its head.
const QString Caption = QStringLiteral("档案借阅登记表");

// A register of `rows` rows (codes A0001 …) with a "合计" footer row.
GridTable registerTable(int rows) {
    GridTable table;
    // The fourth column, 金额, is right-aligned and carries one extra flag; it holds the amounts
    // that the footer row sums.
    table.columns = {{QStringLiteral("档案编号"), 70},
                     {QStringLiteral("档案名称"), 150},
                     {QStringLiteral("类别"), 80},
                     {QStringLiteral("金额"), 70, Qt::AlignRight | Qt::AlignVCenter, true}};
    double total = 0;
    for (int row = 1; row <= rows; ++row) {
        // The amount is 1.5 per row number, so row 3 holds "4.50", and 300 rows total 1.5 × 300 ×
        // 301 / 2, giving the footer "67725.00".
        const double amount = row * 1.5;
        total += amount;
        // Codes are padded to four digits (row 7 gives A0007, row 300 gives A0300), which the page
        // checks match with a four-digit pattern.
        table.rows.push_back({QStringLiteral("A%1").arg(row, 4, 10, QLatin1Char('0')),
                              QStringLiteral("合同档案%1号").arg(row), QStringLiteral("文书类"),
                              QString::number(amount, 'f', 2)});
    }
    table.footers.push_back({QStringLiteral("合计"), QString(), QString(), QString::number(total, 'f', 2)});
    return table;
}

// Runs a poppler tool; a tool that is missing or fails makes the test fail.
QByteArray runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // Allows 10 seconds to start and 60 seconds to finish. After a recorded failure the function
    // returns an empty array, so callers go on with empty text or a missing image.
    if (!process.waitForStarted(10000)) {
        QTest::qFail(qPrintable(program + QStringLiteral(" could not be started (poppler-utils missing?)")),
                     __FILE__, __LINE__);
        return {};
    }
    process.waitForFinished(60000);
    // A tool that crashes or exits nonzero has its standard error folded into the failure message.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        QTest::qFail(qPrintable(program + QStringLiteral(" failed: ") +
                                QString::fromLocal8Bit(process.readAllStandardError())),
                     __FILE__, __LINE__);
        return {};
    }
    return process.readAllStandardOutput();
}

int pdfPageCount(const QString& pdf) {
    const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdf}));
    // Reads the "Pages:" line of pdfinfo; the multiline option lets ^ match at that line's start.
    // The result is -1 when no such line is found.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The text of each page, as pdftotext lays it out (pages end with a form feed).
QStringList pdfPages(const QString& pdf) {
    const QString text = QString::fromUtf8(
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
    // pdftotext ends the last page with a form feed too, which leaves an empty piece after the
    // split; that piece is removed so the list size equals the page count.
    QStringList pages = text.split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Where a word lies on page 1, in points from the top.
struct WordBox {
    double top = -1;
    double bottom = -1;
};

// Every word of page 1 (pdftotext -bbox); a word found twice keeps both.
std::multimap<QString, WordBox> wordBoxes(const QString& pdf) {
    const QString html = QString::fromUtf8(runTool(
        QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                      QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")}));
    std::multimap<QString, WordBox> boxes;
    // Captures yMin, yMax and the word text of each -bbox entry, and ignores the x coordinates.
    // The y values count down from the page top in points.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"[^\"]+\" yMin=\"([^\"]+)\" xMax=\"[^\"]+\" yMax=\"([^\"]+)\">([^<]*)</word>"));
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        boxes.emplace(match.captured(3), WordBox{match.captured(1).toDouble(), match.captured(2).toDouble()});
    }
    return boxes;
}

// Returns the top of one entry for `word`, or -1 when the word does not appear on page 1.
double topOf(const std::multimap<QString, WordBox>& boxes, const QString& word) {
    const auto it = boxes.find(word);
    return it == boxes.end() ? -1 : it->second.top;
}

// Page 1 rendered as a grey image.
QImage renderFirstPage(const QString& pdf, const QString& folder) {
    // pdftoppm with -singlefile and -gray writes `prefix` plus ".pgm" at 100 dpi, which is the
    // file loaded below.
    const QString prefix = folder + QStringLiteral("/page");
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-gray"),
                                         QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                         QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".pgm")).convertToFormat(QImage::Format_Grayscale8);
}

// Horizontal lines that cross most of the printed width, as their top pixel rows.
QList<int> fullWidthLines(const QImage& image) {
    // The first pass finds the left and right extent of all dark pixels (below 160) on the page;
    // the lines are then measured against that span, not against the paper width.
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] < 160) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    QList<int> lines;
    bool inLine = false;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        int dark = 0;
        for (int x = left; x <= right; ++x)
            dark += line[x] < 160 ? 1 : 0;
        // A pixel row counts as a line when at least 90% of the span is dark; a span of 100 pixels
        // needs 90. On a blank page `right` stays at -1, so nothing counts.
        const bool full = right > left && dark >= (right - left + 1) * 9 / 10;
        // Only the first pixel row of each run is recorded, so a rule three pixels thick counts as
        // one line.
        if (full && !inLine)
            lines.append(y);
        inLine = full;
    }
    return lines;
}

// A dataset of `rows` records shown in a grid.
struct GridFixture {
    // The members are built in the order declared (data set, source, grid) and destroyed in
    // reverse, so the grid lets go of the source before the data set is destroyed.
    ClientDataSet dataSet{QStringLiteral("ZC_Item")};
    DataSource source;
    DBGridEh grid;

    explicit GridFixture(int rows) {
        FieldDef bh;
        bh.name = QStringLiteral("ItemNO");
        bh.type = FieldType::Text;
        bh.size = 20;
        bh.displayLabel = QStringLiteral("档案编号");
        dataSet.addFieldDef(bh);
        // Copies the first definition, so the name field keeps the Text type and changes only its
        // name, size and label.
        FieldDef mc = bh;
        mc.name = QStringLiteral("ItemName");
        mc.size = 50;
        mc.displayLabel = QStringLiteral("档案名称");
        dataSet.addFieldDef(mc);
        dataSet.createDataSet();
        for (int row = 1; row <= rows; ++row) {
            dataSet.append();
            dataSet.field(0).setValue(QStringLiteral("A%1").arg(row, 4, 10, QLatin1Char('0')));
            dataSet.field(1).setValue(QStringLiteral("合同档案%1号").arg(row));
            dataSet.post();
        }
        dataSet.mergeChangeLog();
        // Moves to the first record after the appends.
        dataSet.first();
        source.setDataSet(&dataSet);
        grid.resize(500, 300);
        grid.setDataSource(&source);
    }
};

// Runs `action` on PrintGrid's preview once it is shown; `seen` tells whether it was.
void whenPreviewShown(QTimer& timer, bool& seen, std::function<void(QPrintPreviewDialog*)> action) {
    // PrintGrid blocks in its modal preview, so a timer polling every 20 ms is what reaches the
    // dialog from inside that event loop.
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&timer, &seen, action] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(widget);
            // Only the visible preview dialog named "PrintPreview" is taken, so other top-level
            // windows are ignored.
            if (preview && preview->objectName() == QLatin1String("PrintPreview") && preview->isVisible()) {
                // The timer is stopped before the action runs, so the action runs once. reject()
                // then closes the preview, which lets PrintGrid return.
                timer.stop();
                seen = true;
                action(preview);
                preview->reject();
                return;
            }
        }
    });
    timer.start();
}

} // namespace

class TestPrintGrid : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // What the client does at start: "宋体" is printed with the Chinese serif face.
        QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC"));
    }

    void footerText_data() {
        // clang-format off
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("expected");
        // &[Page] becomes the current page number and &[Pages] the total count; a pattern without
        // &[Page] ignores the page number.
        QTest::newRow("first of many") << "第&[Page]页，共&[Pages]页" << 1 << 12 << "第1页，共12页";
        QTest::newRow("last") << "第&[Page]页，共&[Pages]页" << 12 << 12 << "第12页，共12页";
        QTest::newRow("only the count") << "共&[Pages]页" << 3 << 7 << "共7页";
        // clang-format on
    }
    void footerText() {
        QFETCH(QString, pattern);
        QFETCH(int, page);
        QFETCH(int, pages);
        QFETCH(QString, expected);
        QCOMPARE(pageFooterText(pattern, page, pages), expected);
    }

    void everyRowOnNumberedPages_data() {
        // clang-format off
        QTest::addColumn<GridPrintFit>("fit");
        QTest::newRow("rows grow to text") << GridPrintFit::RowsGrowToText;
        QTest::newRow("scale columns") << GridPrintFit::ScaleColumns;
        // clang-format on
    }
    void everyRowOnNumberedPages() {
        QFETCH(GridPrintFit, fit);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString pdf = folder.filePath(QStringLiteral("register.pdf"));
        const int rows = 300;
        const GridTable table = registerTable(rows);
        // The last argument turns on the rule under the caption.
        QVERIFY(renderGridToPdf(Caption, table, pdf, fit, true));

        const int pages = pdfPageCount(pdf);
        QVERIFY2(pages > 1, "300 rows need more than one page");
        const QStringList texts = pdfPages(pdf);
        QCOMPARE(texts.size(), pages);

        // The pattern matches only the record codes: "合同档案300号" and amounts such as "4.50" have no
        // four digits after an A at a word boundary.
        static const QRegularExpression code(QStringLiteral("\\bA(\\d{4})\\b"));
        int expectedRow = 1;
        for (int page = 0; page < pages; ++page) {
            const QString& text = texts[page];
            QVERIFY2(text.contains(Caption),
                     qPrintable(QStringLiteral("caption missing on page %1").arg(page + 1)));
            QVERIFY2(text.contains(QStringLiteral("档案名称")),
                     qPrintable(QStringLiteral("column titles missing on page %1").arg(page + 1)));
            const QString footer = QStringLiteral("第%1页，共%2页").arg(page + 1).arg(pages);
            QVERIFY2(text.contains(footer), qPrintable(footer + QStringLiteral(" missing")));
            // The rows follow each other in order, none missing, none twice.
            for (auto it = code.globalMatch(text); it.hasNext();)
                QCOMPARE(it.next().captured(1).toInt(), expectedRow++);
            // The footer row follows the last record, on the last page only.
            QCOMPARE(text.contains(QStringLiteral("合计")), page == pages - 1);
        }
        // The last code seen must be 300, which confirms that no row was dropped after the final
        // page check.
        QCOMPARE(expectedRow - 1, rows);
        QVERIFY(texts.last().contains(QStringLiteral("合同档案300号")));
        QVERIFY(texts.last().indexOf(QStringLiteral("合计")) > texts.last().indexOf(QStringLiteral("A0300")));
        // footers[0][3] is the total, "67725.00" for 300 rows.
        QVERIFY(texts.last().contains(table.footers[0][3]));
    }

    void documentName_data() {
        // clang-format off
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("version") << "档案管理系统V1.0" << "档案管理系统V1.0.pdf";
        QTest::newRow("no dot") << "档案借阅登记表" << "档案借阅登记表.pdf";
        QTest::newRow("dot then blank") << "1. 档案" << "1. 档案.pdf";
        QTest::newRow("two dots") << "V1.0.2" << "V1.0.2.pdf";
        // clang-format on
    }
    void documentName() {
        QFETCH(QString, caption);
        QFETCH(QString, proposed);
        // The file name Qt's print dialog proposes for a document name.
        const QString name = printDocumentName(caption);
        // Strips a final dot followed by non-blank characters, as the dialog would. If the name
        // were the caption unchanged, "档案管理系统V1.0" would lose ".0", while "1. 档案" would not match
        // at all because a blank follows its dot.
        const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("(.*)\\.\\S+")).match(name);
        QCOMPARE((match.hasMatch() ? match.captured(1) : name) + QStringLiteral(".pdf"), proposed);
    }

    void textExtractsAsPrinted_data() {
        // clang-format off
        QTest::addColumn<QString>("text");
        // Each of these shares its glyph with a Kangxi or supplementary radical in CJK fonts.
        QTest::newRow("file") << "文件";
        QTest::newRow("date") << "日期";
        QTest::newRow("page") << "页";
        QTest::newRow("gold and water") << "金水";
        QTest::newRow("person and hand") << "人手";
        // clang-format on
    }
    void textExtractsAsPrinted() {
        QFETCH(QString, text);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString pdf = folder.filePath(QStringLiteral("text.pdf"));
        GridTable table = registerTable(3);
        table.rows[1][1] = text + QStringLiteral("档案");
        const QString caption = text + QStringLiteral("清单");
        QVERIFY(renderGridToPdf(caption, table, pdf, GridPrintFit::RowsGrowToText, true));
        const QString extracted =
            QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}));
        QVERIFY2(extracted.contains(caption), qPrintable(extracted));
        QVERIFY2(extracted.contains(text + QStringLiteral("档案")), qPrintable(extracted));
        QVERIFY2(extracted.contains(QStringLiteral("第1页，共1页")), qPrintable(extracted));
        // 0x2E80–0x2FDF spans the CJK Radicals Supplement and Kangxi Radicals blocks. No extracted
        // character may fall in them, even though the fonts draw such radicals with the same
        // glyphs as ordinary characters.
        for (const QChar c : extracted)
            QVERIFY2(c.unicode() < 0x2E80 || c.unicode() > 0x2FDF, qPrintable(extracted));
    }

    void cmapRemapped_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("entries");
        QTest::addColumn<QByteArray>("expected");
        // Each destination code found in the map is replaced, and every form is written back as a
        // single bfchar list.
        QTest::newRow("single") << QByteArray("1 beginbfchar\n<0003> <2F42>\nendbfchar\n")
                                << QByteArray("<0003> <6587>\n");
        // An array range maps each source code to its own element: 0001 → first element, 0002 →
        // second, and so on, with each element looked up in the map on its own.
        QTest::newRow("array") << QByteArray("1 beginbfrange\n<0001> <0003> [<0041> <2EDA> <4EF6>]\nendbfrange\n")
                               << QByteArray("<0001> <0041>\n<0002> <9875>\n<0003> <4EF6>\n");
        // A linear range gives consecutive destinations: 0010 starts at 2F42 and 0011 gets 2F43.
        // Each one is then looked up separately, so the two may map to unrelated codes.
        QTest::newRow("linear") << QByteArray("1 beginbfrange\n<0010> <0011> <2F42>\nendbfrange\n")
                                << QByteArray("<0010> <6587>\n<0011> <6597>\n");
        // Only destinations are rewritten. A source glyph number that happens to lie in the
        // radical block stays as it is.
        QTest::newRow("glyph number in the radical block") << QByteArray("1 beginbfchar\n<2F42> <0041>\nendbfchar\n")
                                                            << QByteArray("<2F42> <0041>\n");
        // clang-format on
    }
    void cmapRemapped() {
        QFETCH(QByteArray, entries);
        QFETCH(QByteArray, expected);
        const QHash<char16_t, char16_t> map{{0x2F42, 0x6587}, {0x2F43, 0x6597}, {0x2EDA, 0x9875}};
        const QByteArray head = "begincmap\n1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        const QByteArray tail = "endcmap\nend\n";
        const QByteArray remapped = remapCMap(head + entries + tail, map);
        // The codespace header and the closing lines must pass through unchanged around the
        // rewritten entries.
        QVERIFY2(remapped.startsWith(head), remapped.constData());
        QVERIFY2(remapped.endsWith(tail), remapped.constData());
        QVERIFY2(remapped.contains(" beginbfchar\n" + expected + "endbfchar\n"), remapped.constData());
    }

    void cjkFontEmbedded() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString pdf = folder.filePath(QStringLiteral("fonts.pdf"));
        QVERIFY(renderGridToPdf(Caption, registerTable(5), pdf, GridPrintFit::RowsGrowToText, true));
        const QStringList lines =
            QString::fromUtf8(runTool(QStringLiteral("pdffonts"), {pdf})).split(QLatin1Char('\n'));
        bool embedded = false;
        for (const QString& line : lines) {
            // name type … emb sub uni object ID
            const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // The font type may contain a blank, as in "CID TrueType", so the emb column is
            // counted from the end. It is followed by sub, uni and the two parts of the object ID,
            // which puts it at size − 5.
            if (fields.size() >= 6 && fields.first().contains(QLatin1String("CJK"), Qt::CaseInsensitive) &&
                fields.at(fields.size() - 5) == QLatin1String("yes"))
                embedded = true;
        }
        QVERIFY2(embedded, qPrintable(lines.join(QLatin1Char('\n'))));
    }

    void longCellGrowsItsRow_data() {
        // clang-format off
        QTest::addColumn<GridPrintFit>("fit");
        QTest::addColumn<bool>("grows");
        QTest::newRow("rows grow to text") << GridPrintFit::RowsGrowToText << true;
        QTest::newRow("scale columns") << GridPrintFit::ScaleColumns << false;
        // clang-format on
    }
    void longCellGrowsItsRow() {
        QFETCH(GridPrintFit, fit);
        QFETCH(bool, grows);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString pdf = folder.filePath(QStringLiteral("long.pdf"));
        GridTable table = registerTable(5);
        QStringList words;
        for (int i = 1; i <= 200; ++i)
            words << QStringLiteral("w%1").arg(i);
        // Two hundred short words in row 3's name column, far more than one line of that column
        // holds.
        table.rows[2][1] = words.join(QLatin1Char(' '));
        QVERIFY(renderGridToPdf(Caption, table, pdf, fit, true));

        const auto boxes = wordBoxes(pdf);
        const double row1 = topOf(boxes, QStringLiteral("A0001"));
        const double row2 = topOf(boxes, QStringLiteral("A0002"));
        const double row3 = topOf(boxes, QStringLiteral("A0003"));
        const double row4 = topOf(boxes, QStringLiteral("A0004"));
        QVERIFY(row1 > 0 && row2 > row1 && row3 > row2 && row4 > row3);
        // The distance between two ordinary rows is the height of one single-line row.
        const double single = row2 - row1;
        // Lines the long cell's words were put on.
        QList<double> lineTops;
        for (const QString& word : words) {
            // In single-line mode, words cut off at the cell edge are absent from the output, so
            // only the printed words give line tops.
            const double top = topOf(boxes, word);
            if (top >= 0 && !lineTops.contains(top))
                lineTops.append(top);
        }
        if (grows) {
            QVERIFY2(lineTops.size() >= 4, "the long text is wrapped onto several lines");
            QVERIFY(topOf(boxes, QStringLiteral("w200")) > 0); // nothing of it is lost
            // A text on four or more lines must push row 4 down by more than two ordinary row
            // heights.
            QVERIFY2(row4 - row3 > 2 * single, "the row grew to its text");
        } else {
            QCOMPARE(lineTops.size(), 1);
            // The single line must sit level with row 3's code, and the next row must follow at
            // the normal distance to within half a point.
            QVERIFY(qAbs(lineTops.first() - row3) < 1.0);
            QVERIFY2(qAbs((row4 - row3) - single) < 0.5, "single-line rows keep one height");
        }
    }

    // Columns whose values fit keep them on one line; the columns of long texts share the rest.
    void columnWidthsShared_data() {
        // clang-format off
        QTest::addColumn<QList<qreal>>("natural");
        QTest::addColumn<QList<qreal>>("weights");
        QTest::addColumn<qreal>("available");
        QTest::addColumn<QList<qreal>>("expected");
        // 10 + 20 fit in 50, and the remaining 20 is split 1:1, giving 20 and 30.
        QTest::newRow("everything fits: the rest by weight") << QList<qreal>{10, 20} << QList<qreal>{1, 1} << qreal(50)
                                                              << QList<qreal>{20, 30};
        // 10 and 12 fit, so the long middle column gets the rest: 100 − 22 = 78.
        QTest::newRow("short values keep their width") << QList<qreal>{10, 500, 12} << QList<qreal>{1, 2, 1} << qreal(100)
                                                        << QList<qreal>{10, 78, 12};
        // An equal share is 30, and 5 fits, leaving 85 for two columns. The share of 42.5 then
        // fits 35, which leaves 50 for the third column; its 100 does not fit, so it takes the 50.
        QTest::newRow("space freed by a short column lets another fit") << QList<qreal>{35, 100, 5} << QList<qreal>{1, 1, 1}
                                                                         << qreal(90) << QList<qreal>{35, 50, 5};
        // The register on A4 portrait: one 50-character name must not squeeze the number or the date.
        QTest::newRow("long name gives way") << QList<qreal>{20, 28, 160, 20, 15, 40, 60}
                                              << QList<qreal>{110, 110, 384, 99, 72, 173, 198} << qreal(180)
                                              << QList<qreal>{20, 28, 57 * 384.0 / 582, 20, 15, 40, 57 * 198.0 / 582};
        // Neither column fits, so 100 is split 1 : 3, giving 25 and 75.
        QTest::newRow("nothing fits: by weight") << QList<qreal>{300, 300} << QList<qreal>{1, 3} << qreal(100)
                                                  << QList<qreal>{25, 75};
        // clang-format on
    }
    void columnWidthsShared() {
        QFETCH(QList<qreal>, natural);
        QFETCH(QList<qreal>, weights);
        QFETCH(qreal, available);
        QFETCH(QList<qreal>, expected);
        const std::vector<qreal> widths = shareColumnWidths({natural.cbegin(), natural.cend()},
                                                            {weights.cbegin(), weights.cend()}, available);
        QCOMPARE(widths.size(), std::size_t(expected.size()));
        for (int c = 0; c < expected.size(); ++c)
            QVERIFY2(qAbs(widths[std::size_t(c)] - expected[c]) < 1e-6,
                     qPrintable(QStringLiteral("column %1: %2").arg(c).arg(widths[std::size_t(c)])));
    }

    void headerRule_data() {
        // clang-format off
        QTest::addColumn<bool>("headerRule");
        QTest::newRow("with rule") << true;
        QTest::newRow("statistics window: no rule") << false;
        // clang-format on
    }
    void headerRule() {
        QFETCH(bool, headerRule);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString pdf = folder.filePath(QStringLiteral("rule.pdf"));
        const GridTable table = registerTable(5);
        QVERIFY(renderGridToPdf(Caption, table, pdf, GridPrintFit::ScaleColumns, headerRule));
        const QImage page = renderFirstPage(pdf, folder.path());
        QVERIFY(!page.isNull());
        const QList<int> lines = fullWidthLines(page);
        // The grid draws a line above the titles and one under the titles and each row (the footer
        // row included); the rule adds one above them all.
        const int gridLines = 1 + 1 + 5 + 1;
        QCOMPARE(lines.size(), gridLines + (headerRule ? 1 : 0));
        if (headerRule) {
            // The rule lies between the caption and the grid, with space on both sides.
            QVERIFY(lines[1] - lines[0] > 3);
            QVERIFY(lines[0] > 10);
        }
    }

    void rowsFillThePageAboveItsFooter() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString pdf = folder.filePath(QStringLiteral("fill.pdf"));
        QVERIFY(renderGridToPdf(Caption, registerTable(300), pdf, GridPrintFit::RowsGrowToText, true));
        const int pages = pdfPageCount(pdf);
        const auto boxes = wordBoxes(pdf);
        // Finds the page footer on page 1, and below it takes the lowest bottom edge of any word
        // above that footer.
        const double footerTop = topOf(boxes, QStringLiteral("第1页，共%1页").arg(pages));
        QVERIFY(footerTop > 0);
        double lowest = 0;
        for (const auto& [text, box] : boxes) {
            if (box.top < footerTop)
                lowest = std::max(lowest, box.bottom);
        }
        const double rowPitch = topOf(boxes, QStringLiteral("A0002")) - topOf(boxes, QStringLiteral("A0001"));
        QVERIFY(rowPitch > 0);
        // One millimetre in points, the unit pdftotext reports.
        const double mm = 72 / 25.4;
        // The rows keep clear of the page footer, and the page takes as many rows as it can hold.
        QVERIFY2(lowest < footerTop - 2 * mm,
                 qPrintable(QStringLiteral("%1 / %2").arg(lowest).arg(footerTop)));
        // A gap of 4 mm plus one row pitch or more would leave room for another row; for a
        // 15-point pitch the gap must stay below about 26.3 points.
        QVERIFY2(footerTop - lowest < 4 * mm + rowPitch,
                 qPrintable(QStringLiteral("%1 / %2").arg(lowest).arg(footerTop)));
    }

    void printerPageRange() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString pdf = folder.filePath(QStringLiteral("range.pdf"));
        const GridTable table = registerTable(300);
        GridPrintOptions options;
        options.caption = Caption;
        GridPrintLayout layout(table, options);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // Only pages 2 and 3 go to the file, yet their footers still show the full page count of
        // the layout.
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        QVERIFY(layout.print(printer));
        const int pages = layout.pageCount();
        QVERIFY(pages > 3);
        QCOMPARE(pdfPageCount(pdf), 2);
        const QStringList texts = pdfPages(pdf);
        QCOMPARE(texts.size(), 2);
        QVERIFY(texts[0].contains(QStringLiteral("第2页，共%1页").arg(pages)));
        QVERIFY(texts[1].contains(QStringLiteral("第3页，共%1页").arg(pages)));
        // A0001 sits on page 1, so its absence shows that page 1 was not printed.
        QVERIFY(!texts[0].contains(QStringLiteral("A0001")));
    }

    void rowTallerThanPageIsCut() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString pdf = folder.filePath(QStringLiteral("tall.pdf"));
        GridTable table = registerTable(3);
        QStringList lines;
        for (int i = 0; i < 400; ++i)
            lines << QStringLiteral("第%1行").arg(i);
        // Four hundred lines make row 2 taller than a page. It is cut to fit a page of its own,
        // with row 1 before it and row 3 plus the footer row on the page after.
        table.rows[1][1] = lines.join(QLatin1Char('\n'));
        QVERIFY(renderGridToPdf(Caption, table, pdf, GridPrintFit::RowsGrowToText, true));
        // Row 1, the cut row 2 on a page of its own, row 3 and the footer row.
        const QStringList texts = pdfPages(pdf);
        QCOMPARE(texts.size(), 3);
        QCOMPARE(pdfPageCount(pdf), 3);
        QVERIFY(texts[1].contains(QStringLiteral("A0002")));
        QVERIFY(texts[2].contains(QStringLiteral("A0003")));
        QVERIFY(texts[2].contains(QStringLiteral("第3页，共3页")));
    }

    void emptyGridPrintsOnePage() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString pdf = folder.filePath(QStringLiteral("empty.pdf"));
        GridTable table = registerTable(0);
        // With neither rows nor footer rows, the layout must still give one page carrying the
        // caption, the column titles and the page footer.
        table.footers.clear();
        QVERIFY(renderGridToPdf(Caption, table, pdf, GridPrintFit::RowsGrowToText, true));
        const QStringList texts = pdfPages(pdf);
        QCOMPARE(texts.size(), 1);
        QVERIFY(texts[0].contains(Caption));
        QVERIFY(texts[0].contains(QStringLiteral("档案编号")));
        QVERIFY(texts[0].contains(QStringLiteral("第1页，共1页")));
    }

    void previewOfEmptyGridWithoutMessage() {
        GridFixture fixture(0);
        int messages = 0;
        // The hook counts every message the code would show and answers Ok, so a message box
        // cannot block the run; the count must stay 0.
        ScopedMessageHook hook([&messages](const MessageRequest&) {
            ++messages;
            return MessageResult::Ok;
        });
        QTimer timer;
        bool seen = false;
        bool modal = false;
        QString title;
        int previewPages = 0;
        whenPreviewShown(timer, seen, [&](QPrintPreviewDialog* preview) {
            // Records the modal state, title and page count while the dialog is still open, since
            // `timer` and `seen` are only read after PrintGrid returns.
            modal = QApplication::activeModalWidget() == preview;
            title = preview->windowTitle();
            if (auto* widget = preview->findChild<QPrintPreviewWidget*>())
                previewPages = widget->pageCount();
        });
        PrintGrid(Caption, fixture.grid);
        QVERIFY(seen);
        QVERIFY(modal);
        QCOMPARE(title, QStringLiteral("打印预览"));
        QCOMPARE(previewPages, 1);
        QCOMPARE(messages, 0);
    }

    void previewLaysOutAgainForNewPaper() {
        GridFixture fixture(300);
        QTimer timer;
        bool seen = false;
        int portrait = 0;
        int landscape = 0;
        int portraitAgain = 0;
        whenPreviewShown(timer, seen, [&](QPrintPreviewDialog* preview) {
            auto* widget = preview->findChild<QPrintPreviewWidget*>();
            if (!widget)
                return;
            // Each switch of paper orientation must lay the pages out again before pageCount is
            // read.
            widget->setPortraitOrientation();
            portrait = widget->pageCount();
            widget->setLandscapeOrientation();
            landscape = widget->pageCount();
            widget->setPortraitOrientation();
            portraitAgain = widget->pageCount();
        });
        PrintGrid(Caption, fixture.grid, PrintFit::RowsGrowToText, true);
        QVERIFY(seen);
        // All 300 rows are laid out (more than one page), and a wider, lower page holds fewer rows.
        QVERIFY(portrait > 1);
        QVERIFY(landscape > portrait);
        // Returning to portrait must give the same count as before, so a second layout on the same
        // paper matches the first.
        QCOMPARE(portraitAgain, portrait);
    }
};

QTEST_MAIN(TestPrintGrid)
#include "tst_printgrid.moc"
