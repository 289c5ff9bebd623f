// DetailDailySubtotals: every record of the date range in date and time
// order, like DetailAllCategories, each day that has records closed by a
// block with the day's date, its total and its share of the range's total,
// then the totals of the detail reports. Days are compared as day numbers,
// so records of any century give one block per day.
#pragma once

#include <cstddef>

#include "app/session.h"
#include "reports/detail_listing.h"
#include "reports/report_run.h"

namespace tk {

void DetailDailySubtotals(Session& session);

// The report for the frame and the command line. `linesKept`: how many
// records of the range the first reading keeps (detail_listing.h).
ReportDefinition dailySubtotalsReport(size_t linesKept = kDetailLinesKept);

}  // namespace tk
