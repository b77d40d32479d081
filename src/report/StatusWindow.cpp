#include "StatusWindow.h"

#include <QLabel>
#include <QVBoxLayout>

namespace report {

StatusWindow::StatusWindow(const QString& title, QWidget* owner) : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("ReportStatus"));
    setWindowTitle(title);
    m_text = new QLabel(this);
    m_text->setMinimumWidth(240);
    m_text->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
}

void StatusWindow::showStatus(const QString& text)
{
    m_text->setText(text);
    show();
    // Production runs on this thread without returning to the event loop.
    repaint();
}

} // namespace report
