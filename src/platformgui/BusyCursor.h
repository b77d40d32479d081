#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace platform {

// Shows the busy cursor while the program waits: for a server, a statement, a long load. A program
// without a screen has no cursor to show.
class BusyCursor
{
public:
    BusyCursor()
    {
        if (m_shown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~BusyCursor()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    const bool m_shown = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
};

} // namespace platform
