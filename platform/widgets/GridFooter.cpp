/*
 * Paints a footer strip under a QTableView whose cells follow the view's columns. It walks the
 * horizontal header in visual order, takes each section's position and size, and asks the cellText
 * and cellAlignment callbacks for each logical column's text. sizeHint fixes the height to one
 * text line plus 6 pixels.
 */
#include "GridFooter.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>

namespace nv {

GridFooter::GridFooter(QTableView* view, QWidget* parent) : QWidget(parent), m_view(view) {
    m_color = palette().color(QPalette::Button);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void GridFooter::setColor(const QColor& color) {
    m_color = color;
    update();
}

QSize GridFooter::sizeHint() const {
    return {0, fontMetrics().height() + 6};
}

void GridFooter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
    const QColor line = palette().color(QPalette::Mid);
    painter.setPen(line);
    painter.drawLine(0, 0, width(), 0);

    // Cells line up with the view's viewport, which starts after its frame and row indicator.
    const QWidget* viewport = m_view->viewport();
    // The viewport's left edge in this widget's coordinates, mapped through the parent widget;
    // header positions are added to it.
    const int origin = viewport->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
    const QRect area(origin, 0, viewport->width(), height());
    painter.setClipRect(area);
    const QHeaderView* header = m_view->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column))
            continue;
        const int left = origin + header->sectionViewportPosition(column);
        const int width = header->sectionSize(column);
        // Cells wholly outside the viewport are skipped; the clip rect trims those partly outside.
        if (left + width < area.left() || left > area.right())
            continue;
        const QRect cell(left, 0, width, height());
        painter.setPen(line);
        painter.drawLine(cell.topRight(), cell.bottomRight());
        if (!cellText)
            continue;
        const QString text = cellText(column);
        if (text.isEmpty())
            continue;
        painter.setPen(palette().color(QPalette::ButtonText));
        const Qt::Alignment alignment = cellAlignment ? cellAlignment(column) : Qt::AlignLeft;
        // Text is inset 3 pixels left and right and 1 pixel top and bottom, and is always centred
        // vertically.
        painter.drawText(cell.adjusted(3, 1, -3, -1), int(alignment | Qt::AlignVCenter), text);
    }
}

} // namespace nv
