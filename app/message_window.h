// The "WARNING" message window: shows MessageText centred, waits for Ok
// (or Esc), blanks the three lines and restores the screen under it.
#pragma once

#include "app/message_text.h"
#include "platform/window/window_service.h"

namespace tk {

void ShowMessage(WindowService& windows, MessageText& message);

// The message window's layout (10 rows by 54 columns, centred), bound to
// the three lines; exposed for the tests that check it cell for cell.
WindowLayout messageWindowLayout(MessageText& message);

}  // namespace tk
