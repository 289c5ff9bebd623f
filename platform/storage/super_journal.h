// Super-journals: the file a commit across several database files (a data
// file and its key files) writes before it touches any of them, naming
// their rollback journals ("child journals"). Each child journal then names
// the super-journal; after a crash, a child journal that names a
// super-journal still on the disk is rolled back, and the last one rolled
// back deletes it. This layer keeps what a super-journal says, and the name
// of it in each child journal, unreadable without the owner identifier, and
// removes the ones a crash leaves behind.
//
// A super-journal on the disk:
//   [0, 16)   the salt of the commit's main database file (the clear salt
//             of its page 1); the key is that file's owner key
//   [16, 40)  nonce
//   [40, 56)  Poly1305 tag
//   [56, ...) the child journals' names as SQLite wrote them, enciphered
// SQLite's writes are kept in memory; at the first sync the whole sealed
// content reaches the disk under the super-journal's name in one step (a
// nameless file linked into place once written and synced; where the file
// system cannot, the file is created and written at once). So no empty or
// half-written super-journal is ever left. One that cannot be deciphered
// reads back as empty: SQLite then finds no child journal that needs it.
//
// The name in a child journal is enciphered in place with a keystream of
// the same length (XChaCha20 under a key derived from the owner key of the
// salt that the journal's first header carries at kJournalSaltOffset, and a
// nonce from that header's random checksum seed and the name's offset), so
// the length and checksum fields SQLite keeps around it still hold.
//
// Left behind by a crash: a super-journal written, but named by no child
// journal yet (or only by ones SQLite will never play back), is needed by
// nobody and would stay for ever. sweepLeftoverSuperJournals removes, from a
// database's folder, each super-journal that names the journal of a
// database no commit can be writing (a commit holds a RESERVED lock on each
// of its files from before its super-journal exists until after it is
// deleted) and that no child journal names any more.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace tk {

// The eight bytes that open every header of a rollback journal, and that
// follow the super-journal's name that a journal may carry at its end.
inline constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

// Where a journal's first header carries its database's salt: bytes that
// SQLite fills with zeros and never reads.
inline constexpr size_t kJournalSaltOffset = 32;
// The bytes of the first header that seed the keystream of the name:
// checksum seed, original size, sector and page size (set once per header).
inline constexpr size_t kNameSeedBegin = 12;
inline constexpr size_t kNameSeedEnd = 28;

// True for a super-journal's name: ends in "-mj" and nine hexadecimal digits.
bool isSuperJournalName(const std::string& path);

// Opens the super-journal `path` as SQLite asks (`flags` with
// SQLITE_OPEN_SUPER_JOURNAL): a new one (SQLITE_OPEN_CREATE) to be written,
// or an existing one to be read (one that is gone reads as empty). `file`
// has room for kSuperJournalFileBytes.
inline constexpr int kSuperJournalFileBytes = 2 * sizeof(void*);
int openSuperJournal(const char* path, sqlite3_file* file, int flags, int* outFlags);

// Called for every file SQLite deletes. True (once) for a super-journal name
// that this process tried to create and found taken: that deletion must not
// happen.
bool consumeRefusedDeletion(const std::string& path);

// XORs `name` (as it lies in a child journal at `offset`) with the name's
// keystream; the same call enciphers and deciphers. `nameSeed` is the first
// header's bytes [kNameSeedBegin, kNameSeedEnd).
void maskSuperJournalName(const unsigned char* ownerKey, const unsigned char* nameSeed, int64_t offset,
                          unsigned char* name, size_t length);

// Removes the super-journals left behind in the folder of `databasePath`
// (see above). Call outside SQLite's rollback of a journal, which may still
// read the super-journal its journal names.
void sweepLeftoverSuperJournals(const std::string& databasePath);

}  // namespace tk
