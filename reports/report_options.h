// ReportOptions: the "REPORT DATE RANGE/OPTION SCREEN", where the user
// picks one of the date-range reports (a ReportChoice each) from the
// window's menu, types a From and a To date, for the first two reports
// picks a category (and a description) from the browse list, and starts
// the report. The window stays open, report after report, until "Exit".
//
// The choices reach the reports in the option record in memory
// (session.options.record: FromDate, ToDate, OP_CATG, OP_DESC). While the
// window is open the option file OVERPASS exists on disk holding that
// record, rewritten before every report; it is deleted on "Exit", and also
// when the program ends in any other way while the window is open (a fatal
// error through EndProgram, a signal through the program's shutdown hook).
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "app/session.h"
#include "help/help_screen.h"

namespace tk {

// What "Select Category/Description" takes from the picked record for a
// report choice; a choice that picks nothing refuses the button.
enum class ReportPick { Nothing, Category, CategoryAndDescription };

// One report choice of the screen: its entry in the Reports menu and in
// the Help menu, the message shown when it is chosen, the help screen its
// Help entry shows, what it picks, and the report it starts. The report is
// called without arguments beyond the session and reads the option record;
// an empty one starts nothing (the screen is cleared as after a report).
// The texts are views of texts that outlive the screen (literals).
struct ReportChoice {
  std::string_view menuEntry;
  std::string_view helpEntry;
  std::string_view message;
  HelpScreenId helpScreen;
  ReportPick pick;
  std::function<void(Session&)> procedure;
};

// The program's own six date-range reports, in menu order: the screen's
// menus and item numbers follow from them.
std::vector<ReportChoice> dateRangeReports();

// The screen with the program's own reports, and with given choices.
void ReportOptions(Session& session);
void ReportOptions(Session& session, const std::vector<ReportChoice>& choices);

// The window's fields, as the accept step numbers them.
namespace optionscreen {
inline constexpr int kSelectCategory = 1;
inline constexpr int kStartReport = 2;
inline constexpr int kCancel = 3;
inline constexpr int kFromDate = 4;
inline constexpr int kToDate = 5;
inline constexpr int kCategoryShown = 6;
inline constexpr int kDescriptionShown = 7;
inline constexpr int kOptionMessage = 8;
}  // namespace optionscreen

}  // namespace tk
