#pragma once

#include <QString>

namespace report {

class ReportSystem;
struct Document;

// Offers "Adobe Acrobat (PDF)" (*.pdf) among the report system's file formats.
class PdfRenderer
{
public:
    explicit PdfRenderer(ReportSystem& system);

    // Writes document to fileName, titled title; an earlier file of that name is replaced only once
    // the whole document is written. Raises an error when the file cannot be written.
    static void write(const Document& document, const QString& fileName, const QString& title);
};

} // namespace report
