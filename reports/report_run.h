// One run of a report, as every report procedure sees it, whether it was
// started from the screen or from the command line: the expense file read
// in the order of the report's key, the options (FromDate, ToDate, OP_CATG,
// OP_DESC), the output, the progress counter, the page variables and the
// clock for RunDate.
//
// A report is a ReportDefinition: its key, the title lines of its progress
// window and the procedure that makes its passes over the file and prints
// its lines and totals. WriteReport runs it the one way both the screen and
// the command line do, so that both write the same bytes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/ledger_files.h"
#include "platform/result.h"
#include "platform/values/clock.h"
#include "reports/report_output.h"
#include "reports/report_printer.h"
#include "reports/report_progress.h"

namespace tk {

class ReportFigures;

// A text of the ledger that a selection (OP_CATG, and OP_DESC with it)
// would match were it not for letter case, with its count of records in
// the range: code page 437, without the padding.
struct CaseVariant {
  std::string category;
  std::string description;  // "" when only the category is selected
  int64_t records = 0;
};

// What the command line asks of a run beyond what the screen does.
struct ReportRequest {
  ReportFigures* figures = nullptr;       // CSV or JSON in the place of the print layout
  int columns = kReportColumns;           // the width of a layout laid out to a terminal
  std::vector<CaseVariant>* caseVariants = nullptr;  // filled when a selection matched nothing
};

struct ReportRun {
  ExpenseFile& expenses;
  TallysKey key;
  const OptionRecord& options;
  ReportOutput& output;
  ProgressCounter& progress;
  Clock& clock;
  ReportPage page;
  const ReportRequest& request;
};

struct ProgressTitle {
  int row, col;
  std::string text;
};

struct ReportDefinition {
  TallysKey key = TallysKey::TKK1;
  std::vector<ProgressTitle> progressTitles;  // rows 7 to 10 of the progress window
  // The report's passes over the file, its lines and its totals; answers
  // the failure of a reading of the file.
  std::function<Status(ReportRun&)> write;
};

// Sets the read order to the report's key, PageNumber to 1 and RunDate to
// today, runs the report, and sets the read order to the start of the key
// once more. The output is left open: closing it is the caller's (its
// failures are told differently on the screen and on the command line).
Status WriteReport(const ReportDefinition& report, ExpenseFile& expenses, const OptionRecord& options,
                   ReportOutput& output, ProgressCounter& progress, Clock& clock,
                   const ReportRequest& request = ReportRequest());

// `part` as a percentage of `whole`, from the exact values; 0 when the
// whole is 0.
inline double percentOf(int64_t part, int64_t whole) {
  return whole == 0 ? 0.0 : static_cast<double>(part) * 100.0 / static_cast<double>(whole);
}

// One pass over the expense file: every record from the start of the run's
// key to its end, each counted by the progress counter and handed to
// `visit` (in the file's record buffer). Answers the file code that
// stopped the reading before the end.
template <class Visit>
Status readPass(ReportRun& run, Visit&& visit) {
  FileCode code = run.expenses.setToKeyStart(run.key);
  if (code != FileCode::None) return fileError(code);
  while ((code = run.expenses.next()) == FileCode::None) {
    run.progress.count();
    visit(static_cast<const ExpenseRecord&>(run.expenses.record));
  }
  run.progress.passEnded();
  if (code != FileCode::RecordNotAvailable) return fileError(code);
  return Status::success();
}

}  // namespace tk
