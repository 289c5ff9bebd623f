// The report frame on the screen, the same for every report:
//   1. open the expense file (OpenDataFile);
//   2. the record-count guard: an empty file shows "THERE ARE NO RECORDS IN
//      THE DATA FILE " and ends the report before any dialog;
//   3. the destination (ChooseDestination): CANCEL ends the report; SCREEN
//      (or "--TK2--.SCR") is a memory file shown as "--TK2--.SCR"; a port
//      leaves ReportDestination blank; anything else is a file, written
//      under the whole name;
//   4. a printer port must be ready ("Printer is not responding");
//   5. the output is opened; one that cannot be (a bad path, a folder, a
//      name of the ledger's own files, no destination at all) is refused
//      with "Report output cannot be opened:", and nothing is written;
//   6. the progress window, while
//   7. the report makes its passes and prints its lines and totals;
//   8. the output is closed (a printer port gets its last form feed), and
//      a failed write is told ("Printer is not responding" for a port);
//   9. the viewer shows a screen report or a file (ViewTextFile);
//  10. a screen report's memory file is let go.
// The progress counter starts at 0 in the option record's OP_AMT, which
// keeps the final count.
#pragma once

#include "app/session.h"
#include "reports/report_run.h"

namespace tk {

void RunReport(Session& session, const ReportDefinition& report);

}  // namespace tk
