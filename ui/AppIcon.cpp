// The program's icon, drawn in code so that it needs no image file.
#include "ui/AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace dorvane {

QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 64.0, size / 64.0);
        // A crate with its lid lifted and an arrow coming out of it.
        p.setPen(QPen(QColor(0x5a, 0x3a, 0x1e), 3));
        p.setBrush(QColor(0xc8, 0x8a, 0x4a));
        p.drawRoundedRect(QRectF(8, 30, 48, 28), 4, 4);
        p.drawLine(QPointF(8, 44), QPointF(56, 44));
        p.setBrush(QColor(0x2f, 0x8f, 0x4e));
        p.setPen(Qt::NoPen);
        QPainterPath arrow;
        arrow.moveTo(26, 36);
        arrow.lineTo(26, 18);
        arrow.lineTo(16, 18);
        arrow.lineTo(32, 2);
        arrow.lineTo(48, 18);
        arrow.lineTo(38, 18);
        arrow.lineTo(38, 36);
        arrow.closeSubpath();
        p.drawPath(arrow);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace dorvane
