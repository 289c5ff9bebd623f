// Running a report the one way that both the screen and the command line use.
#include "reports/report_run.h"

namespace tk {

Status WriteReport(const ReportDefinition& report, ExpenseFile& expenses, const OptionRecord& options,
                   ReportOutput& output, ProgressCounter& progress, Clock& clock, const ReportRequest& request) {
  ReportRun run{expenses, report.key, options, output, progress, clock, ReportPage{1, clock.today()}, request};
  if (const FileCode code = expenses.setToKeyStart(report.key); code != FileCode::None) return fileError(code);
  const Status written = report.write(run);
  (void)expenses.setToKeyStart(report.key);  // the file's position back at the start of the key
  return written;
}

}  // namespace tk
