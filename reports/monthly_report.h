// The monthly report: how spending moved from month to month. One row for
// each month of the date range (without a range, from the month of the
// ledger's first dated record to that of its last), a gap month with
// zeros; one column for each category (or, by description, for each
// description) with the month's amount; the month's total and its share of
// the range's total. Then the totals, and with the chart one bar for each
// month, scaled to the largest month, beside the month's total.
//
// Categories and descriptions are told apart exactly, letter case included
// and trailing blanks aside, as in the summaries. A record whose date is no
// valid date falls in no month and is left out.
//
// The print layout is as wide as the run asks (80 columns, or a terminal's
// width), the largest columns (by the range's total) first; the columns
// that do not fit are folded into one column "(other)". Each column is as
// wide as its largest amount needs, so no amount prints as asterisks.
// Column heads are the texts, cut to 10 characters for categories and 16
// for descriptions. The table pages as every report does (the page header
// repeated after 54 and then 54 rows); the totals and the chart follow
// without a page break. In the figures (CSV, JSON) every column is there,
// none folded, the months as YYYY-MM.
#pragma once

#include "reports/report_run.h"

namespace tk {

enum class MonthlyColumns { Category, Description };

// The report for the command line (it has no screen of its own): over the
// date range of the option record when `dateRange`, else over the whole
// ledger; with the chart after the totals when `chart`.
ReportDefinition monthlyReport(MonthlyColumns columns, bool dateRange, bool chart);

}  // namespace tk
