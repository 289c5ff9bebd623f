// The help window with its topic menu, and the help screens the report
// option screen shows directly.
#pragma once

#include "platform/window/window_service.h"

namespace tk {

// The "TALLYKEEPER HELP" window: each entry of its "Help Topics" menu opens
// one help screen; "Exit" leaves.
void HelpTopics(WindowService& windows);

// The help screens of the report option screen's Help menu, each shown
// until its Exit button is pressed. Every other caller names the screen:
// ShowHelpScreen(windows, id) (help_screen.h).
void HelpOneCategoryOneDescription(WindowService& windows);
void HelpOneCategoryAllDescriptions(WindowService& windows);
void HelpAllCategoriesAllDescriptions(WindowService& windows);
void HelpDailySubtotals(WindowService& windows);
void HelpSummaryByDescriptionRange(WindowService& windows);
void HelpSummaryByCategoryRange(WindowService& windows);

}  // namespace tk
