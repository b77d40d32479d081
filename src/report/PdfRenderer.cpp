/*
 * Registers PDF as a report file format and writes documents through QSaveFile. If writing fails,
 * an existing file of that name stays untouched, because QSaveFile replaces the target only on
 * commit.
 */
#include "PdfRenderer.h"

#include "ReportSystem.h"

#include <QCoreApplication>
#include <QPdfWriter>
#include <QSaveFile>

#include <stdexcept>

namespace report {

namespace {

[[noreturn]] void failWriting(const QString& fileName, const QString& reason)
{
    throw std::runtime_error(
        QStringLiteral("The file %1 could not be written: %2").arg(fileName, reason).toStdString());
}

} // namespace

PdfRenderer::PdfRenderer(ReportSystem& system)
{
    // The static write is registered as the format's writer.
    system.registerFileFormat({QStringLiteral("Adobe Acrobat (PDF)"), QStringLiteral("*.pdf")},
                              &PdfRenderer::write);
}

void PdfRenderer::write(const Document& document, const QString& fileName, const QString& title)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        failWriting(fileName, file.errorString());
    {
        // The inner scope destroys the writer before commit, so the PDF is complete in the file by
        // the time it is committed.
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setCreator(QCoreApplication::applicationName());
        // Zero margins, because Document::paintOn measures every position from the paper's corner.
        writer.setPageLayout(
            QPageLayout(document.layout.pageSize(), document.layout.orientation(), QMarginsF()));
        if (!document.paintOn(writer))
            failWriting(fileName, file.errorString());
    }
    // Only a successful commit replaces the target. When an exception leaves this method early,
    // nothing is committed.
    if (!file.commit())
        failWriting(fileName, file.errorString());
}

} // namespace report
