/*
 * Paints a report's bitmaps onto a paged device such as a printer or PDF writer, one device page
 * per document page. Each bitmap's rectangle is converted from inches to device dots.
 */
#include "Document.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace report {

bool Document::paintOn(QPagedPaintDevice& device) const
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Screen pictures hold text, which lossy compression blurs.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    // Inch positions are scaled by the device's dots per inch. At 1200 dpi, a bitmap at x = 0.5 in
    // starts at 600 dots.
    const double dotsX = device.logicalDpiX();
    const double dotsY = device.logicalDpiY();
    for (qsizetype page = 0; page < pages.size(); ++page) {
        // A new page starts only between document pages; the first page is the one begin opened.
        if (page > 0)
            device.newPage();
        for (const auto& placed : pages.at(page)) {
            const QRectF& at = placed.inches;
            painter.drawImage(QRectF(at.x() * dotsX, at.y() * dotsY, at.width() * dotsX, at.height() * dotsY),
                              placed.bitmap);
        }
    }
    // end's result tells whether painting finished successfully.
    return painter.end();
}

} // namespace report
