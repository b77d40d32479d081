#pragma once

#include "Document.h"

#include <functional>

namespace report {

// A bitmap printed at scale 1 takes one ninety-sixth of an inch a pixel, the size of a screen pixel
// on a desktop of standard resolution.
constexpr double bitmapPixelsPerInch = 96.0;

// The report being produced, handed to the print event: what is printed on it goes to the document.
class Report
{
public:
    // unitsFactor: report units to an inch. pageStarted learns the number of each page as it begins,
    // the first one included.
    Report(Document& document, double unitsFactor, std::function<void(int)> pageStarted);

    // Prints bitmap with its top-left corner at x, y (report units from the paper's top-left corner),
    // each pixel scaleX / 96 inch wide and scaleY / 96 inch high. A bitmap that would run off the
    // printable area to the right or below is shrunk to fit, keeping its proportions. An empty bitmap,
    // or one that would start beyond that area, is an error.
    void printBitmap(double x, double y, double scaleX, double scaleY, const QImage& bitmap);
    void newPage();

private:
    Document& m_document;
    double m_unitsFactor;
    std::function<void(int)> m_pageStarted;
};

} // namespace report
