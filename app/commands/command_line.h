// The program's command line. Without a subcommand it starts the screen
// program (--owner-file FILE, --help, --version); the subcommands report,
// import and export run without the screen, each reading its own options
// (command_options.h). Anything else is a usage error, reported before the
// screen starts.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tk {

struct CommandLine {
  enum class Action { Run, ShowHelp, ShowVersion, UsageError, Subcommand };
  Action action = Action::Run;
  std::optional<std::string> ownerFile;  // for Run
  std::string subcommand;                // for Subcommand: "report", "import" or "export"
  std::vector<std::string> arguments;    // for Subcommand: the words after its name
  std::string problem;                   // for UsageError: what was wrong
};

CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The whole usage, every subcommand with its options.
std::string usageText();
std::string versionText();

// Exit codes of the command line, beside 46 and 47 of the start-up.
inline constexpr int kExitDone = 0;
inline constexpr int kExitRefused = 1;  // refused, with a reason on stderr
inline constexpr int kUsageExitCode = 2;

}  // namespace tk
