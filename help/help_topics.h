// The help window with its topic menu, and the help screens as operations
// of their own (the report option screen and the file chooser show some of
// them directly).
#pragma once

#include "platform/window/window_service.h"

namespace tk {

// The "TALLYKEEPER HELP" window: each entry of its "Help Topics" menu opens
// one help screen; "Exit" leaves.
void HelpTopics(WindowService& windows);

// Each shows its help screen until its Exit button is pressed.
void HelpAddingRecords(WindowService& windows);
void HelpChangingRecords(WindowService& windows);
void HelpDeletingRecords(WindowService& windows);
void HelpBrowsingRecords(WindowService& windows);
void HelpSummaryByCategory(WindowService& windows);
void HelpSummaryByDescription(WindowService& windows);
void HelpDateRangeGeneral(WindowService& windows);
void HelpOneCategoryOneDescription(WindowService& windows);
void HelpOneCategoryAllDescriptions(WindowService& windows);
void HelpAllCategoriesAllDescriptions(WindowService& windows);
void HelpDailySubtotals(WindowService& windows);
void HelpSummaryByDescriptionRange(WindowService& windows);
void HelpSummaryByCategoryRange(WindowService& windows);
void HelpTextViewer(WindowService& windows);

}  // namespace tk
