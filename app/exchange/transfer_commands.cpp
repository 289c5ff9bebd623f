// `tallykeeper import` and `export`: not built yet.
#include "app/exchange/transfer_commands.h"

#include <cstdio>

#include "app/command_line.h"

namespace tk {

int RunImportCommand(const std::vector<std::string>& /*arguments*/) {
  std::fputs("tallykeeper: import: not available in this build\n", stderr);
  return kExitRefused;
}

int RunExportCommand(const std::vector<std::string>& /*arguments*/) {
  std::fputs("tallykeeper: export: not available in this build\n", stderr);
  return kExitRefused;
}

}  // namespace tk
