// The program's identification windows: the about window of the Help menu
// and the closing window shown once as the program ends.
#pragma once

#include "platform/window/window_service.h"

namespace tk {

// A 16 x 70 window centred on the screen with the program's name and date
// of compilation; only its Ok button closes it.
void AboutWindow(WindowService& windows);

// The full-screen farewell with its notice of liability; only the "Exit"
// entry of its menu closes it.
void ClosingWindow(WindowService& windows);

}  // namespace tk
