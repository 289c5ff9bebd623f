// The summary by category: one line per category (how many descriptions
// and records it has, the first and last date of its records, its total,
// its share of the grand total and its largest single expenditure), then
// the number of categories, of records and the grand total. Over the whole
// file (SummaryByCategory, from the main window's Reports menu) or over the
// records dated FromDate to ToDate of the option record
// (SummaryByCategoryRange, from the report option screen).
#pragma once

#include <cstddef>

#include "app/session.h"
#include "reports/report_run.h"
#include "reports/summary_passes.h"

namespace tk {

void SummaryByCategory(Session& session);
void SummaryByCategoryRange(Session& session);

// The report for the frame and the command line. `linesKept`: how many
// category lines the first pass keeps (summary_passes.h).
ReportDefinition summaryByCategoryReport(SummaryVariant variant, size_t linesKept = kSummaryLinesKept);

}  // namespace tk
