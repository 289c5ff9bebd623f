// The fixed help screens: each is data (its text rows, its coloured pieces
// and the row and column of its Exit button) that one routine lays out and
// runs as a full-screen window until the Exit button is pressed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/display/palette.h"
#include "platform/window/window_service.h"

namespace tk {

// The colours of the help texts, as PC text attributes.
enum class HelpStyle : Attr {
  kPlain = 0x70,               // black on light grey, the window colour
  kHeading = 0x71,             // blue on light grey
  kKey = 0x75,                 // magenta on light grey
  kItem = 0x79,                // light blue on light grey
  kField = 0x7B,               // light cyan on light grey
  kWarning = 0x74,             // red on light grey
  kNotice = 0x7E,              // yellow on light grey
  kButton = palette::kButton,  // white on green, the Exit button
};

// A coloured piece of a help screen. The blanks between two pieces of one
// style on a row, when nothing but blanks and other pieces stand between
// them, belong to the same phrase and take its colour too.
struct HelpSpan {
  int row, col;
  std::string_view text;  // as in the rows, in the help text notation
  HelpStyle style;
};

// One help screen. Texts are written in the help text notation: plain
// ASCII, with "◊◊" for the step marker (code page 437 bytes CFh 05h) and
// "─" for the horizontal line (C4h).
struct HelpScreen {
  std::string_view name;                // its name, for the tests
  std::vector<std::string_view> rows;   // rows 1, 2, ... above the button row
  std::vector<HelpSpan> spans;
  int buttonRow, buttonCol;             // where the "   Exit   " button stands
};

enum class HelpScreenId {
  kAddingRecords,
  kChangingRecords,
  kDeletingRecords,
  kBrowsingRecords,
  kSummaryByCategory,
  kSummaryByDescription,
  kDateRangeGeneral,
  kOneCategoryOneDescription,
  kOneCategoryAllDescriptions,
  kAllCategoriesAllDescriptions,
  kDailySubtotals,
  kSummaryByDescriptionRange,
  kSummaryByCategoryRange,
  kTextViewer,
};

const HelpScreen& helpScreen(HelpScreenId id);

// A text in the help text notation as code page 437 bytes.
std::string helpTextBytes(std::string_view text);

// The screen's full-screen window: its texts in their colours and the Exit
// button as field 1.
WindowLayout helpScreenLayout(const HelpScreen& screen);

// Shows the help screen `id` with the mouse pointer on its Exit button and
// waits until the button is pressed (Enter on it or a click); then closes it.
void ShowHelpScreen(WindowService& windows, HelpScreenId id);

}  // namespace tk
