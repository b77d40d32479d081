#pragma once

#include "Report.h"

#include "platform/Dialogs.h"

#include <QPageLayout>

#include <functional>

class QPrinter;

namespace report {

struct ReportSettings
{
    QString setupTitle = QStringLiteral("Output Options");
    QString statusTitle = QStringLiteral("Report Status");
    QString previewTitle = QStringLiteral("Report Preview");
    // "%p" stands for the page number.
    QString printingStatus = QStringLiteral("Printing page %p");
    QString generatingStatus = QStringLiteral("Generating page %p");
    QString jobTitle; // empty: the program's name
    int previewZoomPercent = 100;
    double unitsFactor = 1; // report units to an inch
};

// Writes a document to a file of one format; raises an error when the file cannot be written.
using FileWriter =
    std::function<void(const Document& document, const QString& fileName, const QString& title)>;

// Produces a report where the user chooses: the user picks a printer, the preview or a file in the
// output dialog, then the report system raises its before-print event, in which the orientation may
// be set, and its print event, which prints on the report.
class ReportSystem
{
public:
    ReportSettings settings;
    std::function<void()> OnBeforePrint;
    std::function<void(Report&)> OnPrint;

    // Offers format in the output dialog; writer produces its files.
    void registerFileFormat(const platform::OutputFormat& format, FileWriter writer);
    // The orientation of the printer and of the report; the before-print event is its place.
    void setOrientation(QPageLayout::Orientation orientation) { m_orientation = orientation; }

    // Lets the user choose the destination and produces the report there; false when the user
    // cancels. Errors, the print event's included, are raised and nothing is produced. The preview
    // stays open, owned by owner, after the call returns.
    bool Execute(QWidget* owner);

private:
    struct FileFormat
    {
        platform::OutputFormat format;
        FileWriter writer;
    };

    QString jobTitle() const;
    // Runs the print event on a document of layout, with the status window open meanwhile.
    Document generate(const QPageLayout& layout, const QString& statusText, QWidget* owner) const;
    void toPrinter(const QString& printerName, QWidget* owner) const;
    void toPreview(QWidget* owner) const;
    void toFile(const FileFormat& format, const QString& fileName, QWidget* owner) const;
    QPageLayout paperLayout() const;
    void setUp(QPrinter& printer) const;

    QList<FileFormat> m_formats;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
};

} // namespace report
