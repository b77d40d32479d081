/*
 * Prints a picture of the screen. PrintTasks copies the primary screen, or the board window where
 * that fails, into a BMP file in the working folder and then runs the report. The report calls
 * back through the handlers set in the constructor: first it turns the page to landscape, then it
 * reads the file back and draws it 0.25 inch from the left and top at scale 0.7. Any failure to
 * copy, write or read the picture throws a runtime_error to the caller.
 */
#include "BoardPrinting.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <stdexcept>

namespace {

constexpr double printScale = 0.7;
// Inches from the paper's left and top edges.
constexpr double printLeft = 0.25;
constexpr double printTop = 0.25;

[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

} // namespace

BoardPrinting::BoardPrinting(QWidget& boardWindow) : m_boardWindow(boardWindow)
{
    RvSystemKB.OnBeforePrint = [this] { RvSystemKBBeforePrint(); };
    RvSystemKB.OnPrint = [this](report::Report& report) { RvSystemKBPrint(report); };
}

void BoardPrinting::PrintTasks()
{
    ScaleX = printScale;
    ScaleY = printScale;
    BitmapFileName = QStringLiteral("Kanban.bmp");
    // The file must be written before Execute, since the print handler takes the picture only from
    // it.
    CaptureScreen();
    RvSystemKB.Execute(&m_boardWindow);
}

void BoardPrinting::CaptureScreen()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    QPixmap picture = screen ? screen->grabWindow(0) : QPixmap();
    // Where the screen may not be read (a Wayland session), the board itself is the picture.
    if (picture.isNull())
        picture = m_boardWindow.grab();
    if (picture.isNull())
        fail(QStringLiteral("The screen could not be copied for printing."));

    QFile file(BitmapFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !picture.save(&file, "BMP"))
        fail(QStringLiteral("%1 could not be written: %2").arg(BitmapFileName, file.errorString()));
}

void BoardPrinting::RvSystemKBBeforePrint()
{
    RvSystemKB.setOrientation(QPageLayout::Landscape);
}

void BoardPrinting::RvSystemKBPrint(report::Report& report)
{
    PrintBitMapReport(report);
}

void BoardPrinting::PrintBitMapReport(report::Report& Report)
{
    ScaleX = printScale;
    ScaleY = printScale;
    const QImage bitmap(BitmapFileName);
    if (bitmap.isNull())
        fail(QStringLiteral("%1 could not be read.").arg(BitmapFileName));
    Report.printBitmap(printLeft, printTop, ScaleX, ScaleY, bitmap);
}
