// `tallykeeper import FILE` and `tallykeeper export [options]`: moving
// expenses in from CSV and out to CSV or a plain-text accounting journal.
// Each returns the exit code (app/commands/command_line.h).
#pragma once

#include <string>
#include <vector>

namespace tk {

int RunImportCommand(const std::vector<std::string>& arguments);
int RunExportCommand(const std::vector<std::string>& arguments);

}  // namespace tk
