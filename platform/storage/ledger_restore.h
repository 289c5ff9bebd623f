// Putting a backup back in the place of a ledger: the backup checked
// whole, copied beside the ledger at the moment it was checked, and swapped
// in all or nothing (ledger_swap.h), so that a crash at any moment leaves
// the ledger that was there or the restored one, never a mix.
//
//   Result<RestoreOutcome> put = restoreLedger(declaration, ledgerFolder, "/backups/tally", options);
//
// The installed owner identifier is the backup's: the backup is read under
// it, and copied as its files lie (ledger_backup.h: copyLedgerFiles), so the
// restored ledger opens with the identifier it was backed up under,
// whatever the replaced one's was. The replaced ledger is moved into a new folder beside it,
// "TALLYS-before-restore-YYYYMMDD-HHMMSS" (0700, the local time; "-2" ...
// after it when that name is taken), unless `discardCurrent`. A folder
// without a ledger simply receives the backup.
//
// Refused (nothing changes): while any program holds the ledger (64); when
// the source is the ledger's own folder (5) or holds no ledger (2); a backup
// of another owner identifier (47) or that does not pass the check (the
// outcome's check, not restored). A journal that a crash left beside the
// ledger's files would be played back into the restored ones: it is rolled
// back first, which needs the replaced ledger's own identifier; when that
// is not the one given the restore is refused (47, with that said) unless
// the replaced ledger is discarded, with its journals.
//
// Errors carry a file code and a text for a message, which names the file
// or folder concerned.
#pragma once

#include <cstdint>
#include <string>

#include "platform/result.h"
#include "platform/storage/ledger_check.h"
#include "platform/storage/record_layout.h"

namespace tk {

struct RestoreOptions {
  bool discardCurrent = false;
};

struct RestoreOutcome {
  LedgerCheck check;       // of the backup
  bool restored = false;   // false: the backup did not pass its check
  int32_t records = 0;
  int64_t version = 0;
  std::string keptIn;      // the folder that holds the replaced ledger ("" when none)
  bool replacedALedger = false;
};

// The name of the folder that keeps a replaced ledger of `label` at the
// local time `when` (seconds since the epoch).
std::string beforeRestoreFolderName(const std::string& label, int64_t when);

Result<RestoreOutcome> restoreLedger(const FileDeclaration& declaration, const std::string& folder,
                                     const std::string& source, const RestoreOptions& options);

}  // namespace tk
