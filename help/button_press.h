// Whether the last accept step of a window pressed one of its buttons in
// the way the help and about windows accept: Enter on it or a mouse click.
#pragma once

#include "platform/window/window_service.h"

namespace tk {

inline bool pressedByEnterOrClick(const Window& window, int field, int completed) {
  const int key = window.lastKey();
  return completed == field && (key == key::kEnter || key == key::kMouseLeft || key == key::kMouseDoubleClick);
}

}  // namespace tk
