// Messages of the subcommands on standard error.
#include "app/commands/command_messages.h"

#include <cstdio>
#include <string>

#include "app/commands/command_line.h"
#include "app/commands/progress_line.h"

namespace tk {

// Puts the messages of the subcommands on standard error and gives back the exit code that goes
// with them. refuse and usageError both send their reason through say, which builds the complete
// line first and hands it over in one fwrite.
void say(std::string_view text) {
  std::string line(kProgramName);
  line += ": ";
  line += text;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

int refuse(std::string_view text) {
  say(text);
  return kExitRefused;
}

int usageError(std::string_view command, std::string_view reason) {
  const std::string named = command.empty() ? std::string() : std::string(command) + " ";
  say(command.empty() ? std::string(reason) : std::string(command) + ": " + std::string(reason));
  const std::string pointer = "Try '" + std::string(kProgramName) + " " + named + "--help'.\n";
  std::fputs(pointer.c_str(), stderr);
  return kUsageExitCode;
}

// Only exactly 1 takes the singular. A negative count is shown as 0, because the cast to size_t
// would turn it into a huge number.
std::string recordCount(int64_t records) {
  return groupedCount(static_cast<size_t>(records < 0 ? 0 : records)) + (records == 1 ? " record" : " records");
}

}  // namespace tk
