/*
 * Brings a window back to the user by clearing only its minimised flag, then raising and
 * activating it.
 */
#include "WindowToFront.h"

#include <QWidget>

namespace platform {

void bringWindowToFront(QWidget* window)
{
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

} // namespace platform
