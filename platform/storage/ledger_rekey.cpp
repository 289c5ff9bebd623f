// Enciphering a ledger anew under another owner identifier.
#include "platform/storage/ledger_rekey.h"

#include <sodium.h>

#include "platform/storage/ledger_backup.h"
#include "platform/storage/ledger_check.h"
#include "platform/storage/ledger_moment.h"
#include "platform/storage/ledger_swap.h"
#include "platform/storage/owner_secret.h"

namespace tk {
namespace {

// Copies a held ledger under a new key, checks the copy, swaps it in and then installs the new
// identifier. In rekeyLedger one LedgerSwap holds the exclusive lock from the first read to the
// last rename, while two LedgerMoments, each in its own block, read the old files and then the
// copy. On a failure before the swap, the LedgerSwap's destructor removes the incoming files and
// lets the locks go. openingRefusal words the failures to take or open the old ledger.
std::string openingRefusal(FileCode code, const FileDeclaration& declaration) {
  const std::string name = dataFileName(declaration.label);
  switch (code) {
    case FileCode::FileNotFound: return "there is no ledger in this folder";
    case FileCode::InvalidRecordDeclaration: return "the current owner identifier does not open " + name;
    case FileCode::SharingViolation: return "the ledger is held by another program";
    case FileCode::KeyFileMustBeRebuilt: return "the key files must be rebuilt first";
    default: return name + " cannot be read";
  }
}

}  // namespace

Result<RekeyOutcome> rekeyLedger(const FileDeclaration& declaration, const std::string& folder,
                                 std::string_view newIdentifier) {
  if (const Status usable = checkIdentifierRules(newIdentifier); !usable) {
    return Error{FileCode::AccessDenied, "the new owner identifier: " + usable.error().text};
  }
  if (!ledgerIsPresent(declaration, folder)) {
    return Error{FileCode::FileNotFound, openingRefusal(FileCode::FileNotFound, declaration)};
  }
  LedgerSwap swap(declaration, folder);
  FileCode code = swap.hold();
  if (code != FileCode::None) return Error{code, openingRefusal(code, declaration)};
  // The first look was taken without the lock, so the ledger may have gone since; hold() then
  // locks an empty data file of its own making, which must not pass for a ledger.
  if (!swap.heldALedger()) return Error{FileCode::FileNotFound, openingRefusal(FileCode::FileNotFound, declaration)};

  RekeyOutcome outcome;
  CipherSalt salt;
  {
    LedgerMoment current(declaration, swap.current());
    code = current.open(kAccessHeldByCaller);
    if (code == FileCode::None && !current.keysAgree()) code = FileCode::KeyFileMustBeRebuilt;
    if (code != FileCode::None) return Error{code, openingRefusal(code, declaration)};
    outcome.records = static_cast<int32_t>(current.facts().recordCount);
    outcome.version = current.facts().version;
    randombytes_buf(salt.data(), salt.size());
    if (const Status keyed = addOwnerKeyForSalt(newIdentifier, salt.data()); !keyed) {
      return Error{FileCode::AccessDenied, "the new owner identifier: " + keyed.error().text};
    }
    // rollForward takes a moved-aside file as a sign that the old one has already gone, so
    // leftovers must be cleared first.
    if (code = swap.clearIncoming(); code != FileCode::None) return Error{code, "the ledger's folder"};
    if (code = copyLedgerFilesUnder(current, swap.incoming(), salt); code != FileCode::None) {
      return Error{code, "the ledger's files under the new owner identifier could not be written"};
    }
  }
  // Follows the copy because the lock needs an existing file; replace() answers FileNotOpen unless
  // both locks are held.
  if (code = swap.holdIncoming(); code != FileCode::None) return Error{code, "the new files"};
  {
    LedgerMoment copy(declaration, swap.incoming());
    code = copy.open(kAccessHeldByCaller);
    LedgerCheck check;
    if (code == FileCode::None) code = checkLedgerAt(copy, check);
    // A whole copy of another version is refused too: 812 read above and 811 found here gives
    // InvalidDataFile.
    if (code == FileCode::None && (!check.whole() || check.version != outcome.version)) {
      code = FileCode::InvalidDataFile;
    }
    if (code != FileCode::None) return Error{code, "the files under the new owner identifier do not check whole"};
  }
  if (code = swap.replace(""); code != FileCode::None) {
    return Error{code, swap.leftToTheNextOpening()
                             ? "the change could not be finished: the next opening of the ledger finishes it, after "
                               "which only the new owner identifier opens it"
                             : "the ledger's files could not be renamed"};
  }
  swap.release();
  // From here on the ledger is the new identifier's: the old one's keys go.
  if (const Status installed = installOwnerSecret(newIdentifier); !installed) forgetOwnerSecret();
  return outcome;
}

}  // namespace tk
