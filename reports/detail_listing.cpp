// The rows of the three selections, and the sections that the four detail
// listings share.
#include "reports/detail_listing.h"

#include <utility>

namespace tk {

namespace {

// Printed from column 4 of the page header's sixth row, so the blanks inside the text set the
// columns. The two versions agree as far as Amount; the longer word Percentage then follows after
// two blanks instead of six, and ends just one column further right than Pctg. does.
constexpr std::string_view kPctgHeads = "Date     Category             Description               Amount      Pctg.";
constexpr std::string_view kPercentageHeads =
    "Date     Category             Description               Amount  Percentage";

}  // namespace

// The table is built at the first call and lasts as long as the program, so the reference returned
// stays valid. The two flags that open a row tell whether the category and the description are
// fixed by the selection.
const DetailKind& detailKind(DetailSelection selection) {
  // By DetailSelection.
  static const DetailKind kKinds[] = {
      {true, true,
       [](const OptionRecord& options) -> std::vector<ReportItem> {
         // The labels start in different columns so that both colons fall in column 30, with the
         // values lined up at 32.
         return {reportText(2, 22, "CATEGORY:"), reportField(2, 32, 15, ReportValue::text(options.OP_CATG)),
                 reportText(3, 19, "DESCRIPTION:"), reportField(3, 32, 40, ReportValue::text(options.OP_DESC))};
       },
       kPctgHeads,
       {{7, 26, "DATE RANGE OPTION SCREEN REPORT"},
        {8, 24, "Detail Report by Single Category/"},
        {9, 24, "Single Description/Date Range/"},
        {10, 24, "Grand Totals"}}},
      {true, false,
       [](const OptionRecord& options) -> std::vector<ReportItem> {
         // The label and its 15-column value fill columns 28 to 52, which keeps the line near the
         // middle of the 78-column page.
         return {reportText(2, 28, "CATEGORY:"), reportField(2, 38, 15, ReportValue::text(options.OP_CATG)),
                 reportText(3, 32, "ALL DESCRIPTIONS")};
       },
       kPctgHeads,
       {{7, 26, "DATE RANGE OPTION SCREEN REPORT"},
        {8, 24, "Detail Report by Single Category/"},
        {9, 24, "All Descriptions/Date Range/Grand"},
        {10, 24, "Totals"}}},
      {false, false,
       [](const OptionRecord&) -> std::vector<ReportItem> {
         // Takes the options only to share the signature of the other rows; with nothing selected,
         // both lines are fixed.
         return {reportText(2, 33, "ALL CATEGORIES"), reportText(3, 32, "ALL DESCRIPTIONS")};
       },
       kPercentageHeads,
       {{7, 25, "DATE RANGE OPTION SCREEN REPORT"},
        {8, 24, "Detail Report By All Categories/"},
        {9, 24, "All Descriptions/Date Range/Grand"},
        {10, 24, "Totals"}}},
  };
  // The enumerator's value is the index, so a new selection needs its row at the same position in
  // the table.
  return kKinds[static_cast<size_t>(selection)];
}

// Rows 2 and 3 are left free in the fixed items, since they differ between the selections and come
// from kind.selectionRows.
ReportSection detailPageHeader(const ReportRun& run, const DetailKind& kind) {
  std::vector<ReportItem> items = {
      reportField(1, 2, "d1", ReportValue::day(run.page.RunDate)),
      reportText(1, 28, "TALLYKEEPER DETAIL REPORT               Page:"),
      reportField(1, 74, "n_5", ReportValue::count(run.page.PageNumber)),
      reportText(4, 26, "From:"),
      reportField(4, 32, "d1", ReportValue::day(run.options.FromDate)),
      reportText(4, 43, "To:"),
      reportField(4, 47, "d1", ReportValue::day(run.options.ToDate)),
      reportText(5, 59, "Expense"),
      reportText(6, 4, std::string(kind.columnHeads)),
      reportRule(7, 1, 78, '='),
  };
  // Appended after the rule of row 7 although they belong above it: an item carries its own row
  // and column. The vector is a temporary of this loop, so its items can be moved out.
  for (ReportItem& item : kind.selectionRows(run.options)) items.push_back(std::move(item));
  return reportSection(std::move(items));
}

// The daily listing builds this section before it reads a record, then passes the same DetailLine
// to printDetailLine for the records it lists, so a caller keeps one object for the whole run. The
// page gives the category 10 columns, fewer than the 15 of the page header; the figures are handed
// over without a width.
ReportSection detailLineSection(const DetailLine& line) {
  return withFigures(reportSection({
                         reportField(1, 2, "d1", ReportValue::day(line.Datefld)),
                         reportField(1, 12, 10, ReportValue::text(line.Catagory)),
                         reportField(1, 24, 32, ReportValue::text(line.Description)),
                         reportField(1, 58, "n$9.2", ReportValue::cents(line.Amount)),
                         reportField(1, 71, "n6.2", ReportValue::number(line.LinePercent)),
                         reportText(1, 77, "%"),
                     }),
                     "record",
                     {reportFigure("date", ReportValue::day(line.Datefld)),
                      reportFigure("category", ReportValue::text(line.Catagory)),
                      reportFigure("description", ReportValue::text(line.Description)),
                      reportFigure("amount", ReportValue::cents(line.Amount)),
                      reportFigure("share", ReportValue::number(line.LinePercent))});
}

// Start columns are chosen so that the numbers end together in column 77: 69 with width 9, 65 with
// 13, 68 with 10 and 72 with 6. The average is passed as a number, not as cents, because it need
// not be whole: 1000 cents over 3 records give 333.33. The last figure is named file_share to keep
// it apart from the share of a record, which is measured against the selected total.
ReportSection detailTotalsSection(const DetailTotals& totals) {
  return withFigures(reportSection({
                         reportRule(1, 1, 78, '='),
                         reportText(2, 39, "REPORT TOTAL RECORDS:"),
                         reportField(2, 69, "n9", ReportValue::count(totals.SelectedCount)),
                         reportText(3, 39, "REPORT TOTAL AMOUNT:"),
                         reportField(3, 65, "n$13.2", ReportValue::cents(totals.SelectedTotal)),
                         reportText(4, 39, "AVERAGE EXPENDITURE AMOUNT:"),
                         reportField(4, 68, "n$10.2", ReportValue::number(totals.AverageAmount)),
                         reportText(5, 39, "PERCENTAGE OF FILE TOTAL AMOUNT:"),
                         reportField(5, 72, "n6.2", ReportValue::number(totals.FilePercent)),
                         reportText(5, 78, "%"),
                     }),
                     std::string(kTotalsRow),
                     {reportFigure("records", ReportValue::count(totals.SelectedCount)),
                      reportFigure("amount", ReportValue::cents(totals.SelectedTotal)),
                      reportFigure("average", ReportValue::number(totals.AverageAmount)),
                      reportFigure("file_share", ReportValue::number(totals.FilePercent))});
}

}  // namespace tk
