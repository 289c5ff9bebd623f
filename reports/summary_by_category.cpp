// The summary by category: its groups, its layout and its two variants.
#include "reports/summary_by_category.h"

#include <algorithm>

#include "reports/report_frame.h"

namespace tk {
namespace {

// The line of a closed group (section 2).
struct CategoryLine {
  // Copied from the record that opens the group. The records that follow can differ from it only
  // in trailing blanks, since a difference in letter case already closes the group.
  FixedText<10> Catagory;
  int64_t DescriptionCount = 0;  // runs of equal descriptions in key order
  int64_t Records = 0;
  int32_t From = 0;  // the earliest and latest day number
  int32_t To = 0;
  int64_t Amount = 0;                // cents
  int64_t MaxSingleExpenditure = 0;  // cents; 0 when every amount is 0 or below
};

// Groups of consecutive selected records of one category, in TKK2 order.
// Categories and descriptions compare exactly, ignoring trailing blanks, so
// a change of letter case between two records (which the key orders
// together) closes a group and, within one, counts another description.
class CategoryGroups {
 public:
  using Line = CategoryLine;

  // Call this with the records in key order, and close() once after the last one. A finished line
  // is emitted only when a record of another category arrives, so the newest group stays in line_
  // until then. The three statements after the branches run for every record, including the one
  // that has just opened a group.
  template <class Emit>
  void add(const ExpenseRecord& record, int64_t cents, Emit&& emit) {
    if (!open_) {
      start(record);
    } else if (!(record.Catagory == line_.Catagory)) {
      // The emit must come before start(), which overwrites line_ with the new group.
      emit(line_);
      start(record);
    } else {
      // No date order is assumed within a category: day numbers 50, 30 and 90 give From 30 and To
      // 90.
      line_.From = std::min(line_.From, record.Datefld);
      line_.To = std::max(line_.To, record.Datefld);
      // Only the previous record is compared, so the count relies on equal descriptions being
      // neighbours: Bread, Bread, Tea counts 2, while Bread, Tea, Bread would count 3.
      if (!(record.Description == previousDescription_)) {
        ++line_.DescriptionCount;
        previousDescription_ = record.Description;
      }
    }
    ++line_.Records;
    line_.Amount += cents;
    line_.MaxSingleExpenditure = std::max(line_.MaxSingleExpenditure, cents);
  }

  template <class Emit>
  void close(Emit&& emit) {
    // With no selected record nothing was opened and no line is emitted. Clearing open_ makes a
    // second close() do nothing.
    if (open_) emit(line_);
    open_ = false;
  }

 private:
  void start(const ExpenseRecord& record) {
    open_ = true;
    // Clears the counts and sums of the group before. Records and Amount stay 0 here because add()
    // counts the opening record itself right afterwards.
    line_ = CategoryLine();
    line_.Catagory = record.Catagory;
    // The opening record brings the first description; add() counts only the changes after it.
    line_.DescriptionCount = 1;
    line_.From = line_.To = record.Datefld;
    previousDescription_ = record.Description;
  }

  bool open_ = false;
  CategoryLine line_;
  FixedText<32> previousDescription_;
};

// The variables that the layout prints.
struct CategoryReport {
  CategoryLine line;
  // Percentage of the selected total that the line's amount makes up: 2500 cents of 10000 give
  // 25.0, and a total of 0 gives 0.
  double Pctg = 0;
  // The records and the amount are complete before the first group line is printed, but the number
  // of lines grows with each line printed.
  SummaryTotals totals;
};

// Runs once, before either pass, while `report` is still empty. The items show what `report` holds
// when their section is printed, so `report` has to stay in place for as long as the layout is
// used.
ReportLayout categoryLayout(const CategoryReport& report, const ReportRun& run, SummaryVariant variant) {
  const bool range = variant == SummaryVariant::DateRange;
  // In the date range, row 3 holds the dates and the rule moves from row 5 to row 6.
  const int below = range ? 1 : 0;  // the range row moves the rows under it down
  std::vector<ReportItem> header = {
      reportField(1, 2, "d1", ReportValue::day(run.page.RunDate)),
      reportText(1, 27, "TALLYKEEPER SUMMARY REPORT                Page:"),
      reportField(1, 75, "n_5", ReportValue::count(run.page.PageNumber)),
      reportText(2, 32, "CATEGORY OPTION"),
      reportText(3 + below, 14, "Desc.  Total                        Category           Max Single"),
      reportText(4 + below, 2, "Category    Count  Recs.    From       To        Amount     Pctg.  Expenditure"),
      reportRule(5 + below, 1, 79, '='),
  };
  if (range) {
    header.push_back(reportText(3, 26, "From:"));
    header.push_back(reportField(3, 32, "d1", ReportValue::day(run.options.FromDate)));
    header.push_back(reportText(3, 42, "To:"));
    header.push_back(reportField(3, 46, "d1", ReportValue::day(run.options.ToDate)));
  }
  // A reference, because a copy would stay at the empty line while writeSummary assigns each new
  // group to report.line.
  const CategoryLine& line = report.line;
  ReportLayout layout;
  // The order matters: writeSummary prints the group line as section 2 and the totals as section
  // 3, by number.
  layout.sections = {
      reportSection(std::move(header)),
      withFigures(reportSection({
                      reportField(1, 1, 10, ReportValue::text(line.Catagory)),
                      reportField(1, 12, "n_6", ReportValue::count(line.DescriptionCount)),
                      reportField(1, 20, "n_6", ReportValue::count(line.Records)),
                      reportField(1, 28, "d1", ReportValue::day(line.From)),
                      reportField(1, 38, "d1", ReportValue::day(line.To)),
                      reportField(1, 48, "n$11.2", ReportValue::cents(line.Amount)),
                      reportField(1, 61, "n6.2", ReportValue::number(report.Pctg)),
                      reportText(1, 67, "%"),
                      reportField(1, 70, "n$10.2", ReportValue::cents(line.MaxSingleExpenditure)),
                  }),
                  "group",
                  {reportFigure("category", ReportValue::text(line.Catagory)),
                   reportFigure("descriptions", ReportValue::count(line.DescriptionCount)),
                   reportFigure("records", ReportValue::count(line.Records)),
                   reportFigure("first", ReportValue::day(line.From)),
                   reportFigure("last", ReportValue::day(line.To)),
                   reportFigure("amount", ReportValue::cents(line.Amount)),
                   reportFigure("share", ReportValue::number(report.Pctg)),
                   reportFigure("largest", ReportValue::cents(line.MaxSingleExpenditure))}),
      summaryTotalsSection(report.totals, 48, "TOTAL CATEGORIES:", "categories"),
  };
  return layout;
}

// The three locals build on each other: the layout shows the variables of `report`, and the
// printer works from the layout. Declared in this order, each outlives what depends on it.
Status writeSummaryByCategory(ReportRun& run, SummaryVariant variant, size_t linesKept) {
  CategoryReport report;
  const ReportLayout layout = categoryLayout(report, run, variant);
  // LineCount after a later page header: the header's height.
  ReportPrinter printer(layout, run, layout.section(kPageHeaderSection).rows);
  return writeSummary<CategoryGroups>(run, variant, report, printer, linesKept);
}

}  // namespace

ReportDefinition summaryByCategoryReport(SummaryVariant variant, size_t linesKept) {
  ReportDefinition report;
  // The groups are runs of neighbouring records, so the key must bring the records of a category
  // together. In another order one category could give several lines.
  report.key = TallysKey::TKK2;
  if (variant == SummaryVariant::CompleteFile) {
    report.progressTitles = {{8, 28, "SUMMARY REPORT BY CATEGORY"}, {9, 34, "COMPLETE FILE"}};
  } else {
    report.progressTitles = {{7, 25, "DATE RANGE OPTION SCREEN REPORT"},
                             {8, 28, "Summary Report By Category/"},
                             {9, 28, "Date Range/Grand Totals"}};
  }
  // Captured by value, since the definition is run after this function has returned.
  report.write = [variant, linesKept](ReportRun& run) { return writeSummaryByCategory(run, variant, linesKept); };
  return report;
}

void SummaryByCategory(Session& session) { RunReport(session, summaryByCategoryReport(SummaryVariant::CompleteFile)); }

void SummaryByCategoryRange(Session& session) {
  RunReport(session, summaryByCategoryReport(SummaryVariant::DateRange));
}

}  // namespace tk
