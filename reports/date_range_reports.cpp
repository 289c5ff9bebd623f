// The program's own date-range reports, as the report option screen starts
// them by report choice.
#include "reports/report_options.h"

#include "reports/detail_daily_subtotals.h"
#include "reports/detail_reports.h"
#include "reports/summary_by_category.h"
#include "reports/summary_by_description.h"

namespace tk {

DateRangeReports dateRangeReports() {
  DateRangeReports reports;
  reports.detailByCategoryAndDescription = DetailByCategoryAndDescription;
  reports.detailByCategory = DetailByCategory;
  reports.detailAllCategories = DetailAllCategories;
  reports.detailDailySubtotals = DetailDailySubtotals;
  reports.summaryByDescriptionRange = SummaryByDescriptionRange;
  reports.summaryByCategoryRange = SummaryByCategoryRange;
  return reports;
}

}  // namespace tk
