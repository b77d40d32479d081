/*
 * Paints each PaintedIcon as antialiased, round-capped strokes on a 16 by 16 grid and returns one
 * QIcon holding a pixmap at scale 1 and one at scale 2. paintedIcon makes each transparent pixmap
 * and its painter, and draw chooses the shapes by icon kind. The pen colour is also used to fill
 * the solid bars.
 */
#include "PaintedIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace widgets {

namespace {

// Draws on a 16 x 16 grid.
void draw(QPainter& p, PaintedIcon icon, const QColor& color)
{
    // The width is in grid units, so it covers about 3.2 pixels on the scale 2 pixmap, which is
    // drawn with the same coordinates.
    QPen pen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    switch (icon) {
    case PaintedIcon::Search:
        p.drawEllipse(QRectF(2, 2, 8.5, 8.5));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
        break;
    case PaintedIcon::Filter:
        p.drawPolygon(QPolygonF{{2, 3}, {14, 3}, {9.5, 8.5}, {9.5, 13}, {6.5, 14.5}, {6.5, 8.5}});
        break;
    case PaintedIcon::Sort:
        p.drawLine(QPointF(5, 2.5), QPointF(5, 13.5));
        p.drawPolyline(QPolygonF{{2.5, 5}, {5, 2.5}, {7.5, 5}});
        p.drawLine(QPointF(11, 2.5), QPointF(11, 13.5));
        p.drawPolyline(QPolygonF{{8.5, 11}, {11, 13.5}, {13.5, 11}});
        break;
    case PaintedIcon::CollapseLeft:
        p.drawPolyline(QPolygonF{{10, 3}, {5, 8}, {10, 13}});
        break;
    case PaintedIcon::ExpandRight:
        p.drawPolyline(QPolygonF{{6, 3}, {11, 8}, {6, 13}});
        break;
    case PaintedIcon::Mail:
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        p.drawPolyline(QPolygonF{{1.5, 3.5}, {8, 9}, {14.5, 3.5}});
        break;
    case PaintedIcon::Calendar:
        p.drawRect(QRectF(1.5, 3, 13, 11.5));
        p.drawLine(QPointF(1.5, 6.5), QPointF(14.5, 6.5));
        p.drawLine(QPointF(5, 1.5), QPointF(5, 4));
        p.drawLine(QPointF(11, 1.5), QPointF(11, 4));
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 3; ++col)
                p.drawPoint(QPointF(4.5 + col * 3.5, 9 + row * 3));
        }
        break;
    case PaintedIcon::TextColor:
        p.drawPolyline(QPolygonF{{3, 12}, {8, 1.5}, {13, 12}});
        p.drawLine(QPointF(5, 8), QPointF(11, 8));
        // The bar under the letter is filled with color directly rather than stroked.
        p.fillRect(QRectF(1, 13.5, 14, 2.5), color);
        break;
    case PaintedIcon::FillColor:
        p.drawPolygon(QPolygonF{{7, 1.5}, {13, 7.5}, {8, 12.5}, {2, 6.5}});
        p.drawLine(QPointF(13.5, 9), QPointF(13.5, 11));
        p.fillRect(QRectF(1, 13.5, 14, 2.5), color);
        break;
    case PaintedIcon::Delete:
        p.drawLine(QPointF(2, 4), QPointF(14, 4));
        p.drawPolyline(QPolygonF{{6, 4}, {6, 2}, {10, 2}, {10, 4}});
        p.drawPolygon(QPolygonF{{3.5, 4}, {4.5, 14.5}, {11.5, 14.5}, {12.5, 4}});
        p.drawLine(QPointF(6.5, 7), QPointF(6.5, 12));
        p.drawLine(QPointF(9.5, 7), QPointF(9.5, 12));
        break;
    case PaintedIcon::Attach: {
        QPainterPath clip;
        clip.moveTo(10.5, 5);
        clip.lineTo(10.5, 11);
        // Starts at angle 0, the point (10.5, 11) where the line ended, and the negative sweep
        // carries it to (5.5, 11); the next arc likewise runs from (5.5, 3.5) to (9.5, 3.5), so
        // each arc joins its lines without a stray segment.
        clip.arcTo(QRectF(5.5, 8.5, 5, 5), 0, -180);
        clip.lineTo(5.5, 3.5);
        clip.arcTo(QRectF(5.5, 1.5, 4, 4), 180, -180);
        clip.lineTo(9.5, 10.5);
        p.drawPath(clip);
        break;
    }
    }
}

} // namespace

QIcon paintedIcon(PaintedIcon icon, const QColor& color)
{
    QIcon result;
    for (const qreal scale : {1.0, 2.0}) {
        // A scale of 2 gives a 32 by 32 pixmap whose device pixel ratio keeps its logical size at
        // 16, so draw uses the same coordinates for both.
        QPixmap pixmap(QSize(16, 16) * scale);
        pixmap.setDevicePixelRatio(scale);
        // A new QPixmap's contents are undefined, so it is cleared first.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter, icon, color);
        // Painting is ended before the pixmap is handed to the icon.
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

} // namespace widgets
