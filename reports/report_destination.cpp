// Reading ReportDestination.
#include "reports/report_destination.h"

#include <cctype>

#include "platform/values/fixed_text.h"

namespace tk {
namespace {

bool sameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

ReportTarget reportTargetOf(std::string_view reportDestination) {
  const std::string_view name = trimRight(reportDestination);
  ReportTarget target;
  if (isBlank(name)) {
    target.kind = ReportTarget::Kind::Nothing;
  } else if (name == "CANCEL") {
    target.kind = ReportTarget::Kind::Cancel;
  } else if (name == "SCREEN" || sameLetters(name, kScreenReportName)) {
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
