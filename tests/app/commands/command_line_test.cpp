// The command line: the words read against the declared commands, the
// common options before or among a command's words, help and version,
// usage errors with their reasons and suggestions; and, run as the built
// program, every command's help on standard output and its usage errors as
// one reason and one pointer to the help.
#include "app/commands/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_runs.h"
#include "support/app_session.h"

namespace tk::test {
namespace {

// Fills the handler of the declarations below. The parsing test checks which declaration was
// chosen and does not run it.
int runNothing(const CommandOptions&) { return 0; }

// Has one option of each kind: --from names a value, while the empty value name of --verbose marks
// an option that takes none. The cases "needs a value" and "takes no value" depend on this.
const CommandDeclaration kReport{"report", "NAME [--from DATE]", "one report", "Writes one report.",
                                 {{"--from", "DATE", "the first day"}, {"--verbose", "", "say more"}}, runNothing};
// Declares no options of its own, so its cases cover a command that has just the common ones.
const CommandDeclaration kImport{"import", "FILE", "add rows", "Adds rows.", {}, runNothing};
// Holds pointers, so that a case can tell by address which declaration the parser answered.
const CommandDeclaration* const kCommands[] = {&kReport, &kImport};

TEST(CommandLine, ReadsTheWordsAgainstTheDeclaredCommands) {
  using Action = CommandLine::Action;
  const struct {
    // The words after the program's name. No words at all is a valid line and expects Run.
    std::vector<std::string> arguments;
    Action action;
    // Null when no command was recognised. An error found after a command's name still expects
    // that command, which tells the caller whose help to point to.
    const CommandDeclaration* command;
    // The whole reason, or empty when the line is valid. Swapped letters as in "reprot" bring a
    // suggestion, while "ledger" resembles no command and gets none. An escape byte is accepted as
    // an argument of import, but in a reason it is expected spelled out as \x1B, so that it cannot
    // act on the terminal.
    std::string problem;
  } cases[] = {
      {{}, Action::Run, nullptr, ""},
      {{"--owner-file", "o.txt", "--dir=ledger"}, Action::Run, nullptr, ""},
      {{"--help"}, Action::ShowHelp, nullptr, ""},
      {{"-h"}, Action::ShowHelp, nullptr, ""},
      {{"--version"}, Action::ShowVersion, nullptr, ""},
      {{"help"}, Action::ShowHelp, nullptr, ""},
      {{"help", "report"}, Action::ShowHelp, &kReport, ""},
      {{"report", "x", "--help"}, Action::ShowHelp, &kReport, ""},
      {{"import", "-h"}, Action::ShowHelp, &kImport, ""},
      {{"report", "x", "--from", "1994-01-01", "--verbose"}, Action::Subcommand, &kReport, ""},
      {{"--dir", "ledger", "report", "x", "--owner-file", "o.txt"}, Action::Subcommand, &kReport, ""},
      {{"--owner-file"}, Action::UsageError, nullptr, "--owner-file needs a value"},
      {{"--owner-file="}, Action::UsageError, nullptr, "--owner-file needs a value"},
      {{"--colour"}, Action::UsageError, nullptr, "unknown option: --colour"},
      {{"ledger"}, Action::UsageError, nullptr, "unknown command: ledger"},
      {{"reprot"}, Action::UsageError, nullptr, "unknown command: reprot; did you mean report?"},
      {{"hlep"}, Action::UsageError, nullptr, "unknown command: hlep; did you mean help?"},
      {{"help", "imprt"}, Action::UsageError, nullptr, "unknown command: imprt; did you mean import?"},
      {{"report", "--colour"}, Action::UsageError, &kReport, "unknown option: --colour"},
      {{"report", "--from", "--verbose"}, Action::UsageError, &kReport, "--from needs a value"},
      {{"report", "--verbose=yes"}, Action::UsageError, &kReport, "--verbose takes no value"},
      {{"report", "--from", "a", "--from=b"}, Action::UsageError, &kReport, "--from is given twice"},
      {{"--dir", "a", "report", "--dir", "b"}, Action::UsageError, &kReport, "--dir is given twice"},
      {{"import", "\x1B[2J"}, Action::Subcommand, &kImport, ""},
      {{"\x1B[2J"}, Action::UsageError, nullptr, "unknown command: \\x1B[2J"},
  };
  for (const auto& c : cases) {
    // Joins the words only to label a failure with its case.
    std::string shown;
    for (const std::string& a : c.arguments) shown += a + " ";
    SCOPED_TRACE(shown);
    const CommandLine line = parseCommandLine(c.arguments, kCommands);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.command, c.command);
    EXPECT_EQ(line.problem, c.problem);
  }
  // Checks the values, which the table leaves out: a common option ahead of the command and the
  // command's own option land in the same set, with either a blank or an equals sign before the
  // value. The command's name is not among the positional words.
  const CommandLine line = parseCommandLine({"--dir", "ledger", "report", "x", "--from=1994-01-01"}, kCommands);
  EXPECT_EQ(line.options.value("--dir"), "ledger");
  EXPECT_EQ(line.options.value("--from"), "1994-01-01");
  EXPECT_EQ(line.options.positional(), std::vector<std::string>{"x"});
}

// Runs the built program with the shell's words `arguments` in `folder`.
CommandRun runWords(const std::string& folder, const std::string& arguments) {
  // The arguments are left unquoted so that the shell splits them into words, while the quotes
  // around $TK keep a path with blanks whole. Input from /dev/null means that a command reading
  // standard input meets its end at once instead of waiting.
  return runShell(folder, "\"$TK\" " + arguments + " </dev/null");
}

TEST(CommandLine, EveryCommandShowsItsHelpOnStandardOutput) {
  SKIP_WITHOUT_PROGRAM();
  ScratchFolder folder;
  // "help" is missing here because it is tried below as a word of its own, but it does appear in
  // the program's list of commands.
  for (const char* command : {"report", "import", "export", "add", "backup", "check", "restore", "rekey"}) {
    SCOPED_TRACE(command);
    const CommandRun help = runWords(folder.path(), std::string(command) + " --help");
    EXPECT_EQ(help.exitCode, 0) << help;
    EXPECT_EQ(help.error, "");
    // The blank after the name keeps a longer name with the same beginning from passing.
    EXPECT_TRUE(help.out.starts_with(std::string("Usage: tallykeeper ") + command + " ")) << help.out;
    EXPECT_NE(help.out.find("--owner-file FILE"), std::string::npos);
    // The three ways to ask must give identical text, so the checks above hold for all of them.
    EXPECT_EQ(runWords(folder.path(), std::string(command) + " -h").out, help.out);
    EXPECT_EQ(runWords(folder.path(), std::string("help ") + command).out, help.out);
  }
  const CommandRun program = runWords(folder.path(), "--help");
  EXPECT_EQ(program.exitCode, 0);
  EXPECT_EQ(runWords(folder.path(), "help").out, program.out);
  for (const char* command : {"report", "import", "export", "add", "backup", "check", "restore", "rekey", "help"}) {
    // The line break and two blanks tie the match to the start of a row in the list; a mention of
    // the command elsewhere in the text does not count.
    EXPECT_NE(program.out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
  }
}

TEST(CommandLine, AUsageErrorIsOneReasonAndWhereTheHelpIs) {
  SKIP_WITHOUT_PROGRAM();
  ScratchFolder folder;
  // `reason` is the first line of the error output and `help` the command quoted in the second. An
  // unknown command or option before any command points to the program's help, and errors within a
  // command point to that command's help. The date 2026-02-30 has the right form but is no day of
  // the calendar, so form alone is not enough.
  const struct {
    const char* arguments;
    const char* reason;
    const char* help;
  } cases[] = {
      {"--colour", "tallykeeper: unknown option: --colour", "tallykeeper --help"},
      {"reprot", "tallykeeper: unknown command: reprot; did you mean report?", "tallykeeper --help"},
      {"report summary-by-catgory", "tallykeeper: report: unknown report: summary-by-catgory; did you mean "
                                    "summary-by-category?", "tallykeeper report --help"},
      {"report", "tallykeeper: report: the name of a report is needed", "tallykeeper report --help"},
      {"import", "tallykeeper: import: import takes one FILE, the CSV file to read", "tallykeeper import --help"},
      {"export --format xml", "tallykeeper: export: --format is csv or journal, not xml", "tallykeeper export --help"},
      {"add Food", "tallykeeper: add: add takes CATEGORY DESCRIPTION AMOUNT", "tallykeeper add --help"},
      {"add --date 2026-02-30 Food Bread 1", "tallykeeper: add: --date: not a date: 2026-02-30",
       "tallykeeper add --help"},
      {"help nothing", "tallykeeper: unknown command: nothing", "tallykeeper --help"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const CommandRun run = runWords(folder.path(), c.arguments);
    // Exit code 2 marks a usage error, where the help runs above expect 0.
    EXPECT_EQ(run.exitCode, 2) << run;
    // Nothing may reach standard output, where a redirected report or export would take the
    // message for data.
    EXPECT_EQ(run.out, "");
    // Compares the complete text, so an extra line or a missing final line break fails too.
    EXPECT_EQ(run.error, std::string(c.reason) + "\nTry '" + c.help + "'.\n");
  }
}

}  // namespace
}  // namespace tk::test
