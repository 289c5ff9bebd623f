// `tallykeeper backup DEST [--replace] [--verify]`: a copy of the ledger at
// one moment, taken beside a program that holds it, in the folder DEST.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "app/commands/command_ledger.h"
#include "app/commands/command_line.h"
#include "app/commands/command_messages.h"
#include "app/commands/command_options.h"
#include "app/ledger_files.h"
#include "app/safekeeping/safekeeping_commands.h"
#include "app/safekeeping/safekeeping_messages.h"
#include "platform/storage/ledger_backup.h"

namespace tk {
namespace {

// Refuses a bad request before asking for anything: first the argument count, then a ledger folder
// without a ledger, then a DEST that cannot take the copy. Only after that is the owner identifier
// taken and backupLedger run. Its result has three endings: an error, a copy that was made but not
// placed, and a placed copy, which is reported with its record count and version.
constexpr std::string_view kCommand = "backup";

int RunBackupCommand(const CommandOptions& options) {
  if (options.positional().size() != 1) return usageError(kCommand, "backup takes one DEST, the folder of the copy");
  const std::string destination = options.positional().front();
  const std::string folder = options.ledgerFolder();
  const bool replace = options.flag("--replace");
  if (!ledgerIsIn(folder)) return refuse("No ledger in this folder");
  // The destination's rules, before the identifier is asked for.
  struct stat status {};
  // A stat that fails, as it does for a DEST that does not exist yet, passes this test; only
  // something that exists and is not a folder is refused.
  if (::stat(destination.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) {
    return refuse("backup: " + folderText(destination) + " is not a folder");
  }
  // This has to be tested whatever the options are: with --replace the next test lets a folder
  // that holds a ledger through, and the ledger's own folder is one.
  if (sameFolder(folder, destination)) {
    return refuse("backup: " + folderText(destination) + " is the ledger's own folder: give another folder");
  }
  if (!replace && ledgerIsIn(destination)) {
    return refuse("backup: " + folderText(destination) + " holds a ledger already: give --replace to replace it");
  }

  CommandLedger ledger(folder);  // the owner secret forgotten on every way out
  if (const auto refused = takeOwnerIdentifier(folder, options.value("--owner-file"))) return sayRefusal(*refused);
  const Result<BackupOutcome> made =
      backupLedger(tallysDeclaration(), folder, destination, {.replace = replace, .check = options.flag("--verify")});
  if (!made) {
    // Says the error line and keeps its exit code, so that the hint about rebuilding comes after
    // the error and does not change the code.
    const int code = refuseWith("backup: nothing backed up", made.error());
    if (fileCodeOf(made.error()) == FileCode::KeyFileMustBeRebuilt) {
      say("backup: start the program in this folder, or run 'tallykeeper check --repair', to rebuild them");
    }
    return code;
  }
  const BackupOutcome& outcome = made.value();
  // The call succeeded, but the copy failed its check. The check is dereferenced here without a
  // test, so backupLedger must supply one whenever placed is false.
  if (!outcome.placed) {
    for (const std::string& line : problemLines(*outcome.check)) say("backup: the copy's " + line);
    return refuse("backup: the copy did not pass the check; " + folderText(destination) + " is as it was");
  }
  std::printf("backed up %s (version %s) to %s%s\n", recordCount(outcome.records).c_str(),
              versionText(outcome.version).c_str(), folderText(destination).c_str(),
              outcome.replaced ? ", in the place of the backup there" : "");
  // A placed copy may come without a check, so here it is tested before use.
  if (outcome.check) std::printf("backup whole: %s\n", recordCount(outcome.check->records).c_str());
  return kExitDone;
}

}  // namespace

// The declaration is built on the first call and lives until the program ends, so callers may keep
// the reference.
const CommandDeclaration& backupCommand() {
  static const CommandDeclaration command{
      kCommand, "DEST [--replace] [--verify]",
      "copy the ledger at one moment into a folder",
      "Copies the ledger as it is at one moment into the folder DEST (made 0700\n"
      "when missing), while the screen program may go on adding records: the\n"
      "copy holds what was committed at that moment and opens with the same\n"
      "owner identifier. DEST is never the ledger's own folder; one that holds a\n"
      "ledger already is refused unless --replace, which writes the new copy\n"
      "beside the old one and puts it in its place only once it passed the\n"
      "check. Prints the records copied and the ledger's version at that moment.",
      {
          {"--replace", "", "replace the ledger that DEST holds"},
          {"--verify", "", "check the copy whole before it takes its place"},
      },
      RunBackupCommand};
  return command;
}

}  // namespace tk
