#pragma once

#include "GridContent.h"

#include <QFont>
#include <QString>
#include <vector>

class QPaintDevice;
class QPagedPaintDevice;
class QPainter;
class QPrinter;

namespace nv {

/// How the grid is fitted to the paper. Both fill the page width, each column keeping its share of
/// the grid's width.
enum class GridPrintFit : quint8 {
    RowsGrowToText, ///< cell texts wrap and each row grows to the height its texts need
    ScaleColumns,   ///< single-line rows; a text wider than its column is cut at the cell's edge
};

/// What a printed grid looks like besides its cells.
struct GridPrintOptions {
    /// The page header: one centred line (the window caption).
    QString caption;
    GridPrintFit fit = GridPrintFit::RowsGrowToText;
    /// A single rule under the page header.
    bool headerRule = true;
    /// Family of every font on paper.
    QString fontFamily = QStringLiteral("宋体");
    int captionPointSize = 12; ///< bold
    int pageFooterPointSize = 10;
    int gridPointSize = 9;
    /// The page footer; "&[Page]" stands for the page number and "&[Pages]" for the number of pages.
    QString pageFooter = QStringLiteral("第&[Page]页，共&[Pages]页");
};

/// The page footer of page `page` (1-based) of `pages`.
QString pageFooterText(const QString& pattern, int page, int pages);

/// Widths of columns sharing `available` space. When everything fits, each column gets its `natural`
/// width (its widest text on one line) and the space left over is spread in proportion to the grid's
/// widths (`weights`). Otherwise the columns of the shortest texts get their natural width first, so
/// that numbers and dates stay on one line, as long as every other column keeps at least half its
/// share by weight; the columns of long texts share what is left in proportion to their weights.
std::vector<qreal> shareColumnWidths(const std::vector<qreal>& natural, const std::vector<qreal>& weights,
                                     qreal available);

/// Lays a grid out on pages: the caption on top of every page (with a rule under it unless switched
/// off), the column titles repeated on every page, the data rows with cell borders, the footer rows
/// after the last data row, and the numbered page footer at the bottom. Margins and paper are the
/// device's own; spacing is given in millimetres. Pagination is done once in layOut(), so the
/// number of pages is known before the first page is painted.
class GridPrintLayout {
public:
    GridPrintLayout(const GridContent& content, GridPrintOptions options);

    /// Measures every row and splits the rows into pages for the device's paintable area and
    /// resolution. Call it again after the device's page layout changed.
    void layOut(QPaintDevice& device);
    /// Pages of the last layOut() (at least 1).
    int pageCount() const { return int(m_pages.size()); }
    /// Paints page `page` (0-based) with a painter open on the device that was laid out for.
    void paintPage(QPainter& painter, int page) const;

    /// Lays out for the printer and paints every page, or the printer's page range when one is set,
    /// in the printer's page order. False when the printer could not be opened.
    bool print(QPrinter& printer);
    /// Lays out for the device and paints pages `fromPage` to `toPage` (1-based, inclusive; toPage 0
    /// means the last page). False when the device could not be opened.
    bool render(QPagedPaintDevice& device, int fromPage = 1, int toPage = 0);

    const GridPrintOptions& options() const { return m_options; }

private:
    struct Page {
        int firstLine = 0; ///< lines are the data rows followed by the footer rows
        int endLine = 0;
    };

    bool paintPages(QPagedPaintDevice& device, std::vector<int> pages);
    QString lineCell(int line, int column) const;
    qreal measureLine(QPaintDevice& device, int line) const;
    qreal measureTitles(QPaintDevice& device) const;
    qreal cellTextHeight(QPaintDevice& device, const QString& text, int column) const;
    std::vector<qreal> naturalColumnWidths(QPaintDevice& device) const;
    void paintRow(QPainter& painter, qreal top, qreal height, bool titles, int line) const;
    qreal mmX(qreal mm) const { return mm * m_dpiX / 25.4; }
    qreal mmY(qreal mm) const { return mm * m_dpiY / 25.4; }
    bool wraps() const { return m_options.fit == GridPrintFit::RowsGrowToText; }

    const GridContent& m_content;
    GridPrintOptions m_options;
    QFont m_captionFont;
    QFont m_pageFooterFont;
    QFont m_gridFont;

    // Results of layOut(), in device pixels.
    qreal m_dpiX = 96;
    qreal m_dpiY = 96;
    qreal m_pageWidth = 0;
    qreal m_pageHeight = 0;
    qreal m_captionHeight = 0;
    qreal m_pageFooterHeight = 0;
    qreal m_gridTop = 0;
    qreal m_gridBottom = 0;
    qreal m_titleHeight = 0;
    qreal m_lineHeight = 0;          ///< one single-line row
    std::vector<qreal> m_columnLeft; ///< column edges: columnCount + 1 values
    std::vector<qreal> m_lineHeights;
    std::vector<Page> m_pages;
};

} // namespace nv
