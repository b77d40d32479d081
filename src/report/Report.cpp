/*
 * Collects printed bitmaps into a Document, page by page. Positions are converted from report
 * units to inches, and a bitmap that would overrun the printable area is shrunk. The constructor
 * opens the first page at once, and each newPage tells pageStarted the new page's number.
 */
#include "Report.h"

#include <algorithm>
#include <stdexcept>

namespace report {

Report::Report(Document& document, double unitsFactor, std::function<void(int)> pageStarted)
    : m_document(document), m_unitsFactor(unitsFactor), m_pageStarted(std::move(pageStarted))
{
    newPage();
}

void Report::newPage()
{
    m_document.pages.append(QList<PlacedBitmap>());
    // The number passed is the new page count, so the first page reports 1.
    m_pageStarted(int(m_document.pages.size()));
}

void Report::printBitmap(double x, double y, double scaleX, double scaleY, const QImage& bitmap)
{
    if (bitmap.isNull() || scaleX <= 0 || scaleY <= 0)
        throw std::runtime_error("There is no picture to print.");
    // Report units are divided by unitsFactor. With a factor of 1000, x = 500 becomes 0.5 in.
    const QPointF corner(x / m_unitsFactor, y / m_unitsFactor);
    QSizeF size(bitmap.width() * scaleX / bitmapPixelsPerInch,
                bitmap.height() * scaleY / bitmapPixelsPerInch);
    const QRectF printable = m_document.layout.paintRect(QPageLayout::Inch);
    // room is the largest scale that keeps both the right and bottom edges inside the printable
    // area. With the printable right edge at 8.0 in, a corner at 6.0 in and a width of 4.0 in,
    // room is 0.5, so the bitmap is halved in both directions.
    const double room = std::min((printable.right() - corner.x()) / size.width(),
                                 (printable.bottom() - corner.y()) / size.height());
    // A room of zero or less means the corner lies at or beyond the printable right or bottom
    // edge.
    if (room <= 0)
        throw std::runtime_error("The picture would start beyond the printable area of the page.");
    if (room < 1)
        size *= room;
    m_document.pages.last().append({QRectF(corner, size), bitmap});
}

} // namespace report
