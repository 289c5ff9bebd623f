// What the two summaries share: the variants (the complete file, or a date
// range from the option record), their totals and the section that prints
// them, and their two passes over the file in TKK2 order. The first pass
// counts and sums the selected records; then the page header is printed;
// the second pass forms groups of consecutive selected records and prints
// a line for each group as the next one begins, with its share of the
// total amount.
//
// Both passes see the same records, so the lines are formed already while
// the first pass reads the file and are kept until the totals are known
// (reports/kept_reading.h); the second pass then prints them without
// reading the file again. A summary of more lines than it keeps (a ledger
// of very many different descriptions) reads the file a second time
// instead. The output is the same either way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/ledger_files.h"
#include "reports/kept_reading.h"
#include "reports/report_layout.h"
#include "reports/report_run.h"

namespace tk {

enum class SummaryVariant { CompleteFile, DateRange };

// Every record in the complete file; FromDate <= Datefld <= ToDate, as day
// numbers, in the date range.
inline bool summarySelects(SummaryVariant variant, const OptionRecord& options, const ExpenseRecord& record) {
  return variant == SummaryVariant::CompleteFile ||
         (options.FromDate <= record.Datefld && record.Datefld <= options.ToDate);
}

struct SummaryTotals {
  int64_t records = 0;  // selected records
  int64_t amount = 0;   // their amounts, in cents
  int64_t lines = 0;    // group lines printed
};

// The totals section (layout section 3) of a summary: a rule of equals
// signs from `ruleColumn` to column 79, then the number of group lines
// under `linesLabel` (the figure `linesFigure`), the records and the
// amount, each label ending in column 67.
ReportSection summaryTotalsSection(const SummaryTotals& totals, int ruleColumn, std::string_view linesLabel,
                                   std::string_view linesFigure);

// Lines kept from the first pass (a few megabytes at most).
inline constexpr size_t kSummaryLinesKept = 100000;

// The passes of a summary, up to its totals section. `Grouping` forms the
// groups (a fresh one for each reading):
//   add(record, cents, emit)  counts a selected record (its amount in
//                      cents) into the open group, first closing it with
//                      emit(line) when the record begins another group;
//   close(emit)        closes the last group, when there is one.
// `printLine(line)` prints the line of a closed group and counts it.
template <class Grouping, class PrintLine>
Status runSummaryPasses(ReportRun& run, SummaryVariant variant, SummaryTotals& totals, ReportPrinter& printer,
                        size_t linesKept, PrintLine&& printLine) {
  using Line = typename Grouping::Line;
  KeptReading<Line> reading(linesKept);
  const auto keep = [&](const Line& line) { reading.keep(line); };
  {
    Grouping grouping;
    const Status first = reading.read(run, [&](const ExpenseRecord& record) {
      if (!summarySelects(variant, run.options, record)) return;
      const int64_t cents = record.Amount.cents();
      ++totals.records;
      totals.amount += cents;
      if (reading.keepsAll()) grouping.add(record, cents, keep);
    });
    if (!first) return first;
    if (reading.keepsAll()) grouping.close(keep);
  }

  printer.startFirstPage();

  return reading.printOrReadAgain(run, printLine, [&] {
    Grouping grouping;
    const Status second = readPass(run, [&](const ExpenseRecord& record) {
      if (summarySelects(variant, run.options, record)) grouping.add(record, record.Amount.cents(), printLine);
    });
    if (!second) return second;
    grouping.close(printLine);
    return Status::success();
  });
}

// A whole summary after its first page header: the passes, each group's
// line (layout section 2) with its share of the total, counted, then the
// totals (section 3). `report` holds the line being printed (`line`), its
// share (`Pctg`) and the totals (`totals`) that the layout's items show.
template <class Grouping, class Report>
Status writeSummary(ReportRun& run, SummaryVariant variant, Report& report, ReportPrinter& printer,
                    size_t linesKept) {
  const Status passes = runSummaryPasses<Grouping>(
      run, variant, report.totals, printer, linesKept, [&](const typename Grouping::Line& line) {
        report.line = line;
        report.Pctg = percentOf(line.Amount, report.totals.amount);
        printer.printSection(2);
        ++report.totals.lines;
        printer.countLines(1);
      });
  if (!passes) return passes;
  printer.printSection(3);
  return Status::success();
}

}  // namespace tk
