#include "GridPrintLayout.h"

#include "PdfTextMap.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>
#include <algorithm>

namespace nv {

namespace {

// Spacing on paper, in millimetres.
constexpr qreal CellPaddingX = 1.0;
constexpr qreal CellPaddingY = 0.6;
constexpr qreal RuleGap = 1.0;      // between the caption and its rule
constexpr qreal HeaderGap = 3.0;    // between the caption and the grid
constexpr qreal FooterGap = 3.0;    // between the grid and the page footer
constexpr qreal BorderWidth = 0.15; // cell borders
constexpr qreal RuleWidth = 0.3;    // the rule under the caption

// A cell's text as one paragraph: line breaks of memo texts become line separators when rows grow
// to their text, blanks when every row has one line.
QString printableText(QString text, bool wrap) {
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), wrap ? QChar(QChar::LineSeparator) : QChar(QLatin1Char(' ')));
    return text;
}

// Breaks the text into lines of `width` (one line unless `wrap`); returns the height of the lines.
qreal layOutText(QTextLayout& layout, qreal width, Qt::Alignment alignment, bool wrap) {
    QTextOption option(alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

// A font on paper. Chinese and Latin text need no shaping; without it every glyph printed is one
// the font maps a character to, so that the characters can be read back from a PDF (shaped runs
// may use substituted glyphs that a PDF cannot map back to their digits and letters).
QFont paperFont(const QString& family, int pointSize, bool bold = false) {
    QFont font(family);
    font.setPointSize(pointSize);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

} // namespace

QString pageFooterText(const QString& pattern, int page, int pages) {
    QString text = pattern;
    text.replace(QLatin1String("&[Pages]"), QString::number(pages));
    text.replace(QLatin1String("&[Page]"), QString::number(page));
    return text;
}

std::vector<qreal> shareColumnWidths(const std::vector<qreal>& natural, const std::vector<qreal>& weights,
                                     qreal available) {
    const std::size_t count = natural.size();
    qreal totalWeight = 0;
    qreal totalNatural = 0;
    for (std::size_t c = 0; c < count; ++c) {
        totalWeight += weights[c];
        totalNatural += natural[c];
    }
    std::vector<qreal> widths(count, 0);
    if (totalNatural <= available) {
        // Everything fits: the space left over goes to the columns in proportion to their weights.
        for (std::size_t c = 0; c < count; ++c)
            widths[c] =
                natural[c] + (totalWeight > 0 ? (available - totalNatural) * weights[c] / totalWeight : 0);
        return widths;
    }
    // The narrowest texts are given their whole width first, as long as every column still to come
    // keeps at least half its share of the page (or its own width, when that is less): so the long
    // texts give way and wrap, and one long value never squeezes numbers and dates onto two lines.
    std::vector<qreal> floor(count, 0);
    for (std::size_t c = 0; c < count; ++c)
        floor[c] = std::min(natural[c], totalWeight > 0 ? available * weights[c] / totalWeight / 2 : 0);
    std::vector<std::size_t> order(count);
    for (std::size_t c = 0; c < count; ++c)
        order[c] = c;
    std::stable_sort(order.begin(), order.end(),
                     [&natural](std::size_t a, std::size_t b) { return natural[a] < natural[b]; });
    std::vector<bool> settled(count, false);
    qreal remaining = available;
    qreal floorsToCome = 0;
    for (const qreal f : floor)
        floorsToCome += f;
    for (const std::size_t c : order) {
        floorsToCome -= floor[c];
        if (natural[c] + floorsToCome > remaining)
            break;
        widths[c] = natural[c];
        remaining -= natural[c];
        settled[c] = true;
    }
    qreal openWeight = 0;
    for (std::size_t c = 0; c < count; ++c)
        if (!settled[c])
            openWeight += weights[c];
    for (std::size_t c = 0; c < count; ++c)
        if (!settled[c] && openWeight > 0)
            widths[c] = remaining * weights[c] / openWeight;
    return widths;
}

GridPrintLayout::GridPrintLayout(const GridContent& content, GridPrintOptions options)
    : m_content(content), m_options(std::move(options)),
      m_captionFont(paperFont(m_options.fontFamily, m_options.captionPointSize, true)),
      m_pageFooterFont(paperFont(m_options.fontFamily, m_options.pageFooterPointSize)),
      m_gridFont(paperFont(m_options.fontFamily, m_options.gridPointSize)) {
    m_pages.push_back({});
}

QString GridPrintLayout::lineCell(int line, int column) const {
    const int rows = m_content.rowCount();
    return line < rows ? m_content.cell(line, column) : m_content.footerCell(line - rows, column);
}

qreal GridPrintLayout::cellTextHeight(QPaintDevice& device, const QString& text, int column) const {
    const qreal width = std::max<qreal>(1, m_columnLeft[std::size_t(column) + 1] -
                                               m_columnLeft[std::size_t(column)] - 2 * mmX(CellPaddingX));
    const QString printable = printableText(text, true);
    // Most cells hold one short line: measure those without breaking them into lines.
    if (!printable.contains(QChar::LineSeparator) &&
        QFontMetricsF(m_gridFont, &device).horizontalAdvance(printable) <= width)
        return 0;
    QTextLayout layout(printable, m_gridFont, &device);
    return layOutText(layout, width, Qt::AlignLeft, true);
}

std::vector<qreal> GridPrintLayout::naturalColumnWidths(QPaintDevice& device) const {
    // The widest title or value of each column on one line, read from at most this many rows spread
    // over the whole content (a row wider than its column still grows to its text).
    constexpr int SampledLines = 4000;
    const QFontMetricsF metrics(m_gridFont, &device);
    const qreal padding = 2 * mmX(CellPaddingX) + 1;
    const int columns = m_content.columnCount();
    const int lines = m_content.rowCount() + m_content.footerRowCount();
    const int step = std::max(1, lines / SampledLines);
    std::vector<qreal> natural(std::size_t(columns), 0);
    for (int column = 0; column < columns; ++column) {
        qreal widest = metrics.horizontalAdvance(printableText(m_content.columnTitle(column), false));
        for (int line = 0; line < lines; line += step)
            widest =
                std::max(widest, metrics.horizontalAdvance(printableText(lineCell(line, column), false)));
        if (lines > 0)
            widest = std::max(widest,
                              metrics.horizontalAdvance(printableText(lineCell(lines - 1, column), false)));
        natural[std::size_t(column)] = widest + padding;
    }
    return natural;
}

qreal GridPrintLayout::measureLine(QPaintDevice& device, int line) const {
    qreal height = m_lineHeight;
    if (!wraps())
        return height;
    const qreal padding = 2 * mmY(CellPaddingY);
    for (int column = 0; column < m_content.columnCount(); ++column)
        height = std::max(height, cellTextHeight(device, lineCell(line, column), column) + padding);
    return height;
}

qreal GridPrintLayout::measureTitles(QPaintDevice& device) const {
    qreal height = m_lineHeight;
    if (!wraps())
        return height;
    const qreal padding = 2 * mmY(CellPaddingY);
    for (int column = 0; column < m_content.columnCount(); ++column)
        height = std::max(height, cellTextHeight(device, m_content.columnTitle(column), column) + padding);
    return height;
}

void GridPrintLayout::layOut(QPaintDevice& device) {
    m_dpiX = std::max(1, device.logicalDpiX());
    m_dpiY = std::max(1, device.logicalDpiY());
    m_pageWidth = device.width();
    m_pageHeight = device.height();

    // Page header and page footer.
    m_captionHeight = QFontMetricsF(m_captionFont, &device).height();
    m_pageFooterHeight = QFontMetricsF(m_pageFooterFont, &device).height();
    m_gridTop = m_captionHeight + mmY(HeaderGap);
    m_gridBottom = std::max(m_gridTop + 1, m_pageHeight - m_pageFooterHeight - mmY(FooterGap));
    const qreal available = m_gridBottom - m_gridTop;

    // Columns fill the page width. Scaled, each keeps its share of the grid's width; when rows grow
    // to their text, columns whose values fit in their share get just what they need, so that numbers
    // and dates stay on one line, and the columns of longer texts share the rest.
    const int columns = m_content.columnCount();
    const qreal half = mmX(BorderWidth) / 2;
    const qreal width = std::max<qreal>(1, m_pageWidth - 2 * half);
    std::vector<qreal> weights;
    for (int column = 0; column < columns; ++column)
        weights.push_back(std::max(1, m_content.columnWidth(column)));
    const std::vector<qreal> widths =
        wraps() ? shareColumnWidths(naturalColumnWidths(device), weights, width)
                : shareColumnWidths(std::vector<qreal>(weights.size(), 1e12), weights, width);
    m_columnLeft.assign(1, half);
    for (int column = 0; column < columns; ++column)
        m_columnLeft.push_back(m_columnLeft.back() + widths[std::size_t(column)]);

    // Rows. A row taller than a page is cut to what one page can hold.
    m_lineHeight = QFontMetricsF(m_gridFont, &device).height() + 2 * mmY(CellPaddingY);
    const int lines = columns > 0 ? m_content.rowCount() + m_content.footerRowCount() : 0;
    m_titleHeight = columns > 0 ? std::min(measureTitles(device), available / 2) : 0;
    const qreal rowLimit = available - m_titleHeight;
    m_lineHeights.assign(std::size_t(lines), 0);
    for (int line = 0; line < lines; ++line)
        m_lineHeights[std::size_t(line)] = std::min(measureLine(device, line), rowLimit);

    // Pages: as many rows as fit under the titles, at least one.
    m_pages.clear();
    Page page;
    qreal used = m_titleHeight;
    for (int line = 0; line < lines; ++line) {
        const qreal height = m_lineHeights[std::size_t(line)];
        if (line > page.firstLine && used + height > available) {
            page.endLine = line;
            m_pages.push_back(page);
            page = Page{line, line};
            used = m_titleHeight;
        }
        used += height;
    }
    page.endLine = lines;
    m_pages.push_back(page);
}

void GridPrintLayout::paintRow(QPainter& painter, qreal top, qreal height, bool titles, int line) const {
    const qreal padX = mmX(CellPaddingX);
    const qreal padY = mmY(CellPaddingY);
    for (int column = 0; column < m_content.columnCount(); ++column) {
        const QRectF cell(m_columnLeft[std::size_t(column)], top,
                          m_columnLeft[std::size_t(column) + 1] - m_columnLeft[std::size_t(column)], height);
        painter.drawRect(cell);

        const QString text = titles ? m_content.columnTitle(column) : lineCell(line, column);
        if (text.isEmpty())
            continue;
        Qt::Alignment alignment = titles ? Qt::AlignHCenter : m_content.columnAlignment(column);
        const QRectF inner = cell.adjusted(padX, padY, -padX, -padY);
        const qreal width = std::max<qreal>(1, inner.width());
        QTextLayout layout(printableText(text, wraps()), m_gridFont, painter.device());
        qreal textHeight = layOutText(layout, width, alignment, wraps());
        const bool tooWide = layout.maximumWidth() > width + 0.5;
        if (tooWide && !(alignment & Qt::AlignLeft)) {
            // A text cut at the cell's edge shows its beginning.
            alignment = Qt::AlignLeft;
            textHeight = layOutText(layout, width, alignment, wraps());
        }
        const bool cut = tooWide || textHeight > inner.height() + 0.5;
        const qreal y = inner.top() + std::max<qreal>(0, (inner.height() - textHeight) / 2);
        if (cut) {
            painter.save();
            // Cut at the padding, so that the text stays clear of the borders.
            painter.setClipRect(QRectF(inner.left(), cell.top(), width, cell.height()), Qt::IntersectClip);
        }
        layout.draw(&painter, QPointF(inner.left(), y));
        if (cut)
            painter.restore();
    }
}

void GridPrintLayout::paintPage(QPainter& painter, int page) const {
    if (page < 0 || page >= pageCount())
        return;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 0));

    // Page header: the caption, and the rule under it.
    painter.setFont(m_captionFont);
    painter.drawText(QRectF(0, 0, m_pageWidth, m_captionHeight),
                     Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, m_options.caption);
    if (m_options.headerRule) {
        painter.setPen(QPen(Qt::black, mmY(RuleWidth)));
        const qreal y = m_captionHeight + mmY(RuleGap);
        painter.drawLine(QPointF(0, y), QPointF(m_pageWidth, y));
    }

    // The grid: titles, then this page's rows.
    painter.setPen(QPen(Qt::black, mmX(BorderWidth)));
    painter.setFont(m_gridFont);
    qreal top = m_gridTop;
    if (m_content.columnCount() > 0) {
        paintRow(painter, top, m_titleHeight, true, 0);
        top += m_titleHeight;
    }
    const Page& range = m_pages[std::size_t(page)];
    for (int line = range.firstLine; line < range.endLine; ++line) {
        const qreal height = m_lineHeights[std::size_t(line)];
        paintRow(painter, top, height, false, line);
        top += height;
    }

    // Page footer.
    painter.setPen(QPen(Qt::black, 0));
    painter.setFont(m_pageFooterFont);
    painter.drawText(QRectF(0, m_pageHeight - m_pageFooterHeight, m_pageWidth, m_pageFooterHeight),
                     Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                     pageFooterText(m_options.pageFooter, page + 1, pageCount()));
    painter.restore();
}

bool GridPrintLayout::paintPages(QPagedPaintDevice& device, std::vector<int> pages) {
    if (pages.empty())
        return true;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    bool first = true;
    for (int page : pages) {
        if (!first)
            device.newPage();
        first = false;
        paintPage(painter, page);
    }
    return painter.end();
}

bool GridPrintLayout::render(QPagedPaintDevice& device, int fromPage, int toPage) {
    layOut(device);
    const int last = toPage > 0 ? std::min(toPage, pageCount()) : pageCount();
    std::vector<int> pages;
    for (int page = std::max(1, fromPage); page <= last; ++page)
        pages.push_back(page - 1);
    return paintPages(device, std::move(pages));
}

bool GridPrintLayout::print(QPrinter& printer) {
    layOut(printer);
    int from = 1;
    int to = pageCount();
    if (printer.printRange() == QPrinter::PageRange) {
        if (printer.fromPage() > 0)
            from = printer.fromPage();
        if (printer.toPage() > 0)
            to = std::min(to, printer.toPage());
    }
    std::vector<int> pages;
    for (int page = from; page <= to; ++page)
        pages.push_back(page - 1);
    if (printer.pageOrder() == QPrinter::LastPageFirst)
        std::reverse(pages.begin(), pages.end());
    if (!paintPages(printer, std::move(pages)))
        return false;
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty())
        return true;
    // A PDF's text reads as the characters printed, not as the radicals sharing their glyphs. A file
    // not laid out as expected is left as written: it prints the same, only its text reads otherwise.
    QHash<char16_t, char16_t> ideographs = radicalIdeographs(m_gridFont);
    ideographs.insert(radicalIdeographs(m_captionFont));
    if (!remapPdfText(printer.outputFileName(), ideographs))
        qWarning("The text of %s could not be mapped to the characters printed",
                 qPrintable(printer.outputFileName()));
    return true;
}

} // namespace nv
