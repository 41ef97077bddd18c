/*
 * Writes the grid as tab-separated UTF-8 text with a byte-order mark. The row lambda is called by
 * writeGridThroughSink with -1 for the title row, then for each body row. appendPlain keeps every
 * cell on one line.
 */
#include "GridTextWriter.h"

#include "GridWriteSupport.h"

namespace nv {

namespace {

void appendPlain(QByteArray& out, const QString& text) {
    const bool special = text.contains(QLatin1Char('\t')) || text.contains(QLatin1Char('\n')) ||
                         text.contains(QLatin1Char('\r'));
    if (!special) {
        out.append(text.toUtf8());
        return;
    }
    QString flat = text;
    // "\r\n" is replaced before lone CR and LF, so a Windows line break gives one space: "a\r\nb"
    // becomes "a b".
    flat.replace(QLatin1String("\r\n"), QLatin1String(" "));
    flat.replace(QLatin1Char('\r'), QLatin1Char(' '));
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    flat.replace(QLatin1Char('\t'), QLatin1Char(' '));
    out.append(flat.toUtf8());
}

} // namespace

GridWriteResult writeGridText(const GridContent& content, const QString& path,
                              const GridWriteProgress& progress) {
    const int columns = content.columnCount();
    auto writeRow = [&content, columns](QByteArray& out, int row) {
        for (int column = 0; column < columns; ++column) {
            if (column > 0)
                out.append('\t');
            appendPlain(out, row < 0 ? content.columnTitle(column) : gridBodyCell(content, row, column));
        }
        out.append("\r\n");
    };
    return writeGridThroughSink(path, content, progress, QByteArrayLiteral("\xEF\xBB\xBF"), writeRow, {});
}

} // namespace nv
