// Reading the program's command line.
#include "app/command_line.h"

namespace tk {

// Turns the argument words into one CommandLine in a single pass from left to right, and supplies
// the help and version texts. The first help or version word, or the first error, ends the pass,
// so later words are not looked at. Without any words the result keeps its default action, Run. A
// repeated --owner-file replaces the name given before.
CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine result;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      result.action = CommandLine::Action::ShowHelp;
      return result;
    }
    if (argument == "--version") {
      result.action = CommandLine::Action::ShowVersion;
      return result;
    }
    if (argument == "--owner-file") {
      // As the last word the option has no name after it; this test keeps the ++i below inside the
      // vector.
      if (i + 1 >= arguments.size()) {
        return CommandLine{CommandLine::Action::UsageError, std::nullopt, "--owner-file needs a file name"};
      }
      result.ownerFile = arguments[++i];
      continue;
    }
    if (argument.rfind("--owner-file=", 0) == 0) {
      // 13 is the length of "--owner-file=": "--owner-file=id.txt" gives "id.txt", and the bare
      // prefix gives an empty name, refused below.
      result.ownerFile = argument.substr(13);
      if (result.ownerFile->empty()) {
        return CommandLine{CommandLine::Action::UsageError, std::nullopt, "--owner-file needs a file name"};
      }
      continue;
    }
    return CommandLine{CommandLine::Action::UsageError, std::nullopt, "unknown argument: " + argument};
  }
  return result;
}

std::string usageText() {
  return "Usage: tallykeeper [--owner-file FILE]\n"
         "       tallykeeper --help | --version\n"
         "\n"
         "Keeps a ledger of expenses in the current directory (TALLYS.DAT,\n"
         "TALLYS.K01, TALLYS.K02), enciphered under the owner identifier.\n"
         "\n"
         "  --owner-file FILE  read the owner identifier from the first line of FILE\n"
         "  --help             show this text and exit\n"
         "  --version          show the version and exit\n"
         "\n"
         "Without --owner-file the owner identifier is taken from the environment\n"
         "variable TALLYKEEPER_OWNER, or asked for when the terminal is interactive.\n";
}

std::string versionText() { return "Tallykeeper 1.0.0\n"; }

}  // namespace tk
