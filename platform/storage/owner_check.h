// Whether the installed owner identifier opens a ledger, told at start-up
// from its data file's page 1 alone, before the ledger is opened:
//
//   switch (checkOwnerIdentifier(folder + "/TALLYS.DAT")) {
//     case OwnerCheck::DoesNotOpen: ...refuse the identifier...
//     case OwnerCheck::Opens:
//     case OwnerCheck::Undecided:   ...go on; the opening decides...
//   }
//
// The check reads page 1 through a read-only descriptor of its own and
// tries to open its seal (page_seal.h) with the key of the page's salt. It
// writes nothing, takes no lock and no sharing mode, plays back no journal:
// the ledger is opened later, as always, by the indexed-file service, whose
// recovery then does what it must. The key is derived through the owner
// secret (owner_secret.h), which keeps it for the salt, so that the opening
// that follows derives nothing again: the check costs the start-up no
// second Argon2id derivation.
//
// The answers:
//  - Opens: page 1 opens under the identifier.
//  - DoesNotOpen: page 1 is of this storage's layout (page size, reserve),
//    fails to open, and nothing could have made it fail but the identifier
//    (or damage to page 1 itself, which cannot be told from it): no journal
//    lies beside the file ("PATH-journal", of a commit that a crash
//    interrupted or one under way), no other holder has the file in a mode
//    that writes (sharing_lock.h), nobody holds SQLite's RESERVED, PENDING
//    or EXCLUSIVE lock on it, and page 1 read a second time, after those
//    checks, is byte for byte the one read first (no commit rewrote it in
//    between).
//  - Undecided: anything else that keeps page 1 from opening, the opening
//    then decides: no file (no ledger yet), not a regular file, one that
//    cannot be read, too short for page 1, a header not of this storage
//    (another format: the opening answers 47 for it), no owner secret or no
//    memory for the key, and every case where page 1 fails beside a
//    journal or under a writer.
//
// Call it while this process holds no SQLite lock on the file: closing the
// check's descriptor drops the process's POSIX locks on the file, SQLite's
// included (at start-up nothing of the ledger is open yet).
#pragma once

#include <string>

namespace tk {

enum class OwnerCheck { Opens, DoesNotOpen, Undecided };

// Checks the installed owner identifier against the data file at
// `dataFilePath` (see above). Never changes a file.
OwnerCheck checkOwnerIdentifier(const std::string& dataFilePath);

}  // namespace tk
