#include "qt/cursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qt {
QCursor helpCursor()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);

    // The arrow, tip at the hot spot.
    const QPoint arrow[] = {{0, 0}, {0, 15}, {4, 11}, {7, 17}, {9, 16}, {6, 10}, {11, 10}};
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(arrow, 7);

    // The question mark to its right, black with a white outline.
    QFont f;
    f.setPixelSize(13);
    f.setBold(true);
    QPainterPath q;
    q.addText(QPointF(13, 17), f, QStringLiteral("?"));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::white, 2));
    p.drawPath(q);
    p.fillPath(q, Qt::black);
    p.end();
    return QCursor(pm, 0, 0);
}

} // namespace qt
