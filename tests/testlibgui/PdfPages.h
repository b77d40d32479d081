#pragma once

#include <QImage>
#include <QMap>
#include <QRect>
#include <QString>

#include <functional>

namespace testlib {

// pdfinfo's account of a PDF file, by field name ("Pages", "Title", "Page size"); empty when the
// file cannot be read.
QMap<QString, QString> pdfInfo(const QString& path);

// The first page of a PDF file rendered by pdftoppm at dotsPerInch; a null image when it cannot be.
QImage renderPdfPage(const QString& path, int dotsPerInch);

// The smallest rectangle holding every pixel of image that is ink.
QRect boundsOf(const QImage& image, const std::function<bool(QRgb)>& ink);

// Whether the corners of actual lie within tolerance pixels of those of expected.
bool closeTo(const QRect& actual, const QRect& expected, int tolerance = 2);

} // namespace testlib
