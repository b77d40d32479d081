#pragma once

#include "platformgui/AboutBox.h"

namespace board {

// The board program's About box: the program and every keyboard shortcut of its windows.
platform::AboutRequest boardAbout();

} // namespace board
