// The summary by description: one line for every description used within a
// category (how many records carry it, their total, its share of the grand
// total and the largest single expenditure among them), then the number of
// lines, of records and the grand total. Over the whole file
// (SummaryByDescription, from the main window's Reports menu) or over the
// records dated FromDate to ToDate of the option record
// (SummaryByDescriptionRange, from the report option screen).
#pragma once

#include <cstddef>

#include "app/session.h"
#include "reports/report_run.h"
#include "reports/summary_passes.h"

namespace tk {

void SummaryByDescription(Session& session);
void SummaryByDescriptionRange(Session& session);

// The report for the frame and the command line. `linesKept`: how many
// description lines the first pass keeps (summary_passes.h).
ReportDefinition summaryByDescriptionReport(SummaryVariant variant, size_t linesKept = kSummaryLinesKept);

}  // namespace tk
