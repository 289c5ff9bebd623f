// The "WARNING" message window: shows MessageText centred, waits for Ok
// (or Esc), blanks the three lines and restores the screen under it.
#pragma once

#include <string_view>

#include "app/message_text.h"
#include "platform/window/window_service.h"

namespace tk {

struct Session;

void ShowMessage(WindowService& windows, MessageText& message);

// Puts the three lines into the session's MessageText and shows them: how
// every procedure of the program tells the user something in this window.
void ShowMessage(Session& session, std::string_view first, std::string_view second, std::string_view third);

// The message window's layout (10 rows by 54 columns, centred), bound to
// the three lines; exposed for the tests that check it cell for cell.
WindowLayout messageWindowLayout(MessageText& message);

}  // namespace tk
