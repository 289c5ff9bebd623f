// The program's entry: reads the command line and the owner identifier
// (checked against the ledger in its folder before the screen starts),
// takes over the terminal, and runs the program from greeting to farewell.
// Every start, subcommands included, first puts /dev/null on the standard
// descriptors that are closed (so that no file of the ledger becomes one)
// and keeps the process from dumping core. The ledger is closed and the
// terminal restored on every way out.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/commands/command_line.h"
#include "app/commands/command_messages.h"
#include "app/commands/standard_streams.h"
#include "app/ledger_files.h"
#include "app/open_data_file.h"
#include "app/exchange/transfer_commands.h"
#include "app/owner_identifier.h"
#include "app/process_protection.h"
#include "app/safekeeping/safekeeping_commands.h"
#include "app/session.h"
#include "app/start_program.h"
#include "help/about_window.h"
#include "help/help_topics.h"
#include "platform/storage/cipher_vfs.h"
#include "platform/storage/owner_secret.h"
#include "platform/system/directories.h"
#include "platform/system/output_devices.h"
#include "platform/system/text_files.h"
#include "platform/terminal/curses_terminal.h"
#include "platform/terminal/terminal_guard.h"
#include "platform/terminal/terminal_type.h"
#include "platform/values/quoted_text.h"
#include "reports/report_command.h"
#include "reports/report_options.h"
#include "reports/summary_by_category.h"
#include "reports/summary_by_description.h"
#include "viewer/choose_file.h"

namespace {

constexpr int kSetupFailure = 1;

int fail(const std::string& text, int exitCode = kSetupFailure) {
  std::fprintf(stderr, "tallykeeper: %s\n", text.c_str());
  return exitCode;
}

tk::MenuProcedures menuProcedures() {
  tk::MenuProcedures procedures;
  procedures.reportOptions = [](tk::Session& session) { tk::ReportOptions(session); };
  procedures.chooseFile = [](tk::Session& session) { tk::ChooseFile(session); };
  procedures.helpTopics = [](tk::Session& session) { tk::HelpTopics(session.windows); };
  procedures.aboutWindow = [](tk::Session& session) { tk::AboutWindow(session.windows); };
  procedures.summaryByDescription = tk::SummaryByDescription;
  procedures.summaryByCategory = tk::SummaryByCategory;
  return procedures;
}

// The commands beside the screen program, in the order the help lists them.
const tk::CommandDeclaration* const kCommands[] = {
    &tk::reportCommand(), &tk::importCommand(), &tk::exportCommand(),  &tk::addCommand(),
    &tk::backupCommand(), &tk::checkCommand(),  &tk::restoreCommand(), &tk::rekeyCommand()};

// Runs a subcommand, unless standard output or error is a file of the
// ledger, which the command's words would damage.
int runSubcommand(const tk::CommandLine& commandLine, const std::string& ledgerFolder) {
  const tk::ProtectedFiles ledger = tk::ledgerFilesIn(ledgerFolder);
  if (tk::descriptorIsProtectedFile(STDERR_FILENO, ledger)) {
    tk::silenceStandardError();
    return tk::kExitRefused;
  }
  if (tk::descriptorIsProtectedFile(STDOUT_FILENO, ledger)) {
    return fail("standard output is a file of the ledger; send it elsewhere");
  }
  return commandLine.command->run(commandLine.options);
}

// The help asked for: the program's, or one command's.
std::string helpOf(const tk::CommandDeclaration* command) {
  return command == nullptr ? tk::programHelp(kCommands) : tk::commandHelp(*command);
}

// The folder of the ledger, absolute (the file chooser starts there).
std::optional<std::string> absoluteFolder(const std::string& folder) {
  char resolved[PATH_MAX];
  if (::realpath(folder.c_str(), resolved) == nullptr) return std::nullopt;
  return std::string(resolved);
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything is opened: every standard descriptor taken.
  tk::secureStandardDescriptors();
  // Before anything is read: no core file, no other program looking in.
  if (const tk::Status protectedProcess = tk::protectProcess(); !protectedProcess) {
    return fail(protectedProcess.error().text);
  }
  const tk::CommandLine commandLine =
      tk::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), kCommands);
  switch (commandLine.action) {
    case tk::CommandLine::Action::ShowHelp:
      std::fputs(helpOf(commandLine.command).c_str(), stdout);
      return tk::kExitDone;
    case tk::CommandLine::Action::ShowVersion:
      std::fputs(tk::versionText().c_str(), stdout);
      return tk::kExitDone;
    case tk::CommandLine::Action::UsageError:
      return tk::usageError(commandLine.command == nullptr ? "" : commandLine.command->name, commandLine.problem);
    case tk::CommandLine::Action::Subcommand:
    case tk::CommandLine::Action::Run:
      break;
  }
  const std::string ledgerFolder = commandLine.options.ledgerFolder();
  if (const tk::Status folder = tk::checkLedgerFolder(ledgerFolder); !folder) return fail(folder.error().text);
  if (commandLine.action == tk::CommandLine::Action::Subcommand) return runSubcommand(commandLine, ledgerFolder);
  const std::optional<std::string> ownerFile = commandLine.options.value("--owner-file");
  const std::optional<std::string> folder = absoluteFolder(ledgerFolder);
  if (!folder) return fail(tk::escapedText(ledgerFolder) + " cannot be reached");

  // A terminal that cannot show the program is refused before the identifier is asked for.
  const char* terminalType = std::getenv("TERM");
  if (const tk::Status shown = tk::checkTerminalType(terminalType ? terminalType : "", STDOUT_FILENO); !shown) {
    return fail(shown.error().text);
  }
  if (const tk::Status started = tk::initialiseCipherStorage(); !started) return fail(started.error().text);
  // An identifier that does not open the ledger is refused here, before the
  // screen starts; the ledger itself is opened at the first action.
  if (const tk::Status owner = tk::obtainOwnerIdentifier(ownerFile, *folder); !owner) {
    return fail(owner.error().text,
                tk::identifierRefusedByLedger(owner.error()) ? tk::kExitInvalidDeclaration : kSetupFailure);
  }

  auto opened = tk::CursesTerminal::open();
  if (!opened) return fail(opened.error().text);
  std::unique_ptr<tk::CursesTerminal> terminal = std::move(opened).value();

  tk::SystemClock clock;
  tk::WindowService windows(*terminal, clock);
  tk::ExpenseFile expenses(*folder);
  tk::OptionFile options(*folder);
  tk::Session session(windows, expenses, options);
  session.ledgerFolder = *folder;
  const std::unique_ptr<tk::TextFiles> textFiles = tk::makeSystemTextFiles();
  const std::unique_ptr<tk::Directories> directories = tk::makeSystemDirectories();
  const std::unique_ptr<tk::OutputDevices> devices = tk::makeSystemOutputDevices(tk::ledgerFilesIn(*folder));
  session.textFiles = textFiles.get();
  session.directories = directories.get();
  session.devices = devices.get();

  auto closeEverything = [&] {
    session.cleanUps.runAll();  // what an open window leaves on disk (OVERPASS)
    expenses.close();
    options.close();
    tk::forgetOwnerSecret();
  };
  session.endProgram = [&](int exitCode) {
    closeEverything();
    terminal.reset();  // puts the terminal back
    std::exit(exitCode);
  };
  tk::terminal_guard::addShutdownHook(closeEverything);

  const int exitCode = tk::StartProgram(session, menuProcedures());
  closeEverything();
  return exitCode;  // the window service goes first, then the terminal is put back
}
