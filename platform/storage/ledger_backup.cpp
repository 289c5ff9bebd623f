// Copying a ledger's files at one moment, and the backup made of it.
#include "platform/storage/ledger_backup.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/storage/indexed_file_implementation.h"
#include "platform/storage/ledger_moment.h"
#include "platform/storage/ledger_swap.h"
#include "platform/storage/page_scan.h"
#include "platform/storage/storage_system_calls.h"

namespace tk {

using namespace storage_detail;

namespace {

// Copies the files of a ledger out of one open moment, either as they lie or through SQLite's
// online backup under another salt, and builds the whole backup on the first way. backupLedger
// settles the destination folder, opens the source, holds the destination through a LedgerSwap,
// copies into its incoming files, opens that copy to verify it and only then swaps it in. Both
// copying functions clear their target files first and clear them again on failure, so a failed
// copy leaves no partial set.
void removeFiles(const LedgerPaths& paths) {
  for (const std::string& path : paths.all()) removeWithJournal(path);
}

// What opening the ledger to copy it answered, in words.
std::string openingRefusal(FileCode code, const FileDeclaration& declaration) {
  switch (code) {
    case FileCode::FileNotFound: return "there is no ledger in this folder";
    case FileCode::InvalidRecordDeclaration: return "the owner identifier does not open the ledger in this folder";
    case FileCode::SharingViolation: return "the ledger is held by a program that lets nobody read beside it";
    default: return dataFileName(declaration.label) + " cannot be read";
  }
}

// The code of a failed SQLite call while copying.
FileCode copyFailure(int rc, const DatabaseConnection& to) {
  return codeOfFailure(rc, to.lastSystemError(), FileCode::InvalidDataFile);
}

}  // namespace

bool sameFolder(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  // Device and inode are compared, not the text, so a symbolic link or another spelling of the
  // path still matches. A path that cannot be read gives false.
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

FileCode copyLedgerFiles(LedgerMoment& from, const LedgerPaths& to) {
  if (!from.readable() || !from.keysAgree()) return FileCode::KeyFileMustBeRebuilt;
  removeFiles(to);
  const std::vector<std::string> sources = from.paths().all(), copies = to.all();
  PageScanner scanner;
  for (size_t i = 0; i < sources.size(); ++i) scanner.add(sources[i], copies[i]);
  FileCode code = scanner.scan();
  // The scan's own code does not tell of damage, which stands in the results of each file. One bad
  // page in one file fails the whole set, since the files are only of use together.
  for (size_t i = 0; i < sources.size() && code == FileCode::None; ++i) {
    const PageScanResult& scan = scanner.result(i);
    if (!scan.present || !scan.firstPageOpens || scan.damagedPageCount > 0 || scan.partialPage || scan.unreadable ||
        !scan.versionsAgree) {
      code = FileCode::InvalidDataFile;
    }
  }
  // Syncing the folder makes the names of the new files last through a crash; a copy whose names
  // may be lost counts as failed.
  if (code == FileCode::None && syncFolder(to.folder.c_str()) != 0) code = fileCodeOfErrno(errno);
  if (code != FileCode::None) removeFiles(to);
  return code;
}

FileCode copyLedgerFilesUnder(LedgerMoment& from, const LedgerPaths& to, const CipherSalt& salt) {
  if (!from.readable() || !from.keysAgree()) return FileCode::KeyFileMustBeRebuilt;
  removeFiles(to);
  const bool enciphered = from.declaration().attributes.enciphered;
  FileCode code = FileCode::None;
  {
    // The connection lives only in this scope, so that it is gone before the folder is synced or
    // the files are removed.
    DatabaseConnection copy;
    int rc = copy.open(to.data, ConnectionUse::Writes, enciphered);
    // A salt that cannot be set is turned into SQLITE_MISUSE, which stops the steps below and ends
    // in copyFailure like a failed SQLite call.
    if (rc == SQLITE_OK && enciphered && !useCipherSalt(copy.handle(), "main", salt).ok()) rc = SQLITE_MISUSE;
    std::vector<std::string> schemas = {"main"};
    for (size_t k = 0; rc == SQLITE_OK && k < to.keys.size(); ++k) {
      schemas.push_back(LedgerMoment::schemaOf(k));
      rc = copy.attach(to.keys[k], schemas.back());
      if (rc == SQLITE_OK && enciphered && !useCipherSalt(copy.handle(), schemas.back().c_str(), salt).ok()) {
        rc = SQLITE_MISUSE;
      }
    }
    // Each file whole in one step, from the moment's reading.
    for (size_t i = 0; rc == SQLITE_OK && i < schemas.size(); ++i) {
      // Both connections know a file by the same schema name, so one entry of schemas names the
      // source and the target of a copy.
      sqlite3_backup* backup =
          sqlite3_backup_init(copy.handle(), schemas[i].c_str(), from.connection().handle(), schemas[i].c_str());
      if (backup == nullptr) {
        rc = copy.lastExtendedCode();
        break;
      }
      const int stepped = sqlite3_backup_step(backup, -1);
      const int finished = sqlite3_backup_finish(backup);
      // A full copy ends in SQLITE_DONE, not SQLITE_OK. The backup is finished in either case to
      // release it, but its result counts only after a complete step; otherwise the step's own
      // code says more.
      rc = stepped == SQLITE_DONE ? finished : stepped;
    }
    // The system error is read from the connection, so the code must be worked out before the
    // scope ends.
    if (rc != SQLITE_OK) code = copyFailure(rc, copy);
  }
  if (code == FileCode::None && syncFolder(to.folder.c_str()) != 0) code = fileCodeOfErrno(errno);
  if (code != FileCode::None) removeFiles(to);
  return code;
}

Result<BackupOutcome> backupLedger(const FileDeclaration& declaration, const std::string& folder,
                                   const std::string& destination, const BackupOptions& options) {
  struct stat status {};
  if (::stat(destination.c_str(), &status) != 0) {
    // Only a path that does not exist leads to making the folder; a failure such as a denied
    // permission is answered as it is.
    if (errno != ENOENT) return Error{fileCodeOfErrno(errno), destination + " cannot be reached"};
    if (::mkdir(destination.c_str(), 0700) != 0) {
      return Error{fileCodeOfErrno(errno), destination + " cannot be made"};
    }
  } else if (!S_ISDIR(status.st_mode)) {
    return Error{FileCode::PathNotFound, destination + " is not a folder"};
  }
  if (sameFolder(folder, destination)) {
    return Error{FileCode::AccessDenied, destination + " is the ledger's own folder"};
  }

  LedgerMoment source(declaration, ledgerPaths(declaration, folder));
  FileCode code = source.open(AccessMode::Reader);
  if (code != FileCode::None) return Error{code, openingRefusal(code, declaration)};
  for (size_t k = 0; k < declaration.keys.size(); ++k) {
    // copyLedgerFiles would refuse such key files too, but asking here names the file and comes
    // before the destination is held or cleared.
    if (source.keyFile(k).state != KeyFileState::Agrees) {
      return Error{FileCode::KeyFileMustBeRebuilt, keyFileName(declaration.label, k + 1) +
                                                         " Key file is invalid: the key files must be rebuilt first"};
    }
  }
  LedgerSwap swap(declaration, destination);
  if (code = swap.hold(); code != FileCode::None) {
    const bool held = code == FileCode::SharingViolation;
    return Error{code, held ? "the ledger in " + destination + " is held by another program"
                              : destination + " cannot be written"};
  }
  if (swap.heldALedger() && !options.replace) {
    return Error{FileCode::FileAlreadyOpen, destination + " holds a ledger"};
  }
  BackupOutcome outcome;
  outcome.records = static_cast<int32_t>(source.facts().recordCount);
  outcome.version = source.facts().version;
  if (code = swap.clearIncoming(); code != FileCode::None) return Error{code, destination + " cannot be written"};
  if (code = copyLedgerFiles(source, swap.incoming()); code != FileCode::None) {
    // InvalidDataFile comes from pages of the source, so the text names the ledger's data file and
    // not the destination.
    return Error{code, code == FileCode::InvalidDataFile ? openingRefusal(code, declaration)
                                                           : "the copy could not be written in " + destination};
  }
  // The facts needed later are already in outcome, so the source's moment need not last through
  // the check of the copy.
  source.close();

  if (code = swap.holdIncoming(); code != FileCode::None) return Error{code, "the copy in " + destination};
  {
    LedgerMoment copy(declaration, swap.incoming());
    code = copy.open(kAccessHeldByCaller);
    // Replacing asks for the full check even when options.check is false, because an older ledger
    // is about to give way.
    if (code == FileCode::None && (options.check || options.replace)) {
      LedgerCheck check;
      code = checkLedgerAt(copy, check);
      outcome.check = check;
      // A copy that fails its check is not an Error: the caller gets an outcome with the problems
      // in check and placed still false.
      if (code == FileCode::None && !check.whole()) return outcome;  // not placed
    } else if (code == FileCode::None && (!copy.keysAgree() || copy.facts().version != outcome.version)) {
      code = FileCode::InvalidDataFile;
    }
    if (code != FileCode::None) return Error{code, "the copy in " + destination + " does not open as written"};
  }
  if (swap.journalsLeft() && (code = swap.removeJournals()) != FileCode::None) {
    return Error{code, "the ledger in " + destination + " cannot be replaced"};
  }
  outcome.replaced = swap.heldALedger();
  if (code = swap.replace(""); code != FileCode::None) {
    // A failed swap can stand at two points: begun so far that the next opening completes it, or
    // not carried through. The text tells the caller which, as both give an Error.
    return Error{code, swap.leftToTheNextOpening()
                             ? "the copy could not be finished in " + destination +
                                   ": the next opening there finishes it"
                             : "the copy could not be renamed into place in " + destination};
  }
  outcome.placed = true;
  return outcome;
}

}  // namespace tk
