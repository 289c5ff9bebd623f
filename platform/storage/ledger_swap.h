// Putting three new files in the place of a ledger's, all or nothing: the
// swap of a restore, of a change of owner identifier, and of a backup that
// replaces an older one. A crash at any moment leaves the ledger that was
// there or the new one, never a mix, because every opening of a ledger
// first finishes a swap that a crash interrupted.
//
//   LedgerSwap swap(declaration, folder);
//   swap.hold();                  // the ledger held against everyone (0x12)
//   swap.clearIncoming();         // leftovers of an earlier attempt gone
//   ... write the new files under swap.incoming() ("TALLYS.DAT-in" ...),
//       committed and synced; check them ...
//   swap.holdIncoming();          // their data file held too (0x12)
//   swap.replace(keep);           // marker, renames, marker removed
//   swap.release();               // (also when it goes)
//
// On the disk
// -----------
// The marker "TALLYS.DAT-swap" is written whole and synced, with the folder,
// before the first rename: from then on the swap is decided. It says where
// the replaced files go: a folder beside them ("keep NAME", made 0700, which
// receives "TALLYS.DAT" ...), or nowhere ("keep -": they are renamed to
// "TALLYS.DAT-old" ... and removed once every new file is in place). Then,
// for each file, the key files first and the data file last: the old file
// is moved aside (unless it was moved already, or there is none), the new
// one renamed to the file's own name. The folders are synced, the files
// moved aside removed when none is kept, and the marker removed last. Each
// step can be taken again after a crash with the same outcome, so the
// next opening simply carries on from the marker. A marker that is not
// whole (the crash came while it was written) means no file has moved yet:
// the swap is undone, the new files removed.
//
// Who is kept out: holding the ledger (0x12) refuses the swap to anyone
// who holds it and everyone else from then on; its data file's locks go
// with the file wherever it is renamed. With the new data file held too
// before the marker exists, whatever "TALLYS.DAT" names during the swap is
// held, or there is none for a moment; an opening that finds none while the
// marker is there waits for the swap. A folder without a ledger is held
// through an empty data file made for the purpose, which opens as no
// ledger (2), as a creation's does; the new data file takes its place.
//
// The old ledger's journals: a journal beside a file that a new file takes
// the place of would be played back into the new file, so hold() leaves
// them to the caller (journalsLeft()): opening the old ledger rolls them
// back; removeJournals() drops those of a ledger that is discarded.
//
// Errors: 64 the ledger (or the folder without one) is held by another
// program, or another swap is under way for longer than 10 s; 39 a full
// disk; others as the system calls answer (fileCodeOfErrno). A failure
// before the marker is whole leaves the old ledger and removes the new
// files; a failure of a rename after it is undone by renaming back; once
// every new file is in place, or when undoing fails too, the marker stays
// and the next opening finishes the swap.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/storage/ledger_paths.h"
#include "platform/storage/record_layout.h"
#include "platform/storage/indexed_file.h"
#include "platform/values/file_code.h"

namespace tk {

class SharingLock;  // platform/storage/sharing_lock.h, inside the storage

// The suffixes of the files a swap works with, and the marker's name.
inline constexpr const char* kIncomingSuffix = "-in";
inline constexpr const char* kMovedAsideSuffix = "-old";
inline constexpr const char* kSwapMarkerSuffix = "-swap";

// True when a swap that a crash interrupted waits in `folder` to be finished.
bool swapIsPending(const FileDeclaration& declaration, const std::string& folder);

// True when `folder` holds a ledger: a data file that has something in it
// (an empty one opens as no ledger), or a swap to be finished.
bool ledgerIsPresent(const FileDeclaration& declaration, const std::string& folder);

// Finishes a swap that a crash left in `folder` (nothing when there is
// none), and waits up to 10 s for one under way: FileCode::None, or why it
// cannot be finished (64 when it is still held, the code of a failed step).
FileCode finishInterruptedSwap(const FileDeclaration& declaration, const std::string& folder);

// Takes `access` on the data file at `dataPath` (the ledger of `folder`) as
// every opening must: after finishing a swap that a crash interrupted, and
// again when one began meanwhile; an opening that met a swap under way
// waits until the swapper lets the ledger go (up to 10 s). Answers as
// SharingLock::acquire.
FileCode takeLedger(SharingLock& lock, const FileDeclaration& declaration, const std::string& folder,
                    const std::string& dataPath, AccessMode access, bool create);

class LedgerSwap {
 public:
  LedgerSwap(FileDeclaration declaration, std::string folder);
  ~LedgerSwap();
  LedgerSwap(const LedgerSwap&) = delete;
  LedgerSwap& operator=(const LedgerSwap&) = delete;

  // Holds the ledger of the folder with exclusive access, or the folder
  // through an empty data file when there is none.
  FileCode hold();
  // True when the folder held a ledger when it was held.
  bool heldALedger() const { return heldALedger_; }
  // True when a journal of the old ledger lies beside its files.
  bool journalsLeft() const;
  // Removes the old ledger's journals (it is to be discarded).
  FileCode removeJournals();

  const LedgerPaths& current() const { return current_; }
  const LedgerPaths& incoming() const { return incoming_; }
  // Removes every incoming file and its journal, as far as they are there.
  FileCode clearIncoming();
  // Holds the incoming data file (exclusive access), once it is complete.
  FileCode holdIncoming();

  // Puts the incoming files in place of the ledger's. `keepFolder` is the
  // name of a new folder beside them that receives the replaced files, ""
  // to discard them. Answers the first failure; the folder then holds the
  // old ledger, or, when every new file was in place already or undoing
  // failed too, a swap that the next opening finishes.
  FileCode replace(const std::string& keepFolder);
  // After a replace() that failed: true when the next opening finishes the
  // swap (the new files are the ledger's, or will be).
  bool leftToTheNextOpening() const { return swapped_; }

  // Drops what it holds; removes the empty data file made by hold() and the
  // incoming files when no swap took place.
  void release();

 private:
  FileDeclaration declaration_;
  std::string folder_;
  LedgerPaths current_, incoming_;
  std::unique_ptr<SharingLock> currentLock_, incomingLock_;
  bool heldALedger_ = false;
  bool madePlaceholder_ = false;
  bool swapped_ = false;
};

}  // namespace tk
