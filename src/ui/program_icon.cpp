/*
 * Paints one vector picture at each of six pixel sizes and gathers the results into a single icon.
 * The disc, beams and body are drawn in a fixed 64-unit space that is scaled to each size.
 */
#include "ui/program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace hydrel::ui {

namespace {

QPixmap DrawIcon(int size) {
    QPixmap pixmap(size, size);
    // The transparent fill keeps the corners outside the disc see-through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // This maps the 64-unit drawing space onto the pixmap. For example, size 16 gives a factor of
    // 0.25, so the 60-unit disc becomes 15 pixels across.
    p.scale(size / 64.0, size / 64.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1A, 0x30, 0x4D));
    p.drawEllipse(QRectF(2, 2, 60, 60));
    // Three acoustic beams fanning up from the transducer head.
    p.setPen(QPen(QColor(0x00, 0xFF, 0xFF), 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(32, 46), QPointF(16, 16));
    p.drawLine(QPointF(32, 46), QPointF(32, 10));
    p.drawLine(QPointF(32, 46), QPointF(48, 16));
    // The instrument body.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF3, 0xF3, 0xF3));
    p.drawRoundedRect(QRectF(24, 44, 16, 12), 3, 3);
    return pixmap;
}

}  // namespace

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(DrawIcon(size));
    return icon;
}

}  // namespace hydrel::ui
