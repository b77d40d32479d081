#pragma once

#include "report/PdfRenderer.h"
#include "report/ReportSystem.h"

class QWidget;

// "&Print Tasks": a picture of the screen as the user sees the board, printed, previewed or saved
// as a PDF file.
class BoardPrinting
{
public:
    // boardWindow owns the dialogs, and its own picture stands in where the screen cannot be copied.
    explicit BoardPrinting(QWidget& boardWindow);

    // Writes the screen to "Kanban.bmp" in the working folder and runs the report with it.
    // Errors are raised to the caller; a cancelled output dialog produces nothing.
    void PrintTasks();

private:
    void CaptureScreen();
    void RvSystemKBBeforePrint();
    void RvSystemKBPrint(report::Report& report);
    void PrintBitMapReport(report::Report& Report);

    QWidget& m_boardWindow;
    report::ReportSystem RvSystemKB;
    report::PdfRenderer RvRenderPDFKB{RvSystemKB};
    double ScaleX = 0;
    double ScaleY = 0;
    QString BitmapFileName;
};
