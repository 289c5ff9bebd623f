// `tallykeeper report NAME [options]`: one report without the screen,
// written exactly as a report to a file, to --output FILE or standard
// output. Returns the exit code (command_line.h).
#pragma once

#include <string>
#include <vector>

namespace tk {

int RunReportCommand(const std::vector<std::string>& arguments);

}  // namespace tk
