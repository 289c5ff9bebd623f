// Messages of the subcommands on standard error.
#include "app/commands/command_messages.h"

#include <cstdio>
#include <string>

#include "app/commands/command_line.h"

namespace tk {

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
  say(std::string(command) + ": " + std::string(reason));
  std::fputs(usageText().c_str(), stderr);
  return kUsageExitCode;
}

}  // namespace tk
