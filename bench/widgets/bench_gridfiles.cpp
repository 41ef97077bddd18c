// Writes 100,000 rows × 7 columns of Chinese text in every grid file format and prints the time and
// the file size of each. Usage: bench_gridfiles [rows]

#include "widgets/GridContent.h"
#include "widgets/GridFileWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

using namespace nv;

namespace {

// The rows are deterministic: names, people, cabinets and dates cycle by the row number modulo
// their list sizes, so every run writes the same content.
GridTable makeTable(int rows) {
    GridTable table;
    const QStringList titles{QStringLiteral("资产编号"), QStringLiteral("资产名称"),
                             QStringLiteral("类别"),     QStringLiteral("保管人"),
                             QStringLiteral("存放地点"), QStringLiteral("登记日期"),
                             QStringLiteral("金额")};
    for (int i = 0; i < titles.size(); ++i) {
        GridTable::Column column;
        column.title = titles[i];
        column.width = 90;
        // Only the seventh column (index 6) is numeric, and only that one is right-aligned.
        column.numeric = i == 6;
        if (column.numeric)
            column.alignment = Qt::AlignRight | Qt::AlignVCenter;
        table.columns.push_back(column);
    }
    const QStringList names{QStringLiteral("会计凭证"), QStringLiteral("合同文书"),
                            QStringLiteral("人事档案"), QStringLiteral("基建图纸"),
                            QStringLiteral("照片资料")};
    const QStringList people{QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")};
    // A non-numeric argument makes toInt return 0, which gives a table with no body rows.
    table.rows.reserve(std::size_t(rows));
    for (int row = 0; row < rows; ++row) {
        // Example for row 42: "A0000042", names[2] + "42", people[0], cabinet 42 % 40 = 2, date
        // "2024-07-15" (42 % 12 + 1 = 7, 42 % 28 + 1 = 15), and amount 42 × 1.25 = "52.50".
        table.rows.push_back({QStringLiteral("A%1").arg(row, 7, 10, QLatin1Char('0')),
                              names[row % names.size()] + QString::number(row % 977),
                              QStringLiteral("文书档案"), people[row % people.size()],
                              QStringLiteral("档案室%1号柜").arg(row % 40),
                              QStringLiteral("2024-%1-%2")
                                  .arg(row % 12 + 1, 2, 10, QLatin1Char('0'))
                                  .arg(row % 28 + 1, 2, 10, QLatin1Char('0')),
                              QString::number((row % 10000) * 1.25, 'f', 2)});
    }
    // The footer has a label in the first cell, empty cells in between and a fixed total text in
    // the last cell; the total is not computed from the rows.
    table.footers.push_back({QStringLiteral("合计"), {}, {}, {}, {}, {}, QStringLiteral("12345.00")});
    return table;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const GridTable table = makeTable(rows);
    // QTemporaryDir removes the directory and every written file when main returns.
    QTemporaryDir dir;
    std::printf("grid files: %d rows x %d columns of Chinese text\n", rows, table.columnCount());
    std::printf("%-6s %10s %12s\n", "format", "seconds", "bytes");
    const std::pair<GridFileFormat, const char*> formats[] = {
        {GridFileFormat::Xls, "xls"}, {GridFileFormat::Csv, "csv"},  {GridFileFormat::Html, "htm"},
        {GridFileFormat::Rtf, "rtf"}, {GridFileFormat::Text, "txt"}, {GridFileFormat::Xlsx, "xlsx"}};
    // Each format writes to its own file, named after its short name, so that its size can be read
    // back separately.
    for (const auto& [format, name] : formats) {
        const QString path = dir.filePath(QStringLiteral("bench.") + QString::fromLatin1(name));
        QElapsedTimer timer;
        // The timer covers only writeGridFile, not building the table.
        timer.start();
        const GridWriteResult result = writeGridFile(table, format, path, QStringLiteral("登记表"));
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        // A failed format prints its error and has no size line; the loop goes on with the next
        // format, and the exit code stays 0.
        if (!result.ok()) {
            std::printf("%-6s failed: %s\n", name, qPrintable(result.error));
            continue;
        }
        // The size is read back from the file on disk after the write has finished.
        std::printf("%-6s %10.2f %12lld\n", name, seconds, static_cast<long long>(QFileInfo(path).size()));
    }
    return 0;
}
