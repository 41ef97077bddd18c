/*
 * Draws the tree's default folder and page images with QPainter, and builds icons that show one
 * image normally and another while the item is selected. defaultTreeImages returns the four drawn
 * icons in the index order the tree uses (open folder, closed folder, leaf, selected leaf), each
 * holding pixmaps at several sizes. pairedIcon wraps two icons in an engine that picks between
 * them by mode.
 */
#include "stDBTreeImages.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace nv {

namespace {

enum class Picture { OpenFolder, ClosedFolder, Leaf, SelectedLeaf };

/// Draws a picture on a 16-unit grid, scaled to `size` pixels.
QPixmap draw(Picture picture, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Shapes are given on a 16-unit square, so at size 24 the scale is 1.5 and the point (15, 7)
    // lands at (22.5, 10.5) pixels. Pen widths scale in the same way.
    p.scale(size / 16.0, size / 16.0);
    const QColor folderLine(0x9a, 0x6f, 0x12);
    const QColor folderBack(0xe8, 0xb8, 0x4a);
    const QColor folderFront(0xf6, 0xd3, 0x7a);
    p.setPen(QPen(folderLine, 0.8));
    switch (picture) {
    case Picture::ClosedFolder: {
        // The tab path is left open, but the brush still fills it as if it were closed. Its
        // implicit closing edge at y 4.5 lies on the top edge of the body rectangle drawn
        // afterwards.
        QPainterPath tab;
        tab.moveTo(1.5, 4.5);
        tab.lineTo(1.5, 3.0);
        tab.lineTo(6.0, 3.0);
        tab.lineTo(7.5, 4.5);
        p.setBrush(folderBack);
        p.drawPath(tab);
        p.setBrush(folderFront);
        p.drawRect(QRectF(1.5, 4.5, 13.0, 9.0));
        break;
    }
    case Picture::OpenFolder: {
        QPainterPath back;
        back.moveTo(1.5, 13.5);
        back.lineTo(1.5, 3.0);
        back.lineTo(6.0, 3.0);
        back.lineTo(7.5, 4.5);
        back.lineTo(13.0, 4.5);
        back.lineTo(13.0, 7.0);
        p.setBrush(folderBack);
        p.drawPath(back);
        // The front panel is drawn after the back, so it covers the back's lower part.
        QPainterPath front;
        front.moveTo(1.5, 13.5);
        front.lineTo(4.0, 7.0);
        front.lineTo(15.0, 7.0);
        front.lineTo(12.5, 13.5);
        front.closeSubpath();
        p.setBrush(folderFront);
        p.drawPath(front);
        break;
    }
    case Picture::Leaf:
    case Picture::SelectedLeaf: {
        const bool selected = picture == Picture::SelectedLeaf;
        const QColor line = selected ? QColor(0x1f, 0x5f, 0xbf) : QColor(0x70, 0x70, 0x70);
        const QColor paper = selected ? QColor(0xd4, 0xe6, 0xff) : QColor(0xff, 0xff, 0xff);
        QPainterPath page;
        page.moveTo(3.5, 1.5);
        page.lineTo(9.5, 1.5);
        page.lineTo(12.5, 4.5);
        page.lineTo(12.5, 14.5);
        page.lineTo(3.5, 14.5);
        page.closeSubpath();
        p.setPen(QPen(line, 0.8));
        p.setBrush(paper);
        p.drawPath(page);
        // The folded corner is drawn with no brush, so only its two strokes show over the page.
        p.setBrush(Qt::NoBrush);
        QPainterPath corner;
        corner.moveTo(9.5, 1.5);
        corner.lineTo(9.5, 4.5);
        corner.lineTo(12.5, 4.5);
        p.drawPath(corner);
        p.setPen(QPen(line, 0.7));
        for (double y : {7.0, 9.0, 11.0})
            p.drawLine(QPointF(5.0, y), QPointF(11.0, y));
        break;
    }
    }
    p.end();
    return QPixmap::fromImage(image);
}

QIcon drawnIcon(Picture picture) {
    QIcon icon;
    // Several pixmap sizes let QIcon pick the closest one for the view's icon size instead of
    // scaling a single image.
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(draw(picture, size));
    return icon;
}

/// Shows one icon normally and another while the item is selected, each unaltered by the mode.
class PairedIconEngine : public QIconEngine {
public:
    PairedIconEngine(QIcon normal, QIcon selected)
        : m_normal(std::move(normal)), m_selected(std::move(selected)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const QIcon& icon = pick(mode);
        if (!icon.isNull())
            icon.paint(painter, rect, Qt::AlignCenter, mode == QIcon::Selected ? QIcon::Normal : mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const QIcon& icon = pick(mode);
        // When the chosen icon is null, a transparent pixmap of the requested size is returned. A
        // missing selected image therefore shows nothing rather than the normal one.
        if (icon.isNull()) {
            QPixmap empty(size);
            empty.fill(Qt::transparent);
            return empty;
        }
        return icon.pixmap(size, mode == QIcon::Selected ? QIcon::Normal : mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const QIcon& icon = pick(mode);
        return icon.isNull() ? size
                             : icon.actualSize(size, mode == QIcon::Selected ? QIcon::Normal : mode, state);
    }

    QIconEngine* clone() const override { return new PairedIconEngine(m_normal, m_selected); }

    bool isNull() override { return m_normal.isNull() && m_selected.isNull(); }

private:
    const QIcon& pick(QIcon::Mode mode) const { return mode == QIcon::Selected ? m_selected : m_normal; }

    QIcon m_normal;
    QIcon m_selected;
};

} // namespace

QList<QIcon> defaultTreeImages() {
    return {drawnIcon(Picture::OpenFolder), drawnIcon(Picture::ClosedFolder), drawnIcon(Picture::Leaf),
            drawnIcon(Picture::SelectedLeaf)};
}

QIcon pairedIcon(const QIcon& normal, const QIcon& selected) {
    // When both icons are null, a null QIcon is returned, so no engine is made and the item shows
    // no image.
    if (normal.isNull() && selected.isNull())
        return QIcon();
    return QIcon(new PairedIconEngine(normal, selected));
}

} // namespace nv
