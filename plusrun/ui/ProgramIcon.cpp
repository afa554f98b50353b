#include "plusrun/ui/ProgramIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap DrawIcon(int side) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / 32.0, side / 32.0);

    // The drum: a body with a lighter top.
    const QRectF top(5, 8, 22, 7);
    const QRectF bottom(5, 23, 22, 7);
    QPainterPath body;
    body.moveTo(5, 11.5);
    body.lineTo(5, 26.5);
    body.arcTo(bottom, 180, 180);
    body.lineTo(27, 11.5);
    body.closeSubpath();
    QLinearGradient shade(5, 0, 27, 0);
    shade.setColorAt(0, QColor(0x8c, 0x12, 0x12));
    shade.setColorAt(0.45, QColor(0xd8, 0x3a, 0x2e));
    shade.setColorAt(1, QColor(0x7a, 0x0e, 0x0e));
    painter.setPen(QPen(QColor(0x4a, 0x08, 0x08), 1));
    painter.setBrush(shade);
    painter.drawPath(body);
    painter.setBrush(QColor(0xf0, 0x8a, 0x7a));
    painter.drawEllipse(top);

    // The arrow: data going in.
    QPainterPath arrow;
    arrow.moveTo(13, 0);
    arrow.lineTo(19, 0);
    arrow.lineTo(19, 6);
    arrow.lineTo(23, 6);
    arrow.lineTo(16, 13);
    arrow.lineTo(9, 6);
    arrow.lineTo(13, 6);
    arrow.closeSubpath();
    painter.setPen(QPen(QColor(0x10, 0x30, 0x60), 1));
    painter.setBrush(QColor(0x3a, 0x7b, 0xd5));
    painter.drawPath(arrow);
    return pixmap;
}

} // namespace

QIcon ProgramIcon() {
    QIcon icon;
    for (const int side : {16, 32, 48})
        icon.addPixmap(DrawIcon(side));
    return icon;
}
