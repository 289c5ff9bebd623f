// `tallykeeper restore SOURCE [--discard-current]`: a backup checked and
// put in the place of the ledger, all or nothing; the replaced ledger kept
// beside it.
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
#include "platform/storage/ledger_restore.h"

namespace tk {
namespace {

// Tests the SOURCE folder first, then takes the identifier against that folder and not the
// ledger's, and leaves the checking and the exchange to restoreLedger. The result is an error, a
// backup that failed its check, or a restored ledger. In the last case the messages also tell what
// became of the ledger that was there before.
constexpr std::string_view kCommand = "restore";

// A path that stat cannot read counts as no folder, so a missing SOURCE is refused, where backup
// accepts a missing DEST. A symbolic link to a folder passes, as stat follows links.
bool isFolder(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

int RunRestoreCommand(const CommandOptions& options) {
  if (options.positional().size() != 1) {
    return usageError(kCommand, "restore takes one SOURCE, the folder of the backup");
  }
  const std::string source = options.positional().front();
  const std::string folder = options.ledgerFolder();
  if (!isFolder(source)) return refuse("restore: " + folderText(source) + " is not a folder");
  if (sameFolder(folder, source)) {
    return refuse("restore: " + folderText(source) + " is the ledger's own folder: give the folder of a backup");
  }
  if (!ledgerIsIn(source)) return refuse("restore: " + folderText(source) + " holds no ledger");

  // Nothing above asks whether the ledger's folder holds a ledger, so a restore into a folder
  // without one goes on to restoreLedger.
  CommandLedger ledger(folder);
  // The identifier is the backup's own, asked for as the backup's folder holds a ledger.
  if (const auto refused = takeOwnerIdentifier(source, options.value("--owner-file"))) return sayRefusal(*refused);
  const Result<RestoreOutcome> put =
      restoreLedger(tallysDeclaration(), folder, source, {.discardCurrent = options.flag("--discard-current")});
  if (!put) return refuseWith("restore: nothing restored", put.error());
  const RestoreOutcome& outcome = put.value();
  // The call itself succeeded, but the backup did not pass its check; its problems are listed
  // before the refusal.
  if (!outcome.restored) {
    for (const std::string& line : problemLines(outcome.check)) say("restore: the backup's " + line);
    return refuse("restore: nothing restored: the backup in " + folderText(source) + " did not pass the check");
  }
  std::printf("restored %s (version %s) from %s\n", recordCount(outcome.records).c_str(),
              versionText(outcome.version).c_str(), folderText(source).c_str());
  std::printf("the ledger now opens with the owner identifier given, the one the backup was made under\n");
  // An empty keptIn has two meanings, which replacedALedger tells apart: the old ledger was
  // discarded, or there was none to replace. In the second case nothing is said.
  if (!outcome.keptIn.empty()) {
    // The name in keptIn is taken as relative to the ledger's folder: with folder "books" and
    // keptIn "old" the message names "books/old", and with folder "." just "old".
    const std::string kept = folder == "." ? outcome.keptIn : folder + "/" + outcome.keptIn;
    std::printf("the replaced ledger is kept in %s\n", folderText(kept).c_str());
  } else if (outcome.replacedALedger) {
    std::printf("the replaced ledger is discarded\n");
  }
  return kExitDone;
}

}  // namespace

const CommandDeclaration& restoreCommand() {
  static const CommandDeclaration command{
      kCommand, "SOURCE [--discard-current]",
      "put a backup back in the place of the ledger",
      "Checks the backup in the folder SOURCE whole, then puts it in the place\n"
      "of the ledger all or nothing: a crash at any moment leaves the ledger as\n"
      "it was or the restored one. The owner identifier given is the backup's\n"
      "own, and the restored ledger opens with it. Refused while any program\n"
      "holds the ledger. The replaced ledger is kept in a folder\n"
      "TALLYS-before-restore-YYYYMMDD-HHMMSS (0700) beside it.",
      {
          {"--discard-current", "", "do not keep the replaced ledger"},
      },
      RunRestoreCommand};
  return command;
}

}  // namespace tk
