// The three detail reports: their passes over the rows of detailKind
// (detail_listing.h), and their definitions.
#include "reports/detail_reports.h"

#include "reports/case_variants.h"
#include "reports/report_frame.h"

namespace tk {
namespace {

// Writes a detail report in two passes: the first sums the file and keeps the selected records,
// the second prints them, and the totals section closes the report. The layout is bound to `line`
// and `totals` before either holds a figure, so each must be filled before its section prints.
enum DetailSection { kHeader = 1, kDetailLine = 2, kTotals = 3 };  // 4, at every page break, writes nothing

Status writeDetailReport(ReportRun& run, const DetailKind& kind, size_t linesKept) {
  DetailReading reading(linesKept);
  const DetailTotals& totals = reading.totals;
  DetailLine line;
  ReportLayout layout;
  layout.sections = {detailPageHeader(run, kind), detailLineSection(line), detailTotalsSection(totals)};
  ReportPrinter printer(layout, run, kDetailPageHeaderRows);
  const auto selects = [&](const ExpenseRecord& record) { return detailSelects(kind, run.options, record); };
  // Which texts a selection that matches nothing would match letter case
  // aside, counted in the same reading.
  const bool countVariants = run.request.caseVariants != nullptr && kind.byCategory;
  CaseVariantCounter variants(run.options, kind.byDescription);
  // Counts variants in the first reading only; the listing gets plain `selects`, since it may read
  // the file again and would count the rejected records twice.
  const auto selectsAndCounts = [&](const ExpenseRecord& record) {
    const bool selected = selects(record);
    if (!selected && countVariants) variants.count(record);
    return selected;
  };

  if (const Status read = readTotals(run, reading, selectsAndCounts); !read) return read;
  if (countVariants && totals.SelectedCount == 0) *run.request.caseVariants = variants.variants();
  printer.startFirstPage();
  // Needs SelectedTotal complete, because each line's share is taken of it: 2500 cents of 10000
  // gives 25.00.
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
  const DetailKind& kind = detailKind(selection);
  report.progressTitles = kind.progressTitles;
  // Runs after this function has returned, so `linesKept` is copied, while `kind` stays a
  // reference to what detailKind returned, which must outlive the report.
  report.write = [&kind, linesKept](ReportRun& run) { return writeDetailReport(run, kind, linesKept); };
  return report;
}

void DetailByCategoryAndDescription(Session& session) {
  RunReport(session, detailReport(DetailSelection::CategoryAndDescription));
}
void DetailByCategory(Session& session) { RunReport(session, detailReport(DetailSelection::Category)); }
void DetailAllCategories(Session& session) { RunReport(session, detailReport(DetailSelection::AllCategories)); }

}  // namespace tk
