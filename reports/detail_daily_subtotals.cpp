// The detail report with daily subtotals: its layout and its passes.
#include "reports/detail_daily_subtotals.h"

#include "reports/report_frame.h"

namespace tk {
namespace {

// Section 6, printed at every page break, writes nothing.
enum DailySection { kHeader = 1, kDetailLine = 2, kDaySubtotal = 3, kTotals = 4, kBlankLine = 5 };

// A subtotal block takes three lines and counts four on the line counter.
constexpr int kSubtotalBlockCount = 4;

// The open day and its subtotal.
struct OpenDay {
  bool DayStarted = false;
  int32_t OpenDay = 0;   // day number of the day being listed
  int64_t DayTotal = 0;  // cents
  int32_t DayDate = 0;   // the day a subtotal block prints
  double DayPercent = 0;
};

ReportSection subtotalSection(const OpenDay& day) {
  return withFigures(reportSection({
                         reportRule(1, 33, 46, '-'),
                         reportField(2, 34, "d1", ReportValue::day(day.DayDate)),
                         reportText(2, 43, "DAILY TOTAL:"),
                         reportField(2, 57, "n$10.2", ReportValue::cents(day.DayTotal)),
                         reportField(2, 71, "n6.2", ReportValue::number(day.DayPercent)),
                         reportText(2, 77, "%"),
                     }),
                     "day",
                     {reportFigure("date", ReportValue::day(day.DayDate)),
                      reportFigure("amount", ReportValue::cents(day.DayTotal)),
                      reportFigure("share", ReportValue::number(day.DayPercent))});
}

Status writeDailySubtotals(ReportRun& run, size_t linesKept) {
  const DetailKind& kind = detailKind(DetailSelection::AllCategories);
  DetailReading reading(linesKept);
  const DetailTotals& totals = reading.totals;
  DetailLine line;
  OpenDay day;
  ReportLayout layout;
  layout.sections = {
      detailPageHeader(run, kind),
      detailLineSection(line),
      subtotalSection(day),
      detailTotalsSection(totals),
      reportSection(1),
  };
  ReportPrinter printer(layout, run, kDetailPageHeaderRows);
  const auto selects = [&](const ExpenseRecord& record) { return detailSelects(kind, run.options, record); };
  const auto closeDay = [&] {
    day.DayDate = day.OpenDay;
    day.DayPercent = percentOf(day.DayTotal, totals.SelectedTotal);
    printer.printSection(kDaySubtotal);
  };

  if (const Status read = readTotals(run, reading, selects); !read) return read;
  printer.startFirstPage();
  const Status listed = listSelected(run, reading, selects, [&](const DetailLine& selected) {
    if (!day.DayStarted) {
      day.OpenDay = selected.Datefld;
      day.DayStarted = true;
    }
    if (selected.Datefld == day.OpenDay) {
      day.DayTotal += selected.Amount;
    } else {  // a new day begins: the block of the open one stays on the page with the line after it
      closeDay();
      printer.printSection(kBlankLine);
      day.OpenDay = selected.Datefld;
      day.DayTotal = selected.Amount;
      printer.addLines(kSubtotalBlockCount);
    }
    printDetailLine(run, printer, kDetailLine, line, selected, totals.SelectedTotal);
  });
  if (!listed) return listed;

  // The last day's block; the blank line after it, and its count, only
  // when the file's last record lies outside the range.
  if (day.DayStarted) {
    closeDay();
    if (!reading.lastRecordSelected) {
      printer.printSection(kBlankLine);
      printer.addLines(kSubtotalBlockCount);
    }
    printer.pageTest();
  }
  printer.printSection(kTotals);
  return Status::success();
}

}  // namespace

ReportDefinition dailySubtotalsReport(size_t linesKept) {
  ReportDefinition report;
  report.key = TallysKey::TKK1;
  report.progressTitles = {{7, 25, "DATE RANGE OPTION SCREEN REPORT"},
                           {8, 24, "Detail Report By All Categories/"},
                           {9, 24, "All Descriptions/Date Range/Daily"},
                           {10, 24, "Subtotals/Grand Totals"}};
  report.write = [linesKept](ReportRun& run) { return writeDailySubtotals(run, linesKept); };
  return report;
}

void DetailDailySubtotals(Session& session) { RunReport(session, dailySubtotalsReport()); }

}  // namespace tk
