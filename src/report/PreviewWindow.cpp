/*
 * Shows a produced Document in its own top-level window: a QPrintPreviewWidget under a toolbar for
 * zoom, page turning and closing. The preview widget asks for pages through paintRequested, which
 * is answered by painting the window's own copy of the document onto the preview printer.
 * previewChanged keeps the page counter current. The window deletes itself when closed.
 */
#include "PreviewWindow.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace report {

PreviewWindow::PreviewWindow(Document document, const QString& title, double zoomFactor, QWidget* owner)
    : QWidget(owner, Qt::Window), m_document(std::move(document)), m_printer(QPrinter::HighResolution)
{
    // Callers create the window with new and never delete it; closing frees it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    m_pages = new QPrintPreviewWidget(&m_printer, this);
    connect(m_pages, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* printer) { m_document.paintOn(*printer); });
    connect(m_pages, &QPrintPreviewWidget::previewChanged, this, &PreviewWindow::showPageNumber);

    auto* tools = new QToolBar(this);
    tools->addAction(tr("Fit &width"), m_pages, &QPrintPreviewWidget::fitToWidth);
    tools->addAction(tr("Whole &page"), m_pages, &QPrintPreviewWidget::fitInView);
    tools->addAction(tr("&100%"), this, [this] { m_pages->setZoomFactor(1.0); });
    tools->addAction(tr("Zoom &in"), m_pages, [this] { m_pages->zoomIn(); });
    tools->addAction(tr("Zoom &out"), m_pages, [this] { m_pages->zoomOut(); });
    tools->addSeparator();
    tools->addAction(tr("P&revious page"), this,
                     [this] { m_pages->setCurrentPage(m_pages->currentPage() - 1); });
    tools->addAction(tr("&Next page"), this, [this] { m_pages->setCurrentPage(m_pages->currentPage() + 1); });
    m_pageNumber = new QLabel(tools);
    tools->addWidget(m_pageNumber);
    tools->addSeparator();
    tools->addAction(tr("&Close"), this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools);
    layout->addWidget(m_pages, 1);
    // Custom zoom mode makes the widget use the given factor instead of fitting the page; for
    // example, 1.25 shows the pages at 125 percent.
    m_pages->setZoomMode(QPrintPreviewWidget::CustomZoom);
    m_pages->setZoomFactor(zoomFactor);
    resize(900, 700);
}

void PreviewWindow::showPageNumber()
{
    // Shows text such as " Page 2 of 5 ", padded with spaces so it stands apart from the
    // neighbouring toolbar buttons.
    m_pageNumber->setText(tr(" Page %1 of %2 ").arg(m_pages->currentPage()).arg(m_pages->pageCount()));
}

void PreviewWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the window, which also deletes it.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace report
