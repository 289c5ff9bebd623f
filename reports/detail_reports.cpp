// The three detail reports: their page headers, progress titles and passes.
#include "reports/detail_reports.h"

#include "reports/case_variants.h"
#include "reports/report_frame.h"

namespace tk {
namespace {

enum DetailSection { kHeader = 1, kDetailLine = 2, kTotals = 3 };  // 4, at every page break, writes nothing

constexpr std::string_view kPctgHeads = "Date     Category             Description               Amount      Pctg.";
constexpr std::string_view kPercentageHeads =
    "Date     Category             Description               Amount  Percentage";

ReportSection pageHeader(DetailSelection selection, const ReportRun& run) {
  switch (selection) {
    case DetailSelection::CategoryAndDescription:
      return detailPageHeader(run,
                              {reportText(2, 22, "CATEGORY:"), reportField(2, 32, 15, ReportValue::text(run.options.OP_CATG)),
                               reportText(3, 19, "DESCRIPTION:"),
                               reportField(3, 32, 40, ReportValue::text(run.options.OP_DESC))},
                              kPctgHeads);
    case DetailSelection::Category:
      return detailPageHeader(run,
                              {reportText(2, 28, "CATEGORY:"), reportField(2, 38, 15, ReportValue::text(run.options.OP_CATG)),
                               reportText(3, 32, "ALL DESCRIPTIONS")},
                              kPctgHeads);
    case DetailSelection::AllCategories:
      return detailPageHeader(run, {reportText(2, 33, "ALL CATEGORIES"), reportText(3, 32, "ALL DESCRIPTIONS")},
                              kPercentageHeads);
  }
  return ReportSection();
}

std::vector<ProgressTitle> progressTitles(DetailSelection selection) {
  switch (selection) {
    case DetailSelection::CategoryAndDescription:
      return {{7, 26, "DATE RANGE OPTION SCREEN REPORT"},
              {8, 24, "Detail Report by Single Category/"},
              {9, 24, "Single Description/Date Range/"},
              {10, 24, "Grand Totals"}};
    case DetailSelection::Category:
      return {{7, 26, "DATE RANGE OPTION SCREEN REPORT"},
              {8, 24, "Detail Report by Single Category/"},
              {9, 24, "All Descriptions/Date Range/Grand"},
              {10, 24, "Totals"}};
    case DetailSelection::AllCategories:
      return {{7, 25, "DATE RANGE OPTION SCREEN REPORT"},
              {8, 24, "Detail Report By All Categories/"},
              {9, 24, "All Descriptions/Date Range/Grand"},
              {10, 24, "Totals"}};
  }
  return {};
}

Status writeDetailReport(ReportRun& run, DetailSelection selection, size_t linesKept) {
  DetailReading reading(linesKept);
  const DetailTotals& totals = reading.totals;
  DetailLine line;
  ReportLayout layout;
  layout.sections = {pageHeader(selection, run), detailLineSection(line), detailTotalsSection(totals)};
  ReportPrinter printer(layout, run, kDetailPageHeaderRows);
  const auto selects = [&](const ExpenseRecord& record) { return detailSelects(selection, run.options, record); };
  // Which texts a selection that matches nothing would match letter case
  // aside, counted in the same reading.
  const bool countVariants = run.request.caseVariants != nullptr && selection != DetailSelection::AllCategories;
  CaseVariantCounter variants(run.options, selection == DetailSelection::CategoryAndDescription);
  const auto selectsAndCounts = [&](const ExpenseRecord& record) {
    const bool selected = selects(record);
    if (!selected && countVariants) variants.count(record);
    return selected;
  };

  if (const Status read = readTotals(run, reading, selectsAndCounts); !read) return read;
  if (countVariants && totals.SelectedCount == 0) *run.request.caseVariants = variants.variants();
  printer.startFirstPage();
  const Status listed = listSelected(run, reading, selects, [&](const DetailLine& selected) {
    printDetailLine(run, printer, kDetailLine, line, selected, totals.SelectedTotal);
  });
  if (!listed) return listed;
  printer.printSection(kTotals);
  return Status::success();
}

}  // namespace

ReportDefinition detailReport(DetailSelection selection, size_t linesKept) {
  ReportDefinition report;
  report.key = TallysKey::TKK1;
  report.progressTitles = progressTitles(selection);
  report.write = [selection, linesKept](ReportRun& run) { return writeDetailReport(run, selection, linesKept); };
  return report;
}

void DetailByCategoryAndDescription(Session& session) {
  RunReport(session, detailReport(DetailSelection::CategoryAndDescription));
}
void DetailByCategory(Session& session) { RunReport(session, detailReport(DetailSelection::Category)); }
void DetailAllCategories(Session& session) { RunReport(session, detailReport(DetailSelection::AllCategories)); }

}  // namespace tk
