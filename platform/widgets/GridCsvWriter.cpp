/*
 * Writes a GridContent as CSV by handing writeGridThroughSink the leading bytes and a row writer.
 */
#include "GridCsvWriter.h"

#include "GridWriteSupport.h"

namespace nv {

namespace {

void appendQuoted(QByteArray& out, const QString& text) {
    out.append('"');
    // Text without quotes is encoded as is; otherwise each quote is doubled, so a"b becomes
    // "a""b".
    if (text.contains(QLatin1Char('"'))) {
        QString doubled = text;
        doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
        out.append(doubled.toUtf8());
    } else {
        out.append(text.toUtf8());
    }
    out.append('"');
}

} // namespace

GridWriteResult writeGridCsv(const GridContent& content, const QString& path,
                             const GridWriteProgress& progress) {
    const int columns = content.columnCount();
    auto writeRow = [&content, columns](QByteArray& out, int row) {
        for (int column = 0; column < columns; ++column) {
            if (column > 0)
                out.append(',');
            // A negative row writes the column titles; other rows take gridBodyCell() texts.
            appendQuoted(out, row < 0 ? content.columnTitle(column) : gridBodyCell(content, row, column));
        }
        out.append("\r\n");
    };
    return writeGridThroughSink(path, content, progress, QByteArrayLiteral("\xEF\xBB\xBF"), writeRow, {});
}

} // namespace nv
