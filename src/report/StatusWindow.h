#pragma once

#include <QWidget>

class QLabel;

namespace report {

// Tells the user which page is being produced.
class StatusWindow : public QWidget
{
    Q_OBJECT
public:
    StatusWindow(const QString& title, QWidget* owner);

    void showStatus(const QString& text);

private:
    QLabel* m_text = nullptr;
};

} // namespace report
