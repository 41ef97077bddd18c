/*
 * Paints the start-up windows' pictures with QPainter onto fixed-size pixmaps. Three helpers are
 * shared: a vertical gradient fill, one archive box, and a shelf whose box count follows from its
 * area. The four public functions combine these helpers with texts in a small blue and gold
 * palette. Each public function first fills its whole pixmap, because a newly created QPixmap has
 * undefined content.
 */
#include "SessionPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace nv {

namespace {

const QColor kDeepBlue(0x1f, 0x3c, 0x6e);
const QColor kBlue(0x2f, 0x5f, 0xa8);
const QColor kPaleBlue(0xdc, 0xe7, 0xf5);
const QColor kGold(0xe8, 0xb9, 0x4a);

/// A font for the pictures' Chinese texts: the CJK serif face, as "宋体" resolves at run time.
QFont pictureFont(int pixelSize, bool bold = false) {
    QFont font;
    // The families are tried in order, and the first one installed supplies the glyphs.
    font.setFamilies(
        {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

/// One archive box standing on a shelf: a coloured spine with a white label and a finger hole.
void drawBox(QPainter& p, const QRectF& r, const QColor& colour) {
    // The gradient runs across the width from lighter to darker, which gives the spine a rounded
    // look.
    QLinearGradient spine(r.topLeft(), r.topRight());
    spine.setColorAt(0, colour.lighter(125));
    spine.setColorAt(1, colour.darker(120));
    p.setPen(QPen(colour.darker(160), 1));
    p.setBrush(spine);
    p.drawRoundedRect(r, 2, 2);
    // The label takes the middle 60% of the width, starting 18% down and 34% tall. For the login
    // box of 44 × 66 that is 26.4 × 22.44 at an offset of (8.8, 11.88).
    const QRectF label(r.left() + r.width() * 0.2, r.top() + r.height() * 0.18, r.width() * 0.6,
                       r.height() * 0.34);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 225));
    p.drawRect(label);
    p.setPen(QPen(QColor(0x88, 0x88, 0x88), 1));
    for (int line = 1; line <= 3; ++line) {
        // Three lines at quarter heights of the label stand for writing.
        const qreal y = label.top() + label.height() * line / 4.0;
        p.drawLine(QPointF(label.left() + 2, y), QPointF(label.right() - 2, y));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(colour.darker(180));
    // The finger hole is centred 16% of the height above the bottom, with radii of 16% and 10% of
    // the box width.
    p.drawEllipse(QPointF(r.center().x(), r.bottom() - r.height() * 0.16), r.width() * 0.16, r.width() * 0.1);
}

/// A row of boxes on a plank, filling `area`.
void drawShelf(QPainter& p, const QRectF& area) {
    static const QColor colours[] = {
        QColor(0xc0, 0x39, 0x2b), QColor(0x27, 0x86, 0x4f), kGold,
        QColor(0x29, 0x80, 0xb9), QColor(0x8e, 0x44, 0xad), QColor(0xd3, 0x54, 0x00),
        QColor(0x16, 0xa0, 0x85)};
    // The plank is 8% of the area's height but at least 3 px. For the splash shelf of 352 × 96
    // that gives a plank of 7.68, boxes 88.32 high and 37.09 wide.
    const qreal plank = qMax<qreal>(3, area.height() * 0.08);
    const qreal boxHeight = area.height() - plank;
    const qreal boxWidth = boxHeight * 0.42;
    int i = 0;
    // Boxes start 2 px in and are spaced 2 px apart, and the loop stops when the next box would
    // pass the right edge. In the splash shelf x runs from 26 in steps of 39.09, giving nine
    // boxes. In the 70 × 38 banner shelf it gives four.
    for (qreal x = area.left() + 2; x + boxWidth <= area.right(); x += boxWidth + 2, ++i) {
        // Every third box a little shorter, as real shelves look.
        const qreal h = (i % 3 == 2) ? boxHeight * 0.86 : boxHeight;
        // The seven colours repeat, so the eighth box has the first box's colour again.
        drawBox(p, QRectF(x, area.top() + boxHeight - h, boxWidth, h), colours[i % 7]);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8b, 0x5a, 0x2b));
    // The plank is drawn last, so it covers the bottom edges of the boxes.
    p.drawRect(QRectF(area.left(), area.top() + boxHeight, area.width(), plank));
}

void fillBackground(QPainter& p, const QRect& r, const QColor& top, const QColor& bottom) {
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.fillRect(r, gradient);
}

} // namespace

QPixmap splashPicture() {
    QPixmap pixmap(400, 300);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    fillBackground(p, pixmap.rect(), kDeepBlue, kBlue);

    // A soft light behind the title.
    QRadialGradient glow(QPointF(200, 95), 190);
    glow.setColorAt(0, QColor(255, 255, 255, 60));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(pixmap.rect(), glow);

    p.setPen(kGold);
    p.setFont(pictureFont(13, true));
    p.drawText(QRect(0, 28, 400, 20), Qt::AlignCenter, QStringLiteral("NORVIK"));
    p.setPen(Qt::white);
    p.setFont(pictureFont(26, true));
    p.drawText(QRect(0, 54, 400, 40), Qt::AlignCenter, QStringLiteral("文件档案管理系统"));
    p.setFont(pictureFont(14));
    p.drawText(QRect(0, 98, 400, 22), Qt::AlignCenter, QStringLiteral("版本 V1.0"));
    p.setPen(kPaleBlue);
    p.setFont(pictureFont(13));
    p.drawText(QRect(0, 128, 400, 20), Qt::AlignCenter, QStringLiteral("档案登记 · 借阅归还 · 分类管理"));

    // The shelf runs from 168 to 264, leaving room for the footer text at 272.
    drawShelf(p, QRectF(24, 168, 352, 96));
    p.setPen(QColor(255, 255, 255, 170));
    p.setFont(pictureFont(11));
    p.drawText(QRect(0, 272, 400, 20), Qt::AlignCenter, QStringLiteral("Norvik 软件"));
    p.setPen(QPen(kGold, 2));
    p.setBrush(Qt::NoBrush);
    // The rectangle is inset by 1 px so the 2-px gold pen stays inside the pixmap.
    p.drawRect(QRectF(1, 1, 398, 298));
    return pixmap;
}

QPixmap serverAddressPicture() {
    QPixmap pixmap(256, 168);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    fillBackground(p, pixmap.rect(), kPaleBlue, Qt::white);
    // The 34-px dark strip is the caption band; the cabinet icon and the caption text are placed
    // inside it.
    p.fillRect(QRect(0, 0, 256, 34), kDeepBlue);

    // A small server cabinet with a network line.
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(10, 6, 16, 22), 2, 2);
    p.setBrush(kGold);
    // Three gold slots, 6 px apart, mark the drive bays.
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(13, 10 + i * 6, 10, 2));
    p.setPen(Qt::white);
    p.setFont(pictureFont(14, true));
    p.drawText(QRect(34, 0, 220, 34), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("服务器名称或IP地址"));

    p.setPen(kDeepBlue);
    p.setFont(pictureFont(12));
    p.drawText(QRect(28, 44, 210, 22), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("请输入服务器的名称或IP地址："));
    return pixmap;
}

QPixmap accountBannerPicture() {
    QPixmap pixmap(333, 50);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 333, 0);
    gradient.setColorAt(0, kDeepBlue);
    gradient.setColorAt(1, kBlue);
    p.fillRect(pixmap.rect(), gradient);
    drawShelf(p, QRectF(8, 6, 70, 38));
    p.setPen(kGold);
    p.setFont(pictureFont(11, true));
    p.drawText(QRect(88, 4, 240, 16), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("NORVIK"));
    p.setPen(Qt::white);
    p.setFont(pictureFont(18, true));
    p.drawText(QRect(88, 18, 240, 28), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("文件档案管理系统"));
    return pixmap;
}

QPixmap loginPicture() {
    QPixmap pixmap(96, 120);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    fillBackground(p, pixmap.rect(), kPaleBlue, Qt::white);
    // The box sits in the lower part of the picture and leaves the top left free for the key ring.
    drawBox(p, QRectF(26, 46, 44, 66), kBlue);

    // A golden key across the box.
    p.setPen(QPen(kGold.darker(140), 1.5));
    p.setBrush(kGold);
    // The ring is a gold disc with a pale inner disc painted over it, which makes the hole.
    p.drawEllipse(QPointF(30, 28), 14, 14);
    p.setBrush(kPaleBlue);
    p.drawEllipse(QPointF(30, 28), 5, 5);
    QPainterPath shaft;
    // The shaft leaves the ring towards the lower right and ends in two notches before closing
    // back near the ring.
    shaft.moveTo(42, 34);
    shaft.lineTo(84, 56);
    shaft.lineTo(81, 61);
    shaft.lineTo(76, 58);
    shaft.lineTo(73, 63);
    shaft.lineTo(68, 60);
    shaft.lineTo(70, 55);
    shaft.lineTo(39, 39);
    shaft.closeSubpath();
    p.setBrush(kGold);
    p.drawPath(shaft);
    return pixmap;
}

} // namespace nv
