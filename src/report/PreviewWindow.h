#pragma once

#include "Document.h"

#include <QPrinter>
#include <QWidget>

class QLabel;
class QPrintPreviewWidget;

namespace report {

// A produced report shown on screen, page by page, with zoom and page turning. It prints nothing
// itself: printing goes through the output dialog, so every dialog stays behind the dialog seam.
// The printer it previews on is set up by the caller before the window is shown.
class PreviewWindow : public QWidget
{
    Q_OBJECT
public:
    PreviewWindow(Document document, const QString& title, double zoomFactor, QWidget* owner);

    QPrinter& printer() { return m_printer; }
    QPrintPreviewWidget* pages() const { return m_pages; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showPageNumber();

    Document m_document;
    QPrinter m_printer;
    QPrintPreviewWidget* m_pages = nullptr;
    QLabel* m_pageNumber = nullptr;
};

} // namespace report
