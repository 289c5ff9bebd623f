// Reading ReportDestination.
#include "reports/report_destination.h"

#include "platform/values/fixed_text.h"
#include "platform/values/letter_case.h"

namespace tk {

// The tests run from the reserved words to the ports, and what none of them takes is a file name.
ReportTarget reportTargetOf(std::string_view reportDestination) {
  // Trimmed before the comparisons, so that "LPT1   " is still the port.
  const std::string_view name = trimRight(reportDestination);
  ReportTarget target;
  if (isBlank(name)) {
    target.kind = ReportTarget::Kind::Nothing;
  } else if (name == "CANCEL") {
    target.kind = ReportTarget::Kind::Cancel;
  } else if (name == "SCREEN" || sameLetterCaseAside(name, kScreenReportName)) {
    // The word SCREEN counts in capitals only, kScreenReportName in any letter case.
    target.kind = ReportTarget::Kind::Screen;
  } else if (const std::optional<Port> port = portNamed(name)) {
    target.kind = ReportTarget::Kind::Port;
    target.port = port;
  } else {
    target.kind = ReportTarget::Kind::File;
    target.fileName = std::string(name);
  }
  return target;
}

}  // namespace tk
