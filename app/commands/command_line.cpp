// Reading the program's command line.
#include "app/commands/command_line.h"

namespace tk {
namespace {

bool isSubcommand(const std::string& word) { return word == "report" || word == "import" || word == "export"; }

CommandLine usageError(std::string problem) {
  CommandLine result;
  result.action = CommandLine::Action::UsageError;
  result.problem = std::move(problem);
  return result;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine result;
  if (!arguments.empty() && isSubcommand(arguments[0])) {
    result.action = CommandLine::Action::Subcommand;
    result.subcommand = arguments[0];
    result.arguments.assign(arguments.begin() + 1, arguments.end());
    return result;
  }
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
      if (i + 1 >= arguments.size()) return usageError("--owner-file needs a file name");
      result.ownerFile = arguments[++i];
      continue;
    }
    if (argument.rfind("--owner-file=", 0) == 0) {
      result.ownerFile = argument.substr(13);
      if (result.ownerFile->empty()) return usageError("--owner-file needs a file name");
      continue;
    }
    return usageError("unknown argument: " + argument);
  }
  return result;
}

std::string usageText() {
  return "Usage: tallykeeper [--owner-file FILE]\n"
         "       tallykeeper report NAME [--from DATE --to DATE] [--category TEXT]\n"
         "                   [--description TEXT] [--output FILE] [--owner-file FILE]\n"
         "       tallykeeper import FILE [--owner-file FILE]\n"
         "       tallykeeper export [--format csv|journal] [--from DATE --to DATE]\n"
         "                   [--output FILE] [--owner-file FILE]\n"
         "       tallykeeper --help | --version\n"
         "\n"
         "Keeps a ledger of expenses in the current directory (TALLYS.DAT,\n"
         "TALLYS.K01, TALLYS.K02), enciphered under the owner identifier.\n"
         "Without a subcommand the program starts on the terminal.\n"
         "\n"
         "  --owner-file FILE  read the owner identifier from the first line of FILE\n"
         "  --help             show this text and exit\n"
         "  --version          show the version and exit\n"
         "\n"
         "Without --owner-file the owner identifier is taken from the environment\n"
         "variable TALLYKEEPER_OWNER, or asked for when the terminal is interactive.\n"
         "\n"
         "report NAME: writes one report, exactly as a report to a file (code page\n"
         "437, CR LF), to FILE or to standard output. It reads the ledger only, and\n"
         "runs while the program holds the ledger elsewhere. NAME is one of:\n"
         "  summary-by-category                   whole ledger, or --from/--to\n"
         "  summary-by-description                whole ledger, or --from/--to\n"
         "  detail-by-category-and-description    --from --to --category --description\n"
         "  detail-by-category                    --from --to --category\n"
         "  detail-all-categories                 --from --to\n"
         "  detail-daily-subtotals                --from --to\n"
         "  --from DATE, --to DATE  the range, both days included\n"
         "  --category TEXT, --description TEXT  the selection (exact, case counts)\n"
         "  --output FILE      write to FILE instead of standard output\n"
         "\n"
         "import FILE: adds the records of a CSV file (header\n"
         "date,time,category,description,amount) to the ledger in the current\n"
         "directory, creating it when there is none. All rows or none: a row that\n"
         "fails is reported as FILE:LINE: reason and nothing is added.\n"
         "\n"
         "export: writes every record (or those of --from/--to) in date and time\n"
         "order, as CSV (the default) or as a plain-text accounting journal\n"
         "(--format journal), to FILE or to standard output.\n"
         "\n"
         "DATE is MM/DD/YY, MM/DD/YYYY or YYYY-MM-DD.\n"
         "\n"
         "Exit codes: 0 done; 1 refused, with the reason on standard error; 2 usage;\n"
         "46 the key files could not be rebuilt; 47 the ledger does not match (most\n"
         "often: another owner identifier).\n";
}

std::string versionText() { return "Tallykeeper 1.0.0\n"; }

}  // namespace tk
