#pragma once

#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QRectF>

class QPagedPaintDevice;

namespace report {

// A bitmap and where it lies on its page, in inches from the paper's top-left corner.
struct PlacedBitmap
{
    QRectF inches;
    QImage bitmap;
};

// A produced report: its paper and pages, ready for a printer, the preview or a file. The layout's
// margins bound the printable area.
struct Document
{
    QPageLayout layout;
    QList<QList<PlacedBitmap>> pages;

    // Paints the pages on device, whose origin must be the paper's top-left corner; false when the
    // device cannot be painted on.
    bool paintOn(QPagedPaintDevice& device) const;
};

} // namespace report
