// The help window with its topic menu. Every other caller of a help screen
// names it: ShowHelpScreen(windows, id) (help_screen.h).
#pragma once

#include "platform/window/window_service.h"

namespace tk {

// The "TALLYKEEPER HELP" window: each entry of its "Help Topics" menu opens
// one help screen; "Exit" leaves.
void HelpTopics(WindowService& windows);

}  // namespace tk
