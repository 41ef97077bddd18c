// The grid file writers, checked by reading their files back with outside readers (freexl and
// LibreOffice) and by parsing the text formats byte by byte; the all-or-nothing file replacement
// (cancel, failure, replacement of an existing file); worksheets beyond the xls row limit; and the
// grid content that export reads from a DBGridEh.

#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "dataset/Field.h"
#include "widgets/DBGridEh.h"
#include "widgets/GridContent.h"
#include "widgets/GridFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <freexl.h>
#include <map>

using namespace nv;

Q_DECLARE_METATYPE(nv::GridFileFormat)

namespace {

using Rows = QList<QStringList>;

// Chinese text, a character beyond the basic plane, a double quote, a comma, a line break inside a
// cell, an empty cell, characters special to HTML and RTF, a number column and a footer row.
GridTable sampleTable() {
    // Each test that reads the table gets this one object through m_table, so every expected text
    // below is written against these cells.
    GridTable table;
    auto column = [](const QString& title, int width, bool numeric = false) {
        GridTable::Column c;
        c.title = title;
        c.width = width;
        c.numeric = numeric;
        // Only the number column gets right alignment; the markup test looks for it as
        // align="right" in HTML and as \qr in RTF.
        if (numeric)
            c.alignment = Qt::AlignRight | Qt::AlignVCenter;
        return c;
    };
    // The markup test expects RTF right cell edges of 900, 2700, 5100 and 6300, which are the
    // running sums of these widths times 15: 60 gives 900, 180 gives 2700, 340 gives 5100 and 420
    // gives 6300.
    table.columns = {column(QStringLiteral("编号"), 60), column(QStringLiteral("资产名称"), 120),
                     column(QStringLiteral("备注 \"说明\""), 160), column(QStringLiteral("金额"), 80, true)};
    table.rows = {
        {QStringLiteral("A001"), QStringLiteral("会计凭证"), QStringLiteral("他说\"好\""),
         QStringLiteral("1234.5")},
        {QStringLiteral("A002"), QStringLiteral("合同, 协议"), QString(), QStringLiteral("0.25")},
        {QStringLiteral("A003"), QStringLiteral("第一行\n第二行"), QStringLiteral("吉祥𠮷字"),
         QStringLiteral("-3")},
        {QStringLiteral("A004"), QStringLiteral("a\\b{c}<d>&e"), QStringLiteral("tab\there"),
         QStringLiteral("100")},
    };
    // The footer is fixed text, and it equals the sum of the amounts: 1234.5 + 0.25 − 3 + 100 =
    // 1331.75. The writers receive it as text, so every format must show exactly these characters.
    table.footers = {{QStringLiteral("合计"), QString(), QString(), QStringLiteral("1331.75")}};
    return table;
}

// The cells a file should hold: the title row, the records, the footer rows.
Rows expectedRows(const GridContent& content) {
    // The title row always comes first, even with no records, so a table has 1 + rowCount +
    // footerRowCount rows. For sampleTable that is 1 + 4 + 1 = 6.
    Rows rows;
    QStringList titles;
    for (int c = 0; c < content.columnCount(); ++c)
        titles << content.columnTitle(c);
    rows << titles;
    for (int r = 0; r < content.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < content.columnCount(); ++c)
            row << content.cell(r, c);
        rows << row;
    }
    for (int r = 0; r < content.footerRowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < content.columnCount(); ++c)
            row << content.footerCell(r, c);
        rows << row;
    }
    return rows;
}

// A large table whose cells are made when read, so that tests beyond the xls row limit stay cheap.
class GeneratedTable : public GridContent {
public:
    // Nothing is stored but the count. Each cell is computed on demand, so 70,000 rows cost no
    // memory.
    explicit GeneratedTable(int rows) : m_rows(rows) {}
    int columnCount() const override { return 2; }
    QString columnTitle(int column) const override {
        return column == 0 ? QStringLiteral("序号") : QStringLiteral("名称");
    }
    int columnWidth(int) const override { return 80; }
    Qt::Alignment columnAlignment(int) const override { return Qt::AlignLeft; }
    bool columnNumeric(int) const override { return false; }
    int rowCount() const override { return m_rows; }
    QString cell(int row, int column) const override {
        // Column 0 numbers the records from 1, so each record is unique and the xls test can check
        // order. Column 1 repeats after 1000 rows, which keeps its texts short.
        return column == 0 ? QString::number(row + 1) : QStringLiteral("档案%1").arg(row % 1000);
    }
    // There is always one footer row, so a writer sees rowCount + 1 rows in all. With 2,500
    // records, progress therefore reports a total of 2501.
    int footerRowCount() const override { return 1; }
    QString footerCell(int, int column) const override {
        return column == 0 ? QStringLiteral("合计") : QString();
    }

private:
    int m_rows;
};

// ---- Readers ----------------------------------------------------------------------------------------------

struct XlsSheet {
    QString name;
    Rows rows;
};

// Every worksheet of an xls file as freexl reads it (empty cells as empty texts), or an error text.
QString readXls(const QString& path, std::vector<XlsSheet>& sheets) {
    const void* handle = nullptr;
    // The path goes through QFile::encodeName so that a Chinese file name reaches the C library in
    // the local 8-bit encoding.
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle);
    if (opened != FREEXL_OK) {
        freexl_close(handle);
        return QStringLiteral("freexl cannot open %1: error %2").arg(path).arg(opened);
    }
    unsigned int count = 0;
    // A file that opens but reports zero worksheets is also an error, so a caller never gets an
    // empty sheet list with success.
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0) {
        freexl_close(handle);
        return QStringLiteral("freexl finds no worksheet in %1").arg(path);
    }
    for (unsigned short index = 0; index < count; ++index) {
        XlsSheet sheet;
        const char* name = nullptr;
        freexl_get_worksheet_name(handle, index, &name);
        sheet.name = QString::fromUtf8(name);
        // The dimension and cell calls below work on the selected worksheet, so each sheet must be
        // selected before it is read.
        freexl_select_active_worksheet(handle, index);
        unsigned int rows = 0;
        unsigned short columns = 0;
        // Every row is read across the full width the sheet reports, so freexl's rows need no
        // padding, unlike LibreOffice's.
        freexl_worksheet_dimensions(handle, &rows, &columns);
        for (unsigned int r = 0; r < rows; ++r) {
            QStringList row;
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue value;
                // The first cell that cannot be read ends the whole read with an error, and the
                // handle is closed first.
                if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK) {
                    freexl_close(handle);
                    return QStringLiteral("freexl cannot read cell %1,%2").arg(r).arg(c);
                }
                // Inline and shared-string texts both count as text, and a blank cell becomes an
                // empty string. Any other type, such as a number, becomes a "<type N>" marker, so
                // it fails to match the expected text and shows the type in the test output.
                if (value.type == FREEXL_CELL_TEXT || value.type == FREEXL_CELL_SST_TEXT)
                    row << QString::fromUtf8(value.value.text_value);
                else if (value.type == FREEXL_CELL_NULL)
                    row << QString();
                else
                    row << QStringLiteral("<type %1>").arg(value.type);
            }
            sheet.rows << row;
        }
        sheets.push_back(sheet);
    }
    freexl_close(handle);
    return QString();
}

// Parses CSV text: fields separated by `separator`, quoted fields may hold separators, doubled quotes
// and line breaks; rows end with CR LF or LF. Trailing empty fields of LibreOffice's rows are kept.
Rows parseCsv(const QString& text, QChar separator = QLatin1Char(',')) {
    Rows rows;
    QStringList row;
    QString field;
    // While quoted is set, separators and line breaks are kept as part of the field. The quoted
    // branch runs before any other check, which is what lets "第一行\n第二行" stay in one cell.
    bool quoted = false;
    // any records whether the current line holds anything yet. A final line without a line break
    // is still added, but a trailing CR LF adds no extra empty row: "a,b\r\n" and "a,b" both give
    // one row [a|b].
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes, two quotes in a row stand for one literal quote; the index skips
                // the second one.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    // A lone quote closes the quoted part. Any characters after it, up to the next
                    // separator, are appended as plain text.
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        // A quote anywhere in an unquoted field opens quoting, not only at the start of the field.
        if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == separator) {
            row << field;
            field.clear();
            any = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF counts as one line break, and a bare CR or a bare LF also ends a row. A blank
            // line gives a row of one empty field.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            row << field;
            rows << row;
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    if (any) {
        row << field;
        rows << row;
    }
    return rows;
}

// This returns an empty string if the file cannot be opened. The byte-order mark is stripped so
// that the first title compares equal to the expected text.
QString readUtf8(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}

// An unreadable file gives empty bytes, so the byte comparisons fail rather than stop the test.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs LibreOffice headless on `inputs`, converting them to CSV (comma, double quote, UTF-8) in
// `outDir`; empty on success, else what went wrong. Missing LibreOffice is an error, not a skip.
QString libreOfficeToCsv(const QStringList& inputs, const QString& inFilter, const QString& outDir,
                         const QString& profileDir) {
    // Only the search path is consulted, and a missing program is reported as an error so the
    // LibreOffice tests fail instead of passing unchecked.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return QStringLiteral("soffice (LibreOffice) is not installed");
    // The profile goes into the test's own folder, passed as a file URL, so the run starts from a
    // fresh profile rather than the user's.
    QStringList arguments{QStringLiteral("-env:UserInstallation=") +
                              QUrl::fromLocalFile(profileDir).toString(),
                          QStringLiteral("--headless"), QStringLiteral("--norestore")};
    // With no input filter, LibreOffice picks the import by itself; this is how xls and xlsx are
    // read.
    if (!inFilter.isEmpty())
        arguments << QStringLiteral("--infilter=") + inFilter;
    // LibreOffice names each output after its input's base name with .csv, which is why written()
    // gives each format a different base name.
    arguments << QStringLiteral("--convert-to") << QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76")
              << QStringLiteral("--outdir") << outDir << inputs;
    QProcess process;
    process.start(soffice, arguments);
    // The wait lasts up to 120,000 ms, that is two minutes. A timeout is returned as an error.
    if (!process.waitForFinished(120000))
        return QStringLiteral("soffice did not finish: %1").arg(process.errorString());
    // A zero exit code is not proof of output. The caller also checks that each CSV file exists.
    if (process.exitCode() != 0)
        return QStringLiteral("soffice failed: %1").arg(QString::fromUtf8(process.readAllStandardError()));
    return QString();
}

// Pads every row to `columns` fields (readers leave trailing empty cells out).
Rows padded(Rows rows, int columns) {
    // Rows that are longer than columns are left as they are, so extra fields still show up as a
    // mismatch.
    for (QStringList& row : rows) {
        while (row.size() < columns)
            row << QString();
    }
    return rows;
}

// Each row becomes one bracketed line, so a failing QCOMPARE prints the whole table and shows
// where the cells differ.
QString describe(const Rows& rows) {
    QStringList lines;
    for (const QStringList& row : rows)
        lines << QStringLiteral("[") + row.join(QStringLiteral("|")) + QStringLiteral("]");
    return lines.join(QLatin1Char('\n'));
}

// std::map keeps its keys in enum order, so the data rows built from it come in that order, one
// per format. Html is written with the extension "htm".
const std::map<GridFileFormat, QString> Extensions{
    {GridFileFormat::Xls, QStringLiteral("xls")},  {GridFileFormat::Csv, QStringLiteral("csv")},
    {GridFileFormat::Html, QStringLiteral("htm")}, {GridFileFormat::Rtf, QStringLiteral("rtf")},
    {GridFileFormat::Text, QStringLiteral("txt")}, {GridFileFormat::Xlsx, QStringLiteral("xlsx")}};

void addFormatRows() {
    // Each data row is named by its extension and carries only the format.
    QTest::addColumn<GridFileFormat>("format");
    for (const auto& [format, extension] : Extensions)
        QTest::newRow(qPrintable(extension)) << format;
}

QStringList filesIn(const QString& folder) {
    // Hidden files are listed as well, so a left-over temporary file, hidden or not, makes the
    // comparison fail. Sorting by name keeps the list stable.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// The test case writes every format once into m_dir in initTestCase and converts the files with
// LibreOffice. The later tests then only read those files, except the tests that write their own
// files into separate temporary folders.
class TestGridFiles : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    GridTable m_table = sampleTable();
    // LibreOffice's CSV of each written file, by extension, or why there is none.
    QHash<QString, Rows> m_office;
    // Every extension converted in initTestCase ends up in exactly one of the two hashes: m_office
    // on success, m_officeError otherwise. Text is never converted and is not part of
    // libreOfficeReads.
    QHash<QString, QString> m_officeError;

    // Each format under its own base name, so that LibreOffice's CSV files do not collide.
    QString written(const QString& extension) const {
        // For example, "xls" gives 登记表-xls.xls and "xlsx" gives 登记表-xlsx.xlsx. Without the suffix,
        // both would become 登记表.csv in the output folder.
        return m_dir.filePath(QStringLiteral("登记表-%1.%1").arg(extension));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        for (const auto& [format, extension] : Extensions) {
            const GridWriteResult result =
                writeGridFile(m_table, format, written(extension), QStringLiteral("登记表"));
            // Any write that fails aborts the whole test case, since every later test reads these
            // files.
            QVERIFY2(result.ok(), qPrintable(extension + QStringLiteral(": ") + result.error));
        }
        // One LibreOffice run per input filter; each conversion lands in its own folder.
        struct Run {
            QStringList extensions;
            QString inFilter;
        };
        // xls and xlsx share one run because LibreOffice detects their type itself. The CSV input
        // is read with the same filter options as the output, so both sides use the same quoting
        // and encoding.
        const QList<Run> runs{
            {{QStringLiteral("xls"), QStringLiteral("xlsx")}, QString()},
            {{QStringLiteral("csv")}, QStringLiteral("Text - txt - csv (StarCalc):44,34,76")},
            {{QStringLiteral("htm")}, QStringLiteral("HTML (StarCalc)")},
            {{QStringLiteral("rtf")}, QStringLiteral("Rich Text Format (StarCalc)")}};
        const QString outDir = m_dir.filePath(QStringLiteral("office"));
        // The output folder is separate from m_dir's own files, so converting 登记表-csv.csv cannot
        // overwrite its input.
        QDir().mkpath(outDir);
        for (const Run& run : runs) {
            QStringList inputs;
            for (const QString& extension : run.extensions)
                inputs << written(extension);
            const QString error =
                libreOfficeToCsv(inputs, run.inFilter, outDir, m_dir.filePath(QStringLiteral("lo")));
            for (const QString& extension : run.extensions) {
                const QString csv = outDir + QStringLiteral("/登记表-%1.csv").arg(extension);
                // When a run fails, every extension in that run records the same message.
                if (!error.isEmpty())
                    m_officeError.insert(extension, error);
                else if (!QFile::exists(csv))
                    m_officeError.insert(extension,
                                         QStringLiteral("LibreOffice wrote no CSV for ") + extension);
                else
                    m_office.insert(extension, parseCsv(readUtf8(csv)));
            }
        }
    }

    void libreOfficeReads_data() {
        QTest::addColumn<QString>("extension");
        for (const char* extension : {"xls", "xlsx", "csv", "htm", "rtf"})
            QTest::newRow(extension) << QString::fromLatin1(extension);
    }

    // LibreOffice opens each file and finds every cell as written.
    void libreOfficeReads() {
        QFETCH(QString, extension);
        // If the conversion failed, its reason becomes the failure message instead of a table
        // mismatch.
        QVERIFY2(!m_officeError.contains(extension), qPrintable(m_officeError.value(extension)));
        Rows expected = expectedRows(m_table);
        // A tab is white space in HTML, and LibreOffice reads an RTF \tab as a space.
        if (extension == QLatin1String("htm") || extension == QLatin1String("rtf")) {
            for (QStringList& row : expected)
                row.replaceInStrings(QStringLiteral("\t"), QStringLiteral(" "));
        }
        // LibreOffice may leave out trailing empty cells, so its rows are padded to the column
        // count before comparing.
        QCOMPARE(describe(padded(m_office.value(extension), m_table.columnCount())), describe(expected));
    }

    void freexlReadsXls() {
        std::vector<XlsSheet> sheets;
        const QString error = readXls(written(QStringLiteral("xls")), sheets);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The sample is far below the row limit, so exactly one sheet must come back, named as
        // passed to writeGridFile.
        QCOMPARE(int(sheets.size()), 1);
        QCOMPARE(sheets[0].name, QStringLiteral("登记表"));
        QCOMPARE(describe(sheets[0].rows), describe(expectedRows(m_table)));
    }

    void textFormats_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QByteArray>("expected");
        // In CSV, every field is quoted, empty ones included, and inner quotes are doubled. A line
        // break inside a cell stays a bare LF inside the quotes, while rows end in CR LF, and a
        // tab is kept. The literal is split after the mark so that the following characters cannot
        // be taken as more hex digits.
        QTest::newRow("csv") << QStringLiteral("csv")
                             << QByteArray("\xEF\xBB\xBF"
                                           "\"编号\",\"资产名称\",\"备注 \"\"说明\"\"\",\"金额\"\r\n"
                                           "\"A001\",\"会计凭证\",\"他说\"\"好\"\"\",\"1234.5\"\r\n"
                                           "\"A002\",\"合同, 协议\",\"\",\"0.25\"\r\n"
                                           "\"A003\",\"第一行\n第二行\",\"吉祥𠮷字\",\"-3\"\r\n"
                                           "\"A004\",\"a\\b{c}<d>&e\",\"tab\there\",\"100\"\r\n"
                                           "\"合计\",\"\",\"\",\"1331.75\"\r\n");
        // The text format is tab-separated with no quoting. A line break or a tab inside a cell
        // becomes a space so that rows and columns keep their shape, and empty cells show as
        // adjacent tabs.
        QTest::newRow("txt") << QStringLiteral("txt")
                             << QByteArray("\xEF\xBB\xBF"
                                           "编号\t资产名称\t备注 \"说明\"\t金额\r\n"
                                           "A001\t会计凭证\t他说\"好\"\t1234.5\r\n"
                                           "A002\t合同, 协议\t\t0.25\r\n"
                                           "A003\t第一行 第二行\t吉祥𠮷字\t-3\r\n"
                                           "A004\ta\\b{c}<d>&e\ttab here\t100\r\n"
                                           "合计\t\t\t1331.75\r\n");
    }

    // CSV and plain text byte for byte: byte-order mark, quoting, separators, CR LF.
    void textFormats() {
        QFETCH(QString, extension);
        QFETCH(QByteArray, expected);
        QCOMPARE(readBytes(written(extension)), expected);
    }

    void markup_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QStringList>("parts");
        // The title comes from the sheet name. Quotes and <, > and & are escaped, while the
        // backslash and braces pass through. A line break becomes <br>, and only the number column
        // is right-aligned.
        QTest::newRow("htm") << QStringLiteral("htm")
                             << QStringList{QStringLiteral("<meta charset=\"utf-8\">"),
                                            QStringLiteral("<title>登记表</title>"),
                                            QStringLiteral("<th>备注 &quot;说明&quot;</th>"),
                                            QStringLiteral("<td>第一行<br>第二行</td>"),
                                            QStringLiteral("<td>a\\b{c}&lt;d&gt;&amp;e</td>"),
                                            QStringLiteral("<td align=\"right\">1234.5</td>")};
        // 吉 is U+5409; 𠮷 is U+20BB7, the surrogate pair D842 DFB7 as signed 16-bit numbers.
        QTest::newRow("rtf") << QStringLiteral("rtf") << QStringList{QStringLiteral("\\fcharset134"),
                                                                     QStringLiteral("\\u21513?"),
                                                                     QStringLiteral("\\u-10174?\\u-8265?"),
                                                                     QStringLiteral("a\\\\b\\{c\\}<d>&e"),
                                                                     QStringLiteral("\\cellx900"),
                                                                     QStringLiteral("\\cellx2700"),
                                                                     QStringLiteral("\\cellx5100"),
                                                                     QStringLiteral("\\cellx6300"),
                                                                     QStringLiteral("\\qr 1234.5\\cell")};
    }

    // What a reader does not show but the markup must hold: encoding, escapes, widths, alignment.
    void markup() {
        QFETCH(QString, extension);
        QFETCH(QStringList, parts);
        // Each expected piece only has to appear somewhere in the file. A failure names the piece
        // that is missing.
        const QString text = QString::fromUtf8(readBytes(written(extension)));
        for (const QString& part : parts)
            QVERIFY2(text.contains(part), qPrintable(QStringLiteral("missing: ") + part));
    }

    void cancelKeepsExistingFile_data() { addFormatRows(); }

    // Cancelling leaves an existing file as it was and writes no file where there was none; no
    // temporary file stays behind.
    void cancelKeepsExistingFile() {
        QFETCH(GridFileFormat, format);
        QTemporaryDir dir;
        // With 3,000 rows, the writer reaches its first progress report at 1,000 before it
        // finishes, which gives the callback a chance to cancel.
        const GeneratedTable table(3000);
        const QString existing = dir.filePath(QStringLiteral("old.") + gridFileExtension(format));
        const QByteArray old("old content \xE6\x97\xA7");
        {
            QFile file(existing);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        int calls = 0;
        // This callback returns false on its first call, and the expected call count of 1 checks
        // that the writer stops at the first false.
        const auto cancel = [&calls](qint64, qint64) {
            ++calls;
            return false;
        };
        const GridWriteResult over = writeGridFile(table, format, existing, QStringLiteral("表"), cancel);
        QCOMPARE(int(over.status), int(GridWriteResult::Status::Cancelled));
        QCOMPARE(calls, 1);
        QCOMPARE(readBytes(existing), old);

        const QString fresh = dir.filePath(QStringLiteral("new.") + gridFileExtension(format));
        const GridWriteResult none = writeGridFile(table, format, fresh, QStringLiteral("表"), cancel);
        QCOMPARE(int(none.status), int(GridWriteResult::Status::Cancelled));
        // After both cancelled writes, the folder holds only the old file: no new file and no
        // temporary file.
        QCOMPARE(filesIn(dir.path()), QStringList{QFileInfo(existing).fileName()});
    }

    void replacesExistingFile_data() {
        QTest::addColumn<GridFileFormat>("format");
        QTest::addColumn<QByteArray>("signature");
        // Each format is recognised by the bytes its file must start with.
        QTest::newRow("xls") << GridFileFormat::Xls << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
        QTest::newRow("csv") << GridFileFormat::Csv << QByteArray("\xEF\xBB\xBF\"");
        QTest::newRow("htm") << GridFileFormat::Html << QByteArray("<!DOCTYPE html>");
        QTest::newRow("rtf") << GridFileFormat::Rtf << QByteArray("{\\rtf1");
        QTest::newRow("txt") << GridFileFormat::Text << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("xlsx") << GridFileFormat::Xlsx << QByteArray("PK\x03\x04");
    }

    // An existing file is replaced by the complete new one, with the usual permissions of a new file.
    void replacesExistingFile() {
        QFETCH(GridFileFormat, format);
        QFETCH(QByteArray, signature);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("报表.") + gridFileExtension(format));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The old file is far larger than the new one, so any tail left over from writing in
            // place would still hold runs of 'x'.
            file.write(QByteArray(100000, 'x'));
        }
        const GridWriteResult result = writeGridFile(m_table, format, path, QStringLiteral("报表"));
        QVERIFY2(result.ok(), qPrintable(result.error));
        const QByteArray bytes = readBytes(path);
        QVERIFY(bytes.startsWith(signature));
        // This check for 100 'x' in a row shows the old content is gone entirely, not just
        // overwritten at the front.
        QVERIFY(!bytes.contains(QByteArray(100, 'x')));
        QCOMPARE(filesIn(dir.path()), QStringList{QFileInfo(path).fileName()});
        // Only the read-by-others bit is checked.
        QVERIFY(QFileInfo(path).permissions() & QFileDevice::ReadOther);
    }

    void missingFolderFails_data() { addFormatRows(); }

    void missingFolderFails() {
        QFETCH(GridFileFormat, format);
        QTemporaryDir dir;
        // The folder's name is Chinese, so the check below also shows that the error message keeps
        // non-Latin paths readable.
        const QString folder = dir.filePath(QStringLiteral("无此文件夹"));
        const GridWriteResult result =
            writeGridFile(m_table, format, folder + QStringLiteral("/表.") + gridFileExtension(format),
                          QStringLiteral("表"));
        QCOMPARE(int(result.status), int(GridWriteResult::Status::Failed));
        QVERIFY(result.error.contains(QStringLiteral("无此文件夹")));
        // A failed write must not create the missing folder.
        QVERIFY(!QFileInfo::exists(folder));
    }

    void progressReports_data() { addFormatRows(); }

    // Progress about every 1,000 rows (records and footer rows) and once at the end.
    void progressReports() {
        QFETCH(GridFileFormat, format);
        QTemporaryDir dir;
        // There are 2,500 records plus the one footer row, so the total is 2501. Reports come at
        // 1,000 and 2,000, and once more at the end with done equal to total; there is no report
        // at zero.
        const GeneratedTable table(2500);
        QList<QPair<qint64, qint64>> calls;
        const GridWriteResult result =
            writeGridFile(table, format, dir.filePath(QStringLiteral("p.") + gridFileExtension(format)),
                          QStringLiteral("表"), [&calls](qint64 done, qint64 total) {
                              calls.append({done, total});
                              // Returning true lets the write go on.
                              return true;
                          });
        QVERIFY2(result.ok(), qPrintable(result.error));
        const QList<QPair<qint64, qint64>> expected{{1000, 2501}, {2000, 2501}, {2501, 2501}};
        QCOMPARE(calls, expected);
    }

    // Beyond 65,536 rows an xls file goes on in a second worksheet that starts with the titles again.
    void xlsSheetsBeyondRowLimit() {
        QTemporaryDir dir;
        const GeneratedTable table(70000);
        const QString path = dir.filePath(QStringLiteral("big.xls"));
        const GridWriteResult result =
            writeGridFile(table, GridFileFormat::Xls, path, QStringLiteral("大表"));
        QVERIFY2(result.ok(), qPrintable(result.error));
        std::vector<XlsSheet> sheets;
        const QString error = readXls(path, sheets);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(int(sheets.size()), 2);
        QCOMPARE(sheets[0].name, QStringLiteral("大表"));
        QCOMPARE(sheets[1].name, QStringLiteral("大表(2)"));
        const QStringList titles{QStringLiteral("序号"), QStringLiteral("名称")};
        // The first sheet is full: one title row plus 65,535 records.
        QCOMPARE(sheets[0].rows.size(), 65536);
        // The second sheet holds its title row, the remaining 70,000 − 65,535 = 4,465 records and
        // the footer, 4,467 rows in all.
        QCOMPARE(sheets[1].rows.size(), 1 + (70000 - 65535) + 1);
        QCOMPARE(sheets[0].rows.first(), titles);
        QCOMPARE(sheets[1].rows.first(), titles);
        // Every record once, in order, across both sheets; the footer last.
        Rows body = sheets[0].rows.mid(1) + sheets[1].rows.mid(1);
        // Without the titles, 65,535 + 4,466 = 70,001 rows remain: every record plus the footer.
        QCOMPARE(body.size(), 70001);
        for (int row = 0; row < 70000; ++row) {
            const QStringList expected{table.cell(row, 0), table.cell(row, 1)};
            // Rows are checked one by one, and only the first mismatch is reported, with its
            // record number, instead of printing 70,000 rows.
            if (body[row] != expected)
                QFAIL(qPrintable(
                    QStringLiteral("record %1: %2").arg(row).arg(body[row].join(QLatin1Char('|')))));
        }
        QCOMPARE(body.last(), (QStringList{QStringLiteral("合计"), QString()}));
    }

    void xlsLongTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // 档 takes two bytes: 8,000 of them cross a record boundary wherever they start.
        const QString chinese = QString(8000, QChar(0x6863));
        const QString latin = QString(8192, QLatin1Char('a'));
        QTest::newRow("chinese") << chinese << chinese;
        QTest::newRow("latin") << latin << latin;
        // Here, 20,000 characters come back as the first 8,192. The limit is counted in UTF-16
        // units, as QString::size counts them.
        QTest::newRow("cut to 8192") << QString(20000, QChar(0x6863)) << QString(8192, QChar(0x6863));
        // A character beyond the basic plane is never cut in half.
        QTest::newRow("cut before a surrogate pair")
            << QString(8191, QLatin1Char('c')) + QStringLiteral("𠮷") << QString(8191, QLatin1Char('c'));
    }

    // Texts longer than a record go on in CONTINUE records and read back whole; Excel's own limit
    // is higher, but longer texts are cut so that every reader takes the file.
    void xlsLongTexts() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        GridTable table;
        table.columns = {GridTable::Column{QStringLiteral("长文本"), 300},
                         GridTable::Column{QStringLiteral("短"), 80}};
        // Short texts around the long one shift where the record boundaries fall.
        for (int i = 0; i < 500; ++i)
            table.rows.push_back({QStringLiteral("行%1").arg(i), QStringLiteral("x%1").arg(i)});
        // Counting the title row at index 0, records 0 to 499 sit at indexes 1 to 500. The long
        // text lands at index 501 and 末行 at 502, which gives the 503 rows checked below.
        table.rows.push_back({text, QStringLiteral("after")});
        table.rows.push_back({QStringLiteral("末行"), QStringLiteral("y")});
        const QString path = dir.filePath(QStringLiteral("long.xls"));
        const GridWriteResult result = writeGridFile(table, GridFileFormat::Xls, path, QStringLiteral("长"));
        QVERIFY2(result.ok(), qPrintable(result.error));
        std::vector<XlsSheet> sheets;
        const QString error = readXls(path, sheets);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(sheets[0].rows.size(), 503);
        QCOMPARE(sheets[0].rows[500], (QStringList{QStringLiteral("行499"), QStringLiteral("x499")}));
        // The lengths are compared first so that a mismatch prints two numbers rather than
        // thousands of characters. The equality check then uses QVERIFY for the same reason.
        QCOMPARE(sheets[0].rows[501].at(0).size(), expected.size());
        QVERIFY(sheets[0].rows[501].at(0) == expected);
        QCOMPARE(sheets[0].rows[502], (QStringList{QStringLiteral("末行"), QStringLiteral("y")}));
    }

    void sheetNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("chinese") << QStringLiteral("登记表") << QStringLiteral("登记表");
        QTest::newRow("forbidden characters")
            << QStringLiteral("a[b]:c*d?e/f\\g") << QStringLiteral("abcdefg");
        QTest::newRow("apostrophes at the ends") << QStringLiteral("'借出'") << QStringLiteral("借出");
        // An empty name falls back to Sheet1.
        QTest::newRow("empty") << QString() << QStringLiteral("Sheet1");
        // This name has 40 characters and is cut to its first 31.
        const QString longName = QStringLiteral("档案").repeated(20);
        QTest::newRow("longer than 31") << longName << longName.left(31);
    }

    void sheetNames() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("n.xls"));
        const GridWriteResult result = writeGridFile(m_table, GridFileFormat::Xls, path, name);
        QVERIFY2(result.ok(), qPrintable(result.error));
        std::vector<XlsSheet> sheets;
        QVERIFY(readXls(path, sheets).isEmpty());
        QCOMPARE(sheets.at(0).name, expected);
    }

    // Export reads what the grid shows: the visible columns in display order, the display texts, every
    // record that passes the dataset's filter, and the footer row while the footer is shown.
    void gridViewContent() {
        ClientDataSet dataSet(QStringLiteral("ZC_Item"));
        auto def = [](const QString& name, FieldType type, const QString& label, int size = 0) {
            FieldDef field;
            field.name = name;
            field.type = type;
            field.size = size;
            field.displayLabel = label;
            return field;
        };
        dataSet.addFieldDef(def(QStringLiteral("ID"), FieldType::Integer, QStringLiteral("序号")));
        dataSet.addFieldDef(def(QStringLiteral("bh"), FieldType::Text, QStringLiteral("资产编号"), 10));
        dataSet.addFieldDef(def(QStringLiteral("mc"), FieldType::Text, QStringLiteral("资产名称"), 20));
        dataSet.addFieldDef(def(QStringLiteral("rq"), FieldType::Date, QStringLiteral("登记日期")));
        FieldDef amount = def(QStringLiteral("je"), FieldType::Float, QStringLiteral("金额"));
        amount.displayFormat = QStringLiteral("#,0.00");
        dataSet.addFieldDef(amount);
        // The dataset is created after all field definitions have been added.
        dataSet.createDataSet();
        const QList<QVariantList> rows{{1, "A001", "合同", QDate(2024, 3, 5), 1234.5},
                                       {2, "A002", "隐藏", QDate(2024, 1, 1), 99.0},
                                       {3, "A003", "发票, \"乙\"", QDate(2023, 12, 31), 0.25}};
        for (const QVariantList& row : rows) {
            // Each record is appended, filled field by field in definition order, then posted.
            dataSet.append();
            for (int i = 0; i < row.size(); ++i)
                dataSet.field(i).setValue(row[i]);
            dataSet.post();
        }
        dataSet.mergeChangeLog();
        // The filter hides the 隐藏 record, but only once setFiltered(true) is called. So the export
        // must skip it, and the footer sum must leave out its 99.0.
        dataSet.events().onFilterRecord = [](ClientDataSet& data) {
            return data.fieldByName(QStringLiteral("mc")).asString() != QStringLiteral("隐藏");
        };
        dataSet.setFiltered(true);

        DataSource source;
        source.setDataSet(&dataSet);
        DBGridEh grid;
        grid.resize(600, 300);
        grid.setDataSource(&source);
        // This adds ID, bh, mc and rq as grid columns 0 to 3; je follows as column 4 with a width
        // of 100.
        for (const char* field : {"ID", "bh", "mc", "rq"})
            grid.addColumn(QString::fromLatin1(field));
        grid.addColumn(QStringLiteral("je"), QString(), 100);
        // The hidden ID column must not appear in the export at all.
        grid.setColumnVisible(0, false);
        grid.setColumnFooter(1, FooterKind::Text, QStringLiteral("合计"));
        // The sum covers only the visible records: 1234.5 + 0.25 = 1234.75, shown with the #,0.00
        // format as 1,234.75.
        grid.setColumnFooter(4, FooterKind::Sum);
        grid.setFooterVisible(true);
        // The user dragged 登记日期 in front of 资产名称.
        grid.view()->horizontalHeader()->moveSection(3, 2);

        const GridViewContent content(grid);
        const Rows expected{{QStringLiteral("资产编号"), QStringLiteral("登记日期"),
                             QStringLiteral("资产名称"), QStringLiteral("金额")},
                            {QStringLiteral("A001"), QStringLiteral("2024-03-05"), QStringLiteral("合同"),
                             QStringLiteral("1,234.50")},
                            {QStringLiteral("A003"), QStringLiteral("2023-12-31"),
                             QStringLiteral("发票, \"乙\""), QStringLiteral("0.25")},
                            {QStringLiteral("合计"), QString(), QString(), QStringLiteral("1,234.75")}};
        QCOMPARE(describe(expectedRows(content)), describe(expected));
        for (int column = 0; column < content.columnCount(); ++column) {
            // In export order only column 3, the Float field je, is numeric and right-aligned, and
            // its width is the 100 given to addColumn.
            QCOMPARE(content.columnNumeric(column), column == 3);
            QCOMPARE(bool(content.columnAlignment(column) & Qt::AlignRight), column == 3);
        }
        QCOMPARE(content.columnWidth(3), 100);

        grid.setFooterVisible(false);
        // After the footer is hidden, a freshly built GridViewContent reports no footer rows.
        QCOMPARE(GridViewContent(grid).footerRowCount(), 0);
    }

    void fileTypeList() {
        // Each filter lists the extension in both lower and upper case.
        QCOMPARE(gridFileFilters(), QStringList({QStringLiteral("Microsoft Excel (*.xls *.XLS)"),
                                                 QStringLiteral("Comma separated values (*.csv *.CSV)"),
                                                 QStringLiteral("HTML file (*.htm *.HTM)"),
                                                 QStringLiteral("Rich Text Format (*.rtf *.RTF)"),
                                                 QStringLiteral("Text files (*.txt *.TXT)"),
                                                 QStringLiteral("Excel 2007 工作簿 (*.xlsx *.XLSX)")}));
        const QStringList extensions{QStringLiteral("xls"), QStringLiteral("csv"), QStringLiteral("htm"),
                                     QStringLiteral("rtf"), QStringLiteral("txt"), QStringLiteral("xlsx")};
        // The casts tie the enum values 0 to 5 to this order of extensions and filters, so the
        // test fails if the enum is reordered.
        for (int i = 0; i < extensions.size(); ++i) {
            QCOMPARE(gridFileExtension(GridFileFormat(i)), extensions[i]);
            QCOMPARE(gridFileFilter(GridFileFormat(i)), gridFileFilters().at(i));
        }
    }
};

// Using QTEST_MAIN gives the test an application object, which the DBGridEh widget in
// gridViewContent needs.
QTEST_MAIN(TestGridFiles)
#include "tst_gridfiles.moc"
