// The program's own date-range reports, one row per report choice of the
// report option screen, in menu order.
#include "reports/report_options.h"

#include "reports/detail_daily_subtotals.h"
#include "reports/detail_reports.h"
#include "reports/summary_by_category.h"
#include "reports/summary_by_description.h"

namespace tk {

// Builds the table anew at each call and returns it by value. A row's pick has to suit its
// procedure: the two single-category reports ask for Category, with or without a description,
// while the other four take Nothing because they cover every category and description. The summary
// rows use the Range procedures, not the SummaryByDescription and SummaryByCategory that the main
// program hands to its menu.
std::vector<ReportChoice> dateRangeReports() {
  using Pick = ReportPick;
  using Help = HelpScreenId;
  // The first three values of a row are all texts, so swapping two of them would go unnoticed by
  // the compiler.
  return {
      {"One Catagory/One Description DR", "Help - One Cat./One Desc.",
       "Detail Report by Single Cat./Single Desc./Date Range/Grand Totals", Help::kOneCategoryOneDescription,
       Pick::CategoryAndDescription, DetailByCategoryAndDescription},
      {"One Catagory/All Descriptions DR", "Help - One Cat./All Desc.",
       "Detail Report by Single Cat./All Desc./Date Range/Grand Totals", Help::kOneCategoryAllDescriptions,
       Pick::Category, DetailByCategory},
      {"All Catagories/All Descriptions DR", "Help - All Cat./All Desc.",
       "Detail Report by All Categories/All Desc./Date Range/Grand Totals", Help::kAllCategoriesAllDescriptions,
       Pick::Nothing, DetailAllCategories},
      {"All Cat./All Desc. Subtotals DR", "Help - All Cat./All Desc. ST",
       "Detail Report by All Cat./All Desc./Date Range/Day ST/Grand Totals", Help::kDailySubtotals, Pick::Nothing,
       DetailDailySubtotals},
      {"Summary By Description DR", "Help - Summary By Description",
       "Summary Report by Description/Date Range/Grand Totals", Help::kSummaryByDescriptionRange, Pick::Nothing,
       SummaryByDescriptionRange},
      {"Summary By Catagory DR", "Help - Summary By Catagory", "Summary Report by Category/Date Range/Grand Totals",
       Help::kSummaryByCategoryRange, Pick::Nothing, SummaryByCategoryRange},
  };
}

}  // namespace tk
