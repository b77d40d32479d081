#pragma once

class QWidget;

namespace platform {

// Restores window if it is minimized (keeping it maximized if it was), raises and activates it.
void bringWindowToFront(QWidget* window);

} // namespace platform
