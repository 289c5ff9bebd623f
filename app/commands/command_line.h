// The program's command line. Without a command it starts the screen
// program; with one of the declared commands (command_declaration.h) it runs
// that command without the screen. The common options --dir DIR and
// --owner-file FILE may stand before the command or among its words.
//
//   tallykeeper [--dir DIR] [--owner-file FILE]       the screen program
//   tallykeeper COMMAND ...                           one command
//   tallykeeper COMMAND --help | -h                   its help, on stdout
//   tallykeeper help [COMMAND]                        the same
//   tallykeeper --help | -h | --version
//
// A usage error is one line with its reason and one line pointing at the
// help ("Try 'tallykeeper COMMAND --help'."), on stderr, exit code 2; a
// mistyped command or report name near a known one is told the known one.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands/command_declaration.h"
#include "app/commands/command_options.h"

namespace tk {

struct CommandLine {
  enum class Action { Run, ShowHelp, ShowVersion, UsageError, Subcommand };
  Action action = Action::Run;
  // Subcommand: the command to run; ShowHelp and UsageError: the command
  // whose help is meant (nullptr: the program's).
  const CommandDeclaration* command = nullptr;
  CommandOptions options;  // Run and Subcommand: the words read, common options included
  std::string problem;     // UsageError: what was wrong
};

using CommandList = std::span<const CommandDeclaration* const>;

CommandLine parseCommandLine(const std::vector<std::string>& arguments, CommandList commands);

// The program's help: its usage, the commands with their summaries, the
// common options, where the owner identifier comes from, the exit codes.
std::string programHelp(CommandList commands);
std::string versionText();

// Exit codes of the command line, beside 46 and 47 of the start-up.
inline constexpr int kExitDone = 0;
inline constexpr int kExitRefused = 1;  // refused, with a reason on stderr
inline constexpr int kUsageExitCode = 2;

}  // namespace tk
