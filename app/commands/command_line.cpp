// Reading the program's command line, and its help texts.
#include "app/commands/command_line.h"

#include <algorithm>

#include "app/commands/name_suggestion.h"
#include "app/program_version.h"
#include "platform/values/quoted_text.h"

namespace tk {
namespace {

// Reads the program's words into a CommandLine and builds the help texts from the same command
// declarations, so options and help cannot drift apart. parseCommandLine first collects the common
// options that stand before the command, then finds the command, and gives both groups of words to
// one CommandOptions::parse. Help words and --version are answered before the options are checked.
// Nothing is printed or run here: the action in the result tells the caller what to do, and the
// command pointer says which command, or whose help, is meant.
constexpr std::string_view kUsagePrefix = "Usage: tallykeeper ";

// `help [COMMAND]`: read here, before any command runs.
const CommandDeclaration kHelpCommand{
    "help", "[COMMAND]", "show the help of the program, or of one command",
    "Shows the help of COMMAND, as 'tallykeeper COMMAND --help' does, or without\n"
    "COMMAND the help of the program.",
    {}, nullptr};

bool isHelpWord(std::string_view word) { return word == "--help" || word == "-h"; }

CommandLine usageError(const CommandDeclaration* command, std::string problem) {
  CommandLine line;
  line.action = CommandLine::Action::UsageError;
  line.command = command;
  line.problem = std::move(problem);
  return line;
}

CommandLine showHelp(const CommandDeclaration* command) {
  CommandLine line;
  line.action = CommandLine::Action::ShowHelp;
  line.command = command;
  return line;
}

// Every command's name, `help` included, for suggestions.
std::vector<std::string_view> commandNames(CommandList commands) {
  std::vector<std::string_view> names;
  for (const CommandDeclaration* command : commands) names.push_back(command->name);
  names.push_back(kHelpCommand.name);
  return names;
}

const CommandDeclaration* findCommand(std::string_view name, CommandList commands) {
  // `help` is not in the caller's list and is looked up first, so a declared command of that name
  // would never be reached.
  if (name == kHelpCommand.name) return &kHelpCommand;
  for (const CommandDeclaration* command : commands)
    if (command->name == name) return command;
  return nullptr;
}

bool isCommonValueOption(std::string_view word) {
  // Cuts off a joined value: "--dir=books" is looked up as "--dir". Without '=', find gives npos
  // and substr keeps the whole word.
  const std::string_view name = word.substr(0, word.find('='));
  return std::any_of(commonOptions().begin(), commonOptions().end(),
                     [&](const OptionDeclaration& option) { return option.name == name && !option.value.empty(); });
}

// `help [COMMAND]`.
CommandLine readHelpCommand(const std::vector<std::string>& words, CommandList commands) {
  if (words.empty()) return showHelp(nullptr);
  if (words.size() > 1) return usageError(&kHelpCommand, "unexpected argument: " + escapedText(words[1]));
  const CommandDeclaration* command = findCommand(words[0], commands);
  // No command was recognised, so the error points at the program's help; with too many words it
  // points at that of `help`.
  if (command == nullptr) return usageError(nullptr, unknownName("unknown command", words[0], commandNames(commands)));
  return showHelp(command);
}

// Appends the lines of `text`, each led by `indent`.
void appendIndented(std::string& out, std::string_view text, std::string_view indent) {
  size_t start = 0;
  while (start < text.size()) {
    // min turns npos into the end of the text, so a last line without a line break is still
    // written. For "a\nb" the rounds take 0 to 1 and 2 to 3, then start is 4 and the loop ends. A
    // closing line break adds no empty line.
    const size_t end = std::min(text.find('\n', start), text.size());
    out += indent;
    out += text.substr(start, end - start);
    out += '\n';
    start = end + 1;
  }
}

void appendOptions(std::string& out, const std::vector<OptionDeclaration>& options) {
  for (const OptionDeclaration& option : options) {
    std::string left = "  " + std::string(option.name);
    if (!option.value.empty()) left += " " + std::string(option.value);
    constexpr size_t kHelpColumn = 24;
    // Help texts start at column 24, or two blanks after a longer left part. "  --dir DIR" has 11
    // characters and is filled up to 24; a left part of 23 would grow to 25.
    left.resize(std::max(left.size() + 2, kHelpColumn), ' ');
    out += left + std::string(option.help) + "\n";
  }
}

void appendUsage(std::string& out, std::string_view name, std::string_view usage) {
  // Further usage lines are set under the first word after the name. For "report" the lead is 19 +
  // 6 + 1 = 26 characters, so they get 26 blanks.
  const std::string lead = std::string(kUsagePrefix) + std::string(name) + " ";
  const size_t firstBreak = std::min(usage.find('\n'), usage.size());
  out += lead + std::string(usage.substr(0, firstBreak)) + "\n";
  if (firstBreak < usage.size()) appendIndented(out, usage.substr(firstBreak + 1), std::string(lead.size(), ' '));
}

// Kept out of commonOptions(), since the help words are recognised by isHelpWord and not parsed as
// options; the help texts add it themselves.
const OptionDeclaration kHelpOption{"-h, --help", "", "show this help and exit"};

}  // namespace

const std::vector<OptionDeclaration>& commonOptions() {
  // Static, so every call returns the same vector. isCommonValueOption depends on this when it
  // takes begin() and end() from two separate calls.
  static const std::vector<OptionDeclaration> options = {
      {"--dir", "DIR", "the ledger's folder (default: $TALLYKEEPER_DIR, else .)"},
      {"--owner-file", "FILE", "read the owner identifier from the first line of FILE"},
  };
  return options;
}

std::string commandHelp(const CommandDeclaration& command) {
  std::string out;
  appendUsage(out, command.name, command.usage);
  out += "\n" + std::string(command.description) + "\n";
  if (command.run == nullptr) return out;  // `help` has no options
  out += "\nOptions:\n";
  appendOptions(out, command.options);
  appendOptions(out, commonOptions());
  appendOptions(out, {kHelpOption});
  return out;
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments, CommandList commands) {
  std::vector<std::string> common;  // the common options before a command
  size_t at = 0;
  for (; at < arguments.size(); ++at) {
    const std::string& word = arguments[at];
    if (isHelpWord(word)) return showHelp(nullptr);
    if (word == "--version") {
      CommandLine line;
      line.action = CommandLine::Action::ShowVersion;
      return line;
    }
    // The first word that is not an option is the command's name. A lone "-" counts as such a word
    // and is looked up as a name.
    if (!word.starts_with("-") || word == "-") break;
    if (!isCommonValueOption(word)) return usageError(nullptr, "unknown option: " + escapedText(word.substr(0, word.find('='))));
    common.push_back(word);
    // Takes the value along with its option; otherwise "books" in `--dir books report` would be
    // read as the command. A following word that starts with "--" is left for the next round, so
    // `--dir --help` still shows the help.
    if (word.find('=') == std::string::npos && at + 1 < arguments.size() && !arguments[at + 1].starts_with("--")) {
      common.push_back(arguments[++at]);
    }
  }

  CommandLine line;
  // No command was named, so the action stays Run; the common options are still parsed, and an
  // error in them is reported against the program's help.
  if (at == arguments.size()) {
    Result<CommandOptions> options = CommandOptions::parse(common, {});
    if (!options) return usageError(nullptr, options.error().text);
    line.options = std::move(options).value();
    return line;
  }

  const std::string& name = arguments[at];
  const CommandDeclaration* command = findCommand(name, commands);
  if (command == nullptr) return usageError(nullptr, unknownName("unknown command", name, commandNames(commands)));
  std::vector<std::string> words(arguments.begin() + static_cast<std::ptrdiff_t>(at) + 1, arguments.end());
  // Must leave before the action becomes Subcommand, because kHelpCommand has no procedure to run.
  if (command == &kHelpCommand) return readHelpCommand(words, commands);
  // A help word anywhere after the command wins, even beside wrong options: `report --bogus
  // --help` shows the help of `report`.
  if (std::any_of(words.begin(), words.end(), [](const std::string& word) { return isHelpWord(word); })) {
    return showHelp(command);
  }
  // Joined into one list so that a single parse sees an option given before the command and again
  // after it as a repeat.
  common.insert(common.end(), words.begin(), words.end());
  Result<CommandOptions> options = CommandOptions::parse(common, command->options);
  if (!options) return usageError(command, options.error().text);
  line.action = CommandLine::Action::Subcommand;
  line.command = command;
  line.options = std::move(options).value();
  return line;
}

std::string programHelp(CommandList commands) {
  std::string out = std::string(kUsagePrefix) + "[--dir DIR] [--owner-file FILE]\n";
  // 19 - 12 = 7 blanks, the width of "Usage: ", so that the program's name stands in the same
  // column on all three lines.
  const std::string more(kUsagePrefix.size() - std::string_view("tallykeeper ").size(), ' ');
  out += more + "tallykeeper COMMAND [ARGUMENTS] [OPTIONS]\n";
  out += more + "tallykeeper help [COMMAND] | --help | --version\n";
  out += "\n"
         "Keeps a ledger of expenses in a folder (TALLYS.DAT, TALLYS.K01, TALLYS.K02),\n"
         "enciphered under the owner identifier. Without a command the program starts\n"
         "on the terminal; a command works on the ledger without the screen.\n"
         "\n"
         "Commands:\n";
  for (const CommandDeclaration* command : commands) {
    std::string left = "  " + std::string(command->name);
    // A fixed width, unlike appendOptions: after the two leading blanks a name may have at most
    // nine letters to keep a blank before its summary.
    left.resize(12, ' ');
    out += left + std::string(command->summary) + "\n";
  }
  // Added by hand after the loop, because the caller's list does not contain `help`.
  std::string left = "  " + std::string(kHelpCommand.name);
  left.resize(12, ' ');
  out += left + std::string(kHelpCommand.summary) + "\n";
  out += "\nOptions:\n";
  appendOptions(out, commonOptions());
  appendOptions(out, {kHelpOption, {"--version", "", "show the version and exit"}});
  out += "\n"
         "Without --owner-file the owner identifier is taken from the environment\n"
         "variable TALLYKEEPER_OWNER, or asked for when the terminal is interactive.\n"
         "Paths given on the command line are taken from the folder the program was\n"
         "started in; only the ledger's own files are in the folder of the ledger.\n"
         "\n"
         "Exit codes: 0 done; 1 refused, with the reason on standard error; 2 usage;\n"
         "46 the key files could not be rebuilt; 47 the owner identifier does not\n"
         "open the ledger (or the ledger does not match its declaration).\n"
         "\n"
         "'tallykeeper COMMAND --help' shows the words and options of a command.\n";
  return out;
}

std::string versionText() { return "Tallykeeper " + std::string(kProgramVersion) + "\n"; }

}  // namespace tk
