// What the four detail listings share: their three selections as one table
// of rows (detailKind: which records, the page header's rows that say so,
// the column heads, the progress titles), their exact totals, the page header, detail line and
// totals sections of their layouts, and the passes before the listing.
//
// Sums and counts are exact (cents and counts in int64); pictures meet
// them only when a line is printed, so a figure beyond its picture prints
// asterisks and every later figure stays right. Shares are computed from
// the exact values; a division by 0 (nothing selected, or a total of 0)
// gives 0, which prints 0.00 and an average of $0.00.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/ledger_files.h"
#include "reports/kept_reading.h"
#include "reports/report_layout.h"
#include "reports/report_printer.h"
#include "reports/report_run.h"

namespace tk {

// The three selections of the detail listings.
enum class DetailSelection { CategoryAndDescription, Category, AllCategories };

// One selection: whether a record must match OP_CATG, and OP_DESC too; rows
// 2 and 3 of its page header (they show what it selects); the column heads
// of row 6; and the progress titles of its detail report (the report with
// daily subtotals lists as AllCategories does, under titles of its own).
struct DetailKind {
  bool byCategory = false;
  bool byDescription = false;
  std::vector<ReportItem> (*selectionRows)(const OptionRecord& options) = nullptr;
  std::string_view columnHeads;
  std::vector<ProgressTitle> progressTitles;
};

const DetailKind& detailKind(DetailSelection selection);

// FromDate <= Datefld <= ToDate as day numbers; the category (and the
// description) equal to OP_CATG (and OP_DESC) exactly, letter case
// included, trailing blanks aside, when the kind selects by them.
inline bool detailSelects(const DetailKind& kind, const OptionRecord& options, const ExpenseRecord& record) {
  if (record.Datefld < options.FromDate || record.Datefld > options.ToDate) return false;
  return (!kind.byCategory || record.Catagory == options.OP_CATG) &&
         (!kind.byDescription || record.Description == options.OP_DESC);
}

struct DetailTotals {
  int64_t FileTotal = 0;      // cents, over every record of the file
  int64_t SelectedCount = 0;
  int64_t SelectedTotal = 0;  // cents, over the selected records
  double AverageAmount = 0;   // in units, SelectedTotal / SelectedCount
  double FilePercent = 0;     // SelectedTotal / FileTotal x 100

  // AverageAmount and FilePercent from the sums.
  void finish() {
    AverageAmount = SelectedCount == 0 ? 0.0
                                       : static_cast<double>(SelectedTotal) / 100.0 / static_cast<double>(SelectedCount);
    FilePercent = percentOf(SelectedTotal, FileTotal);
  }
};

// The record of a detail line, with its share once the selected total is
// known.
struct DetailLine {
  int32_t Datefld = 0;
  FixedText<10> Catagory;
  FixedText<32> Description;
  int64_t Amount = 0;  // cents
  double LinePercent = 0;

  static DetailLine of(const ExpenseRecord& record) {
    DetailLine line;
    line.Datefld = record.Datefld;
    line.Catagory = record.Catagory;
    line.Description = record.Description;
    line.Amount = record.Amount.cents();
    return line;
  }
};

// After every page header but the first, LineCount is the header's height.
inline constexpr int kDetailPageHeaderRows = 7;

// The page header: RunDate, the title and PageNumber; the kind's rows 2
// and 3; the range; the kind's column heads of row 6 from column 4; a rule
// of equals signs.
ReportSection detailPageHeader(const ReportRun& run, const DetailKind& kind);
ReportSection detailLineSection(const DetailLine& line);
ReportSection detailTotalsSection(const DetailTotals& totals);

// Prints `selected` as the detail line `line` (section `section` of the
// layout) with its share of `selectedTotal`, and counts it. RunDate is
// taken again for every line, so a report that runs past midnight heads
// its later pages with the new day.
inline void printDetailLine(ReportRun& run, ReportPrinter& printer, int section, DetailLine& line,
                            const DetailLine& selected, int64_t selectedTotal) {
  run.page.RunDate = run.clock.today();
  line = selected;
  line.LinePercent = percentOf(line.Amount, selectedTotal);
  printer.printSection(section);
  printer.countLines(1);
}

// Selected records kept from the first reading: 64 bytes each, so about
// 64 MB at most, which the listing of a million records then prints without
// reading the file again (reports/kept_reading.h).
inline constexpr size_t kDetailLinesKept = 1000000;
static_assert(sizeof(DetailLine) <= 64);

// What the reading before the listing leaves.
struct DetailReading {
  explicit DetailReading(size_t linesKept) : kept(linesKept) {}

  DetailTotals totals;
  bool lastRecordSelected = false;  // the last record of the file, in key order
  KeptReading<DetailLine> kept;     // the selected records, when no more than linesKept
};

// The passes before the listing: FileTotal over every record, then
// SelectedCount and SelectedTotal over the selected ones, and the shares.
// Both are made from one reading of the file, which also keeps the selected
// records; the progress counter counts every record for each of the two
// passes.
template <class Selects>
Status readTotals(ReportRun& run, DetailReading& reading, Selects&& selects) {
  DetailTotals& totals = reading.totals;
  const Status read = reading.kept.read(run, [&](const ExpenseRecord& record) {
    const int64_t cents = record.Amount.cents();
    totals.FileTotal += cents;
    reading.lastRecordSelected = selects(record);
    if (!reading.lastRecordSelected) return;
    ++totals.SelectedCount;
    totals.SelectedTotal += cents;
    reading.kept.keep(DetailLine::of(record));
  });
  if (!read) return read;
  reading.kept.countAsReading(run);
  totals.finish();
  return Status::success();
}

// The listing pass: `print(line)` for every selected record in key order,
// from the records readTotals kept, or from a reading of the file once more
// when it could not keep them all.
template <class Selects, class Print>
Status listSelected(ReportRun& run, const DetailReading& reading, Selects&& selects, Print&& print) {
  return reading.kept.printOrReadAgain(run, print, [&] {
    return readPass(run, [&](const ExpenseRecord& record) {
      if (selects(record)) print(DetailLine::of(record));
    });
  });
}

}  // namespace tk
