// Workbook readers: workbooks written by LibreOffice from CSV fixtures (xls, xlsx, ods) and by our
// own xls writer, read back as the user sees them; files that are not workbooks give a message.
#include "client/exchange/import/WorkbookReader.h"
#include "platform/widgets/GridContent.h"
#include "platform/widgets/GridXlsWriter.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace nv;

namespace {

// Heading row with an empty cell before 数量; dates, integers, a decimal, Chinese texts and a quote.
const char* registerCsv = "编号,名称,,数量,购置日期,单价\n"
                          "A001,办公桌,,12,2024-03-05,1250.5\n"
                          "A002,椅子 'B',备注,3,2023-12-31,80\n"
                          "A003,文件柜,,0,2020-01-01,7\n";

// Headings only in columns 1 to 3 and in column 61.
QByteArray wideCsv() {
    // The first three cells carry headings.
    QByteArray line = "甲,乙,丙";
    // One comma is appended for each of columns 4 to 61, and only column 61 gets text. Columns 4
    // to 60, 57 cells, stay empty, so the row spans 61 columns.
    for (int column = 4; column <= 61; ++column)
        line += column == 61 ? ",第六十一" : ",";
    return line + "\n1,2,3\n";
}

// True only when the file opens and the whole buffer is written.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Converts `csv` to `format` with LibreOffice headless; empty on success, else what went wrong.
QString convert(const QString& csv, const QString& format, const QString& outDir, const QString& profile) {
    // soffice is looked up on the PATH. When it is absent, the returned message makes initTestCase
    // fail with that text.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return QStringLiteral("soffice (LibreOffice) is not installed");
    QProcess process;
    // A separate profile directory is passed as a file URL through -env:UserInstallation. The
    // input filter string is given as it stands, and the output goes to outDir under the CSV's
    // base name with the new extension.
    process.start(soffice,
                  {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                   QStringLiteral("--headless"), QStringLiteral("--norestore"),
                   QStringLiteral("--infilter=Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true"),
                   QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outDir, csv});
    // Waits at most 120 seconds. A timeout or a nonzero exit code returns the process's standard
    // error in the message.
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return QStringLiteral("soffice failed: %1").arg(QString::fromUtf8(process.readAllStandardError()));
    return QString();
}

} // namespace

class TestWorkbookReader : public QObject {
    Q_OBJECT

private:
    // Holds the CSV fixtures, the LibreOffice profile and every converted or written workbook for
    // the whole test case.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    // Converts both CSV fixtures into xls, xlsx and ods, six conversions in all, and checks that
    // each output file exists. Later tests, including notAWorkbook_data, read these files.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QVERIFY(writeFile(path(QStringLiteral("register.csv")), registerCsv));
        QVERIFY(writeFile(path(QStringLiteral("wide.csv")), wideCsv()));
        const QString profile = path(QStringLiteral("profile"));
        for (const QString& format : {QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("ods")}) {
            for (const QString& name : {QStringLiteral("register"), QStringLiteral("wide")}) {
                const QString error =
                    convert(path(name + QStringLiteral(".csv")), format, m_dir.path(), profile);
                QVERIFY2(error.isEmpty(), qPrintable(error));
                QVERIFY(QFile::exists(path(name + QLatin1Char('.') + format)));
            }
        }
        // The same register through our own xls writer (texts only, no empty heading).
        GridTable table;
        // 数量 is given a width of 80, right alignment and a true flag. The other two columns give
        // only their titles.
        table.columns = {{QStringLiteral("编号")},
                         {QStringLiteral("名称")},
                         {QStringLiteral("数量"), 80, Qt::AlignRight, true}};
        table.rows = {{QStringLiteral("A001"), QStringLiteral("办公桌"), QStringLiteral("12")},
                      {QStringLiteral("A002"), QStringLiteral("椅子 'B'"), QStringLiteral("3")}};
        QVERIFY(writeGridXls(table, path(QStringLiteral("own.xls")), QStringLiteral("资产"), {}).ok());
    }

    void registerCells_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << QStringLiteral("register.xls");
        QTest::newRow("xlsx") << QStringLiteral("register.xlsx");
        QTest::newRow("ods") << QStringLiteral("register.ods");
    }
    // Rows and columns are 1-based: row 1 holds the headings, so data row r is read at r + 2 and
    // column c at c + 1. usedRowCount 4 is the heading row plus three data rows. headingTexts
    // skips the empty heading cell, yet headings() keeps real columns, so 数量 is column 4.
    void registerCells() {
        QFETCH(QString, file);
        QString error;
        const auto book = Workbook::open(path(file), &error);
        QVERIFY2(book, qPrintable(error));
        QCOMPARE(book->headingTexts(), (QStringList{"编号", "名称", "数量", "购置日期", "单价"}));
        const QList<WorkbookHeading> headings = book->headings();
        QCOMPARE(headings.at(2).column, 4); // the empty heading cell in column 3 is left out
        QCOMPARE(book->usedRowCount(), 4);
        const QList<QStringList> expected{{"A001", "办公桌", "", "12", "2024-03-05", "1250.5"},
                                          {"A002", "椅子 'B'", "备注", "3", "2023-12-31", "80"},
                                          {"A003", "文件柜", "", "0", "2020-01-01", "7"}};
        for (int row = 0; row < expected.size(); ++row) {
            for (int column = 0; column < expected.at(row).size(); ++column) {
                // liborcus 0.17 hands the ods cell styles over without their date formats: the serial
                // number comes back instead of the date.
                if (column == 4 && file.endsWith(QLatin1String(".ods")))
                    QEXPECT_FAIL("ods", "liborcus 0.17 gives no date format for ods cells", Continue);
                QCOMPARE(book->cellText(row + 2, column + 1), expected.at(row).at(column));
            }
        }
        // Row 9 lies past the four used rows, and reading it gives an empty string, not an error.
        QCOMPARE(book->cellText(9, 1), QString()); // below the used range
    }

    void headingColumnLimit_data() { registerCells_data(); }
    // The same three formats are reused, with register swapped for wide. Only the headings in
    // columns 1 to 3 are offered, although column 61 has a heading and its cell text can still be
    // read.
    void headingColumnLimit() {
        QFETCH(QString, file);
        file.replace(QStringLiteral("register"), QStringLiteral("wide"));
        QString error;
        const auto book = Workbook::open(path(file), &error);
        QVERIFY2(book, qPrintable(error));
        QCOMPARE(book->headingTexts(), (QStringList{"甲", "乙", "丙"}));
        QCOMPARE(book->cellText(1, 61), QStringLiteral("第六十一")); // there, but never offered
        QCOMPARE(book->usedRowCount(), 2);
    }

    // The writer's workbook has three used rows, the heading and two data rows. cellText(3, 2) is
    // the second item's name, and cellText(2, 3) is the first quantity.
    void ownXlsWriter() {
        QString error;
        const auto book = Workbook::open(path(QStringLiteral("own.xls")), &error);
        QVERIFY2(book, qPrintable(error));
        QCOMPARE(book->headingTexts(), (QStringList{"编号", "名称", "数量"}));
        QCOMPARE(book->usedRowCount(), 3);
        QCOMPARE(book->cellText(3, 2), QStringLiteral("椅子 'B'"));
        QCOMPARE(book->cellText(2, 3), QStringLiteral("12"));
    }

    // The truncated case reads register.xlsx from initTestCase and keeps the first half of its
    // bytes. The last case writes eight fixed bytes followed by 504 zero bytes, 512 in all, under
    // an .xlsx name.
    void notAWorkbook_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text renamed .xls")
            << QStringLiteral("notes.xls") << QByteArray("编号,名称\nA001,桌\n");
        QFile xlsx(path(QStringLiteral("register.xlsx")));
        QVERIFY(xlsx.open(QIODevice::ReadOnly));
        const QByteArray whole = xlsx.readAll();
        QTest::newRow("truncated .xlsx") << QStringLiteral("cut.xlsx") << whole.left(whole.size() / 2);
        QTest::newRow("text renamed .ods") << QStringLiteral("notes.ods") << QByteArray("not a workbook");
        QTest::newRow("encrypted .xlsx")
            << QStringLiteral("locked.xlsx")
            << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0');
    }
    // Each file must fail to open, and the message must name the file.
    void notAWorkbook() {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QVERIFY(writeFile(path(file), bytes));
        QString error;
        QVERIFY(!Workbook::open(path(file), &error));
        QVERIFY2(error.contains(file), qPrintable(error));
    }

    void missingFile() {
        QString error;
        QVERIFY(!Workbook::open(path(QStringLiteral("nowhere.xlsx")), &error));
        QVERIFY(error.contains(QStringLiteral("nowhere.xlsx")));
    }

    // The filter string holds four entries separated by ";;". The .xls entry comes first and the
    // .xlt template entry second.
    void fileFilterOrder() {
        const QStringList filters = workbookFileFilter().split(QStringLiteral(";;"));
        QCOMPARE(filters.size(), 4);
        QCOMPARE(filters.at(0), QStringLiteral("Excel 工作表 (*.xls)"));
        QCOMPARE(filters.at(1), QStringLiteral("Excel 模板 (*.xlt)"));
    }
};

QTEST_GUILESS_MAIN(TestWorkbookReader)
#include "tst_workbookreader.moc"
