// `tallykeeper report`: not built yet.
#include "reports/report_command.h"

#include <cstdio>

#include "app/command_line.h"

namespace tk {

int RunReportCommand(const std::vector<std::string>& /*arguments*/) {
  std::fputs("tallykeeper: report: not available in this build\n", stderr);
  return kExitRefused;
}

}  // namespace tk
