/*
 * Prints rows as aligned columns through a line sink, holding the first sampleRows rows to size
 * the columns. Widths start at the header widths and grow with each held row. Once sampleRows rows
 * are held, or finish is called, writeHeld prints the header, the rule and the held rows and
 * switches to streaming. After that each row is written at once with the widths fixed.
 */
#include "TablePrinter.h"

#include "DisplayWidth.h"

namespace nv::nvctl {

namespace {

constexpr int kColumnGap = 2;

} // namespace

TablePrinter::TablePrinter(QStringList headers, QVector<bool> rightAligned, LineSink sink, int sampleRows)
    : m_headers(std::move(headers)), m_rightAligned(std::move(rightAligned)), m_sink(std::move(sink)),
      m_sampleRows(sampleRows) {
    for (QString& header : m_headers)
        header = cellText(header);
    for (const QString& header : m_headers)
        m_widths.append(displayWidth(header));
    // A missing alignment flag counts as left-aligned and extra flags are dropped, so line can
    // index the flags for every column.
    m_rightAligned.resize(m_headers.size());
}

QString TablePrinter::cellText(const QString& value) {
    QString text;
    text.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\n':
            text += QLatin1String("\\n");
            break;
        case u'\r':
            text += QLatin1String("\\r");
            break;
        case u'\t':
            text += QLatin1String("\\t");
            break;
        default:
            text += c;
            break;
        }
    }
    return text;
}

void TablePrinter::addRow(const QStringList& cells) {
    ++m_rowCount;
    QStringList shown;
    shown.reserve(m_headers.size());
    for (qsizetype i = 0; i < m_headers.size(); ++i)
        shown.append(i < cells.size() ? cellText(cells.at(i)) : QString());
    // While streaming, a cell is no longer measured, so a wider cell pushes its line out of
    // alignment instead of widening the column.
    if (m_streaming) {
        m_sink(line(shown));
        return;
    }
    for (qsizetype i = 0; i < shown.size(); ++i)
        m_widths[i] = qMax(m_widths.at(i), displayWidth(shown.at(i)));
    m_held.append(shown);
    if (m_held.size() >= m_sampleRows)
        writeHeld();
}

void TablePrinter::finish() {
    if (!m_streaming)
        writeHeld();
}

void TablePrinter::writeHeld() {
    m_sink(line(m_headers));
    QStringList rule;
    for (const int width : m_widths)
        rule.append(QString(width, QLatin1Char('-')));
    m_sink(line(rule));
    for (const QStringList& row : m_held)
        m_sink(line(row));
    m_held.clear();
    m_streaming = true;
}

QString TablePrinter::line(const QStringList& cells) const {
    QString text;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            text += QString(kColumnGap, QLatin1Char(' '));
        text += m_rightAligned.at(i) ? padLeft(cells.at(i), m_widths.at(i))
                                     : padRight(cells.at(i), m_widths.at(i));
    }
    // No blanks at the end of a line: the last column is usually left-aligned text.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    text.truncate(end);
    return text;
}

} // namespace nv::nvctl
