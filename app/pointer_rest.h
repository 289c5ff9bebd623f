// Where the program leaves the mouse pointer while one of its windows waits
// (the middle of a 25-line screen), unless the window puts it on a button
// of its own.
#pragma once

#include "platform/window/window_service.h"

namespace tk {

inline constexpr int kPointerRestRow = 13;
inline constexpr int kPointerRestColumn = 40;

inline void restPointer(WindowService& windows) { windows.placePointer(kPointerRestRow, kPointerRestColumn); }

}  // namespace tk
