// The program's command line: --help, --version and --owner-file FILE.
// Anything else is a usage error, reported before the screen starts.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tk {

struct CommandLine {
  enum class Action { Run, ShowHelp, ShowVersion, UsageError };
  Action action = Action::Run;
  std::optional<std::string> ownerFile;
  std::string problem;  // for UsageError: what was wrong
};

CommandLine parseCommandLine(const std::vector<std::string>& arguments);

std::string usageText();
std::string versionText();

inline constexpr int kUsageExitCode = 2;

}  // namespace tk
