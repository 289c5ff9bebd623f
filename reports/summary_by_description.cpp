// The summary by description: its groups, its layout and its two variants.
#include "reports/summary_by_description.h"

#include <algorithm>

#include "reports/report_frame.h"

namespace tk {
namespace {

// The line of a closed group (section 2).
struct DescriptionLine {
  // Together with Description this identifies the group. Both are set when it opens and stay
  // unchanged until the next group, so add() can compare each record with the line itself.
  FixedText<10> Catagory;
  FixedText<32> Description;
  int64_t Records = 0;
  int64_t Amount = 0;                // cents
  int64_t MaxSingleExpenditure = 0;  // cents; 0 when every amount is 0 or below
};

// Groups of consecutive selected records that share category and
// description, in TKK2 order. Both compare exactly, ignoring trailing
// blanks: the same description in two categories gives two lines, and a
// change of letter case between two records closes a group.
class DescriptionGroups {
 public:
  using Line = DescriptionLine;

  // Expects records in key order, with one close() after the last. Food/Bread, Food/Bread,
  // Food/Tea emits the Bread line, with 2 records, when Tea arrives; the Tea line waits for
  // close(). A record that continues the group passes both branches and is only counted.
  template <class Emit>
  void add(const ExpenseRecord& record, int64_t cents, Emit&& emit) {
    if (!open_) {
      start(record);
    } else if (!(record.Catagory == line_.Catagory) || !(record.Description == line_.Description)) {
      // The line is handed on before start() replaces it; the other way round the finished group
      // would be lost.
      emit(line_);
      start(record);
    }
    ++line_.Records;
    line_.Amount += cents;
    // The comparison begins at 0, so amounts of -500 and -200 leave 0, and 300 followed by 200
    // leaves 300.
    line_.MaxSingleExpenditure = std::max(line_.MaxSingleExpenditure, cents);
  }

  template <class Emit>
  void close(Emit&& emit) {
    // Emits the group that no later record has closed. When the selection was empty there is none,
    // and the summary has no group lines.
    if (open_) emit(line_);
    open_ = false;
  }

 private:
  void start(const ExpenseRecord& record) {
    open_ = true;
    // A fresh line sets the count, the sum and the maximum back to 0; add() then counts the
    // opening record into it.
    line_ = DescriptionLine();
    line_.Catagory = record.Catagory;
    line_.Description = record.Description;
  }

  bool open_ = false;
  DescriptionLine line_;
};

// The variables that the layout prints.
struct DescriptionReport {
  DescriptionLine line;
  double Pctg = 0;
  SummaryTotals totals;
};

// Built before the passes, when the line and the totals are still empty. The items follow `report`
// as writeSummary changes it, so it must outlive the layout.
ReportLayout descriptionLayout(const DescriptionReport& report, const ReportRun& run, SummaryVariant variant) {
  // These items sit in the same place in both variants: the dates take row 2, where the complete
  // file has its option title, so no row moves down.
  std::vector<ReportItem> header = {
      reportField(1, 2, "d1", ReportValue::day(run.page.RunDate)),
      reportField(1, 75, "n_5", ReportValue::count(run.page.PageNumber)),
      reportText(4, 2, "Category            Description           Records   Amount   Pctg. Expenditure"),
      reportRule(5, 1, 79, '='),
  };
  // The titles start one column apart, and the blanks inside them make up for it: "Page:" ends in
  // column 73 and "Max. Single" in column 79 in both variants.
  if (variant == SummaryVariant::CompleteFile) {
    header.push_back(reportText(1, 28, "TALLYKEEPER SUMMARY REPORT               Page:"));
    header.push_back(reportText(2, 32, "DESCRIPTION OPTION"));
    header.push_back(reportText(3, 54, "Desc.          Max. Single"));
  } else {
    header.push_back(reportText(1, 27, "TALLYKEEPER SUMMARY REPORT                Page:"));
    header.push_back(reportText(2, 26, "From:"));
    header.push_back(reportField(2, 32, "d1", ReportValue::day(run.options.FromDate)));
    header.push_back(reportText(2, 43, "To:"));
    header.push_back(reportField(2, 47, "d1", ReportValue::day(run.options.ToDate)));
    header.push_back(reportText(3, 55, "Desc.         Max. Single"));
  }
  // Must remain a reference: the items have to show the group assigned to report.line later, not
  // the empty line of this moment.
  const DescriptionLine& line = report.line;
  ReportLayout layout;
  // writeSummary asks for sections 2 and 3 by number, so the group line and the totals must keep
  // these places after the header.
  layout.sections = {
      reportSection(std::move(header)),
      withFigures(reportSection({
                      reportField(1, 1, 10, ReportValue::text(line.Catagory)),
                      reportField(1, 12, 32, ReportValue::text(line.Description)),
                      reportField(1, 45, "n_5", ReportValue::count(line.Records)),
                      reportField(1, 51, "n$10.2", ReportValue::cents(line.Amount)),
                      reportField(1, 62, "n6.2", ReportValue::number(report.Pctg)),
                      reportText(1, 68, "%"),
                      reportField(1, 70, "n$10.2", ReportValue::cents(line.MaxSingleExpenditure)),
                  }),
                  "group",
                  {reportFigure("category", ReportValue::text(line.Catagory)),
                   reportFigure("description", ReportValue::text(line.Description)),
                   reportFigure("records", ReportValue::count(line.Records)),
                   reportFigure("amount", ReportValue::cents(line.Amount)),
                   reportFigure("share", ReportValue::number(report.Pctg)),
                   reportFigure("largest", ReportValue::cents(line.MaxSingleExpenditure))}),
      summaryTotalsSection(report.totals, 44, "TOTAL DESCRIPTIONS:", "descriptions"),
  };
  return layout;
}

// LineCount after a later page header: 5 over the complete file, 6 over a
// date range (whose header is also 5 rows high).
int restartValue(SummaryVariant variant) { return variant == SummaryVariant::CompleteFile ? 5 : 6; }

Status writeSummaryByDescription(ReportRun& run, SummaryVariant variant, size_t linesKept) {
  DescriptionReport report;
  const ReportLayout layout = descriptionLayout(report, run, variant);
  // The restart value is passed separately from the layout because over a date range it differs
  // from the header's height.
  ReportPrinter printer(layout, run, restartValue(variant));
  return writeSummary<DescriptionGroups>(run, variant, report, printer, linesKept);
}

}  // namespace

ReportDefinition summaryByDescriptionReport(SummaryVariant variant, size_t linesKept) {
  ReportDefinition report;
  // Records of one category and description must be neighbours, or the same pair would be printed
  // on several lines.
  report.key = TallysKey::TKK2;
  if (variant == SummaryVariant::CompleteFile) {
    report.progressTitles = {{8, 27, "SUMMARY REPORT BY DESCRIPTION"}, {9, 35, "COMPLETE FILE"}};
  } else {
    report.progressTitles = {{7, 25, "DATE RANGE OPTION SCREEN REPORT"},
                             {8, 26, "Summary Report By Description/"},
                             {9, 26, "Date Range/Grand Totals"}};
  }
  // The copies of both values keep the function usable after this call has ended.
  report.write = [variant, linesKept](ReportRun& run) { return writeSummaryByDescription(run, variant, linesKept); };
  return report;
}

void SummaryByDescription(Session& session) {
  RunReport(session, summaryByDescriptionReport(SummaryVariant::CompleteFile));
}

void SummaryByDescriptionRange(Session& session) {
  RunReport(session, summaryByDescriptionReport(SummaryVariant::DateRange));
}

}  // namespace tk
