// A new owner identifier for a ledger: its three files enciphered anew
// under the new identifier's key, checked, and swapped in all or nothing
// (ledger_swap.h), so that after a crash at any moment exactly one of the
// two identifiers opens the ledger, with every record: the old one until
// the swap's marker is whole, the new one from then on.
//
//   Result<RekeyOutcome> changed = rekeyLedger(declaration, folder, newIdentifier);
//
// The installed owner identifier is the current one. The files are read at
// one moment with exclusive access and copied page by page through SQLite's
// online backup (ledger_backup.h: copyLedgerFilesUnder) under a fresh salt,
// whose key is the new identifier's (owner_secret.h: addOwnerKeyForSalt),
// so the copy is the same ledger, records, numbers, places of deleted
// records and all; the copy is checked whole (ledger_check.h) before it
// takes the old files' place. Once it has, the
// new identifier is installed, which wipes every key of the old one, and
// the old files are removed. Backups made before keep their identifier.
//
// Refused (nothing changes): an identifier that owner_secret.h refuses (5,
// with its reason), a folder without a ledger (2), a current identifier
// that does not open it (47), key files to be rebuilt first (46), the
// ledger held by any program (64). A full disk (39) or another failure
// while the new files are written leaves the ledger as it was. Errors carry
// a file code and a text for a message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"
#include "platform/storage/record_layout.h"

namespace tk {

struct RekeyOutcome {
  int32_t records = 0;
  int64_t version = 0;
};

Result<RekeyOutcome> rekeyLedger(const FileDeclaration& declaration, const std::string& folder,
                                 std::string_view newIdentifier);

}  // namespace tk
