// ReportOptions: the "REPORT DATE RANGE/OPTION SCREEN", where the user
// picks one of the six date-range reports from the window's menu, types a
// From and a To date, for the first two reports picks a category (and a
// description) from the browse list, and starts the report. The window stays
// open, report after report, until "Exit".
//
// The choices reach the reports in the option record in memory
// (session.options.record: FromDate, ToDate, OP_CATG, OP_DESC). While the
// window is open the option file OVERPASS exists on disk holding that
// record, rewritten before every report; it is deleted on "Exit", and also
// when the program ends in any other way while the window is open (a fatal
// error through EndProgram, a signal through the program's shutdown hook).
#pragma once

#include <functional>

#include "app/session.h"

namespace tk {

// The six reports the screen starts, by report choice; each is called
// without arguments beyond the session and reads the option record. An
// empty entry starts nothing (the screen is cleared as after a report).
struct DateRangeReports {
  using Procedure = std::function<void(Session&)>;
  Procedure detailByCategoryAndDescription;  // choice 1
  Procedure detailByCategory;                // choice 2
  Procedure detailAllCategories;             // choice 3
  Procedure detailDailySubtotals;            // choice 4
  Procedure summaryByDescriptionRange;       // choice 5
  Procedure summaryByCategoryRange;          // choice 6

  // The report of choice 1 to 6.
  const Procedure& forChoice(int choice) const;
};

// The program's own date-range reports.
DateRangeReports dateRangeReports();

// The screen with the program's own reports, and with a given table.
void ReportOptions(Session& session);
void ReportOptions(Session& session, const DateRangeReports& reports);

// The window's fields and menu items, as the accept step numbers them.
namespace optionscreen {
inline constexpr int kSelectCategory = 1;
inline constexpr int kStartReport = 2;
inline constexpr int kCancel = 3;
inline constexpr int kFromDate = 4;
inline constexpr int kToDate = 5;
inline constexpr int kCategoryShown = 6;
inline constexpr int kDescriptionShown = 7;
inline constexpr int kOptionMessage = 8;

inline constexpr int kFirstReportItem = -2;  // report choice n is item -1 - n
inline constexpr int kLastReportItem = -7;
inline constexpr int kExitItem = -9;
inline constexpr int kFirstHelpItem = -11;   // the help of choice n is item -10 - n
inline constexpr int kLastHelpItem = -16;
}  // namespace optionscreen

}  // namespace tk
