// Restoring a backup in the place of a ledger.
#include "platform/storage/ledger_restore.h"

#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include "platform/storage/ledger_backup.h"
#include "platform/storage/ledger_moment.h"
#include "platform/storage/ledger_swap.h"

namespace tk {
namespace {

// Checks a backup, copies it beside the ledger and swaps the copy in, moving the old files into a
// folder of their own or discarding them. restoreLedger takes the ledger's lock first, settles
// leftover journals and only then reads the backup, which one LedgerMoment keeps open from the
// check to the end of the copy. The copy is locked and reopened before replace() renames it. The
// helpers word refusals, test whether a name is taken and build the kept folder's name.
bool exists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

// What opening the backup answered, in words.
std::string backupRefusal(FileCode code, const std::string& source) {
  switch (code) {
    case FileCode::FileNotFound: return source + " holds no ledger";
    case FileCode::InvalidRecordDeclaration:
      return "the backup in " + source + " does not open with the owner identifier given (the backup's own)";
    case FileCode::SharingViolation: return "the backup in " + source + " is held by another program";
    default: return "the backup in " + source + " cannot be read";
  }
}

}  // namespace

std::string beforeRestoreFolderName(const std::string& label, int64_t when) {
  const auto seconds = static_cast<std::time_t>(when);
  std::tm local {};
  ::localtime_r(&seconds, &local);
  // With a four-digit year the stamp is 8 + 1 + 6 = 15 characters and a null. Local time repeats
  // when clocks go back, so two restores can get the same stamp.
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return label + "-before-restore-" + stamp;
}

Result<RestoreOutcome> restoreLedger(const FileDeclaration& declaration, const std::string& folder,
                                     const std::string& source, const RestoreOptions& options) {
  struct stat status {};
  if (::stat(source.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    return Error{FileCode::PathNotFound, source + " is not a folder"};
  }
  if (sameFolder(folder, source)) return Error{FileCode::AccessDenied, source + " is the ledger's own folder"};
  if (!ledgerIsPresent(declaration, source)) return Error{FileCode::FileNotFound, source + " holds no ledger"};

  LedgerSwap swap(declaration, folder);
  FileCode code = swap.hold();
  if (code == FileCode::SharingViolation) return Error{code, "the ledger is held by another program"};
  if (code != FileCode::None) return Error{code, "the ledger's folder cannot be held"};
  if (swap.journalsLeft()) {
    // The reading rolls back what a crash left, under the right identifier.
    LedgerMoment current(declaration, swap.current());
    // The answer is not needed: whether journals are still there afterwards tells if the rollback
    // took place.
    current.open(kAccessHeldByCaller);
  }
  if (swap.journalsLeft()) {
    if (!options.discardCurrent) {
      return Error{FileCode::InvalidRecordDeclaration,
                     "the ledger holds a change that a crash cut short, under another owner identifier than the "
                     "backup's: open it once with its own identifier, or discard it"};
    }
    if (code = swap.removeJournals(); code != FileCode::None) return Error{code, "the ledger's journals"};
  }

  LedgerMoment backup(declaration, ledgerPaths(declaration, source));
  // InvalidDataFile is let through so that the check can report the damage in the outcome instead
  // of a bare error.
  if (code = backup.open(AccessMode::Reader); code != FileCode::None && code != FileCode::InvalidDataFile) {
    return Error{code, backupRefusal(code, source)};
  }
  RestoreOutcome outcome;
  if (code = checkLedgerAt(backup, outcome.check); code != FileCode::None) {
    return Error{code, backupRefusal(code, source)};
  }
  outcome.records = outcome.check.records;
  outcome.version = outcome.check.version;
  // This is a result, not an Error: callers must look at restored. No file has been copied yet.
  if (!outcome.check.whole()) return outcome;
  if (code = swap.clearIncoming(); code != FileCode::None) return Error{code, "the ledger's folder"};
  if (code = copyLedgerFiles(backup, swap.incoming()); code != FileCode::None) {
    return Error{code, "the copy of the backup into the ledger's folder"};
  }
  backup.close();
  if (code = swap.holdIncoming(); code != FileCode::None) return Error{code, "the copy of the backup"};
  {
    LedgerMoment copy(declaration, swap.incoming());
    code = copy.open(kAccessHeldByCaller);
    // The backup has passed the full check, so the copy is only tested for agreeing keys and the
    // same version.
    if (code == FileCode::None && (!copy.keysAgree() || copy.facts().version != outcome.version)) {
      code = FileCode::InvalidDataFile;
    }
    if (code != FileCode::None) return Error{code, "the copy of the backup"};
  }
  std::string keep;
  // An empty keep makes replace() delete the old files once the new ones are in place.
  if (!options.discardCurrent && swap.heldALedger()) {
    const std::string name = beforeRestoreFolderName(declaration.label, static_cast<int64_t>(std::time(nullptr)));
    keep = name;
    // The number is added to the first name, giving -2 and then -3, not -2-3. replace() refuses a
    // name that exists.
    for (int n = 2; exists(folder + "/" + keep); ++n) keep = name + "-" + std::to_string(n);
  }
  if (code = swap.replace(keep); code != FileCode::None) {
    return Error{code, swap.leftToTheNextOpening()
                             ? "the restore could not be finished: the next opening of the ledger finishes it"
                             : "the ledger's files could not be renamed"};
  }
  outcome.restored = true;
  outcome.keptIn = keep;
  // heldALedger() still tells what hold() found, not the files just swapped in.
  outcome.replacedALedger = swap.heldALedger();
  return outcome;
}

}  // namespace tk
