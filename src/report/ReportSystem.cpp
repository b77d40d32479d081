/*
 * Runs a report. It asks the user for a destination through the platform output dialog, then
 * produces a Document by handing a Report to OnPrint, and sends the result to a printer, a new
 * preview window or a registered file writer. OnBeforePrint runs after the choice is made and
 * before anything is generated. Printing uses the chosen printer's paper and minimum margins;
 * preview and files use the default printer's paper, or the locale's paper when there is no
 * default printer. Every margin is at least a quarter inch.
 */
#include "ReportSystem.h"

#include "PreviewWindow.h"
#include "StatusWindow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QPrinter>
#include <QPrinterInfo>

#include <stdexcept>

namespace report {

namespace {

// The printable area keeps this margin on every side, or the printer's own where that is wider.
constexpr double leastMarginInches = 0.25;

QPageLayout reportLayout(const QPageSize& paper, QPageLayout::Orientation orientation,
                         const QMarginsF& deviceMarginsInches)
{
    // Each margin is the larger of the device's and 0.25 in: a device margin of 0.17 in becomes
    // 0.25, while 0.5 in stays 0.5.
    const auto side = [](double device) { return std::max(device, leastMarginInches); };
    const QMarginsF margins(side(deviceMarginsInches.left()), side(deviceMarginsInches.top()),
                            side(deviceMarginsInches.right()), side(deviceMarginsInches.bottom()));
    return QPageLayout(paper, orientation, margins, QPageLayout::Inch);
}

QPageSize defaultPaper()
{
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (!printer.isNull())
        return printer.defaultPageSize();
    // With no default printer, Letter is used for the US measurement system and A4 for any other.
    return QPageSize(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                        : QPageSize::A4);
}

QStringList printerNames()
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    const QString defaultName = QPrinterInfo::defaultPrinterName();
    // The default printer goes first, because the output dialog's printer combo starts on the
    // first entry.
    if (names.removeOne(defaultName))
        names.prepend(defaultName);
    return names;
}

// "report" becomes "report.pdf"; a name with an extension of its own keeps it.
QString withExtension(const QString& fileName, const platform::OutputFormat& format)
{
    if (!QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    // The extension is taken from the pattern's first dot, so "report" with "*.pdf" becomes
    // "report.pdf".
    return fileName + format.pattern.mid(format.pattern.indexOf(QLatin1Char('.')));
}

} // namespace

void ReportSystem::registerFileFormat(const platform::OutputFormat& format, FileWriter writer)
{
    // The order of registration sets each format's index in the output dialog, and Execute uses
    // that index to pick the writer.
    m_formats.append({format, std::move(writer)});
}

bool ReportSystem::Execute(QWidget* owner)
{
    platform::OutputRequest request;
    request.title = settings.setupTitle;
    request.printers = printerNames();
    for (const auto& format : m_formats)
        request.formats.append(format.format);
    request.owner = owner;
    const std::optional<platform::OutputChoice> choice = platform::Dialogs::chooseOutput(request);
    // A cancelled dialog generates nothing and returns false.
    if (!choice)
        return false;

    if (OnBeforePrint)
        OnBeforePrint();
    switch (choice->destination) {
    case platform::OutputDestination::Printer:
        toPrinter(choice->printer, owner);
        break;
    case platform::OutputDestination::Preview:
        toPreview(owner);
        break;
    case platform::OutputDestination::File:
        // The chosen index lines up with m_formats because request.formats was filled from it in
        // the same order.
        toFile(m_formats.at(choice->format), choice->fileName, owner);
        break;
    }
    return true;
}

QString ReportSystem::jobTitle() const
{
    return settings.jobTitle.isEmpty() ? QCoreApplication::applicationName() : settings.jobTitle;
}

Document ReportSystem::generate(const QPageLayout& layout, const QString& statusText, QWidget* owner) const
{
    StatusWindow status(settings.statusTitle, owner);
    Document document{layout, {}};
    // The status window lives for the whole of generate. For a page that starts as page 3, a
    // status text of "Printing page %p" shows "Printing page 3".
    Report report(document, settings.unitsFactor, [&](int page) {
        status.showStatus(QString(statusText).replace(QStringLiteral("%p"), QString::number(page)));
    });
    // Without an OnPrint handler, the document still holds the one empty page the Report
    // constructor opened.
    if (OnPrint)
        OnPrint(report);
    return document;
}

QPageLayout ReportSystem::paperLayout() const
{
    // Passing zero device margins means every side gets the quarter-inch least margin.
    return reportLayout(defaultPaper(), m_orientation, QMarginsF());
}

void ReportSystem::setUp(QPrinter& printer) const
{
    printer.setDocName(jobTitle());
    // Positions are measured from the paper's edge, not from the printer's margins.
    printer.setFullPage(true);
    printer.setPageOrientation(m_orientation);
}

void ReportSystem::toPrinter(const QString& printerName, QWidget* owner) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(printerName);
    setUp(printer);
    // One error is built up front and thrown for either failure: an invalid printer or a failed
    // paint.
    const std::runtime_error unusable(
        QStringLiteral("The printer %1 could not be used.").arg(printerName).toStdString());
    if (!printer.isValid())
        throw unusable;
    QPageLayout layout = printer.pageLayout();
    // Switched to inches so the minimum margins compare directly with leastMarginInches.
    layout.setUnits(QPageLayout::Inch);

    const Document document =
        generate(reportLayout(layout.pageSize(), m_orientation, layout.minimumMargins()),
                 settings.printingStatus, owner);
    if (!document.paintOn(printer))
        throw unusable;
}

void ReportSystem::toPreview(QWidget* owner) const
{
    const Document document = generate(paperLayout(), settings.generatingStatus, owner);

    // The window deletes itself on close; owner is only its parent.
    auto* preview =
        new PreviewWindow(document, settings.previewTitle, settings.previewZoomPercent / 100.0, owner);
    setUp(preview->printer());
    // The preview printer gets the document's paper, which may differ from that printer's own
    // default.
    preview->printer().setPageSize(document.layout.pageSize());
    preview->show();
}

void ReportSystem::toFile(const FileFormat& format, const QString& fileName, QWidget* owner) const
{
    const Document document = generate(paperLayout(), settings.generatingStatus, owner);
    // Failures in the writer propagate to the caller as exceptions.
    format.writer(document, withExtension(fileName, format.format), jobTitle());
}

} // namespace report
