// The inside of the enciphering VFS (cipher_vfs.cpp), shared with its
// journal half (cipher_journal.cpp): the state of every open file, the
// registry of open database files through which a journal finds its
// database's key and layout, and the calls to the file underneath. Nothing
// outside these two files includes this.
#pragma once

#include <sodium.h>
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/storage/cipher_vfs.h"
#include "platform/storage/owner_secret.h"
#include "platform/storage/page_seal.h"
#include "platform/storage/page_versions.h"
#include "platform/storage/storage_system_calls.h"

namespace tk::cipher_files {

inline constexpr sqlite3_int64 kPendingByte = 0x40000000;  // SQLite's lock byte
inline constexpr int kLongestName = 4096;  // a path name, as SQLite keeps it

// The owner key for a salt, remembered between calls while the owner secret
// stays the same, with the key of page versions derived from it.
struct KeyCache {
  uint64_t generation = 0;
  CipherSalt salt{};
  const unsigned char* key = nullptr;
  VersionKey versionKey{};
};

inline int keyFor(KeyCache& cache, const CipherSalt& salt, const unsigned char** key) {
  uint64_t generation = ownerSecretGeneration();
  if (cache.key == nullptr || cache.generation != generation || cache.salt != salt) {
    cache.key = nullptr;
    Result<const unsigned char*> found = ownerKeyForSalt(salt.data());
    if (!found) return hasOwnerSecret() ? SQLITE_NOMEM : SQLITE_AUTH;
    cache.generation = generation;
    cache.salt = salt;
    cache.key = found.value();
    cache.versionKey = versionKeyFor(cache.key);
  }
  *key = cache.key;
  return SQLITE_OK;
}

// --- Open files ------------------------------------------------------------

enum class FileKind { Database, Journal };
enum class LayoutOnDisk { Empty, Loaded, Foreign };

struct FileState {
  FileKind kind = FileKind::Database;
  sqlite3_file* under = nullptr;
  std::string path;
  bool readOnly = false;
  bool onlyRead = false;  // opened for writing, but its connection only reads
  int lock = SQLITE_LOCK_NONE;
  std::vector<unsigned char> scratch;
  std::vector<unsigned char> firstPageScratch;
  // Database files.
  PageLayout layout;
  KeyCache keys;
  PageVersions versions;
  bool versionsLoaded = false;    // `versions` hold some state of the file
  bool versionsCurrent = false;   // ... the state on the disk, under the lock held since
  bool versionsDisagree = false;  // ... and page 1's digest is not theirs
  std::vector<unsigned char> pendingFirstPage;  // page 1 as SQLite last wrote it, not yet on the disk
  bool firstPageStale = false;    // page 1 on the disk does not carry the present digest
  bool sweptOnce = false;         // leftover super-journals looked for
  bool sweepWanted = false;       // ... and to be looked for again (a journal was played back)
  // Pages read from the disk ahead of SQLite in one piece, under a lock,
  // and opened and judged side by side (page_workers.h), each as
  // readOtherPage would: a reading in page order takes the file in large
  // pieces, deciphered on several processors. A page that fails keeps its
  // code until SQLite asks for it. They serve while the file's versions
  // are those they were judged by (the digest on page 1 is the same: no
  // page has been written since, by anybody), under a lock; they are
  // dropped, and their clear bytes wiped, at every write and truncation,
  // and once the versions change.
  std::vector<unsigned char> ahead;
  std::vector<int> aheadCodes;      // each page's SQLite code
  PageDigest aheadDigest{};         // the versions' digest they were judged by
  sqlite3_int64 aheadFrom = 0;      // the offset of its first page
  sqlite3_int64 aheadBytes = 0;     // the bytes of it that hold pages; 0 for none
  sqlite3_int64 lastPageRead = -1;  // the offset of the page read last, to see a reading in order
  // Journals.
  std::string databasePath;
  int journalPageSize = 0;        // from the journal's own header
  sqlite3_int64 checksumAt = -1;  // where the checksum of the last page image goes
  std::array<unsigned char, 4> checksumPad{};
  sqlite3_int64 superJournalNameAt = -1;  // where the super-journal's name is written next
};

// A failed write, truncation or sync whose cause was a full disk (or used-up
// quota) is SQLITE_FULL, whatever SQLite's unix layer made of it.
inline int diskFullAware(FileState& f, int rc) {
  if ((rc & 0xff) != SQLITE_IOERR) return rc;
  int error = 0;
  if (f.under->pMethods->xFileControl(f.under, SQLITE_FCNTL_LAST_ERRNO, &error) == SQLITE_OK &&
      isDiskFullError(error)) {
    return SQLITE_FULL;
  }
  return rc;
}

inline int readUnder(FileState& f, void* buffer, int amount, sqlite3_int64 offset) {
  return f.under->pMethods->xRead(f.under, buffer, amount, offset);
}

inline int writeUnder(FileState& f, const void* buffer, int amount, sqlite3_int64 offset) {
  return diskFullAware(f, f.under->pMethods->xWrite(f.under, buffer, amount, offset));
}

inline sqlite3_int64 sizeUnder(FileState& f) {
  sqlite3_int64 size = 0;
  if (f.under->pMethods->xFileSize(f.under, &size) != SQLITE_OK) return -1;
  return size;
}

inline unsigned char* scratchPage(std::vector<unsigned char>& scratch, int size) {
  if (scratch.size() < static_cast<size_t>(size)) scratch.resize(static_cast<size_t>(size));
  return scratch.data();
}

inline unsigned char* scratchPage(FileState& f, int size) { return scratchPage(f.scratch, size); }

// Open database files, so that a journal finds the key and identity of its
// database, and the versions of files closed in this run, so that opening
// one again costs no reading of all its pages.
struct RememberedVersions {
  CipherSalt salt;
  FileId fileId;
  uint64_t generation;
  PageVersions versions;
};

struct Registry {
  std::mutex mutex;
  std::vector<FileState*> databases;
  std::vector<RememberedVersions> remembered;  // oldest first
};

inline Registry& registry() {
  static Registry* instance = new Registry();
  return *instance;
}

inline FileState* openDatabaseNamed(const std::string& path) {
  for (FileState* db : registry().databases) {
    if (db->path == path) return db;
  }
  return nullptr;
}

// Reads the clear part of page 1 from the disk: salt, page size, reserve
// and identity. A file whose header is not ours is Foreign.
inline LayoutOnDisk loadLayout(FileState& f) {
  unsigned char header[kClearHeaderEnd];
  int rc = readUnder(f, header, sizeof header, 0);
  if (rc == SQLITE_IOERR_SHORT_READ) return sizeUnder(f) == 0 ? LayoutOnDisk::Empty : LayoutOnDisk::Foreign;
  if (rc != SQLITE_OK) return LayoutOnDisk::Foreign;
  int pageSize = headerPageSize(header);
  if (pageSize == 0 || header[20] != kCipherReserveBytes) return LayoutOnDisk::Foreign;
  FileId fileId;
  rc = readUnder(f, fileId.data(), kFileIdBytes, pageSize - kCipherReserveBytes);
  if (rc != SQLITE_OK) return LayoutOnDisk::Foreign;
  f.layout.known = true;
  f.layout.pageSize = pageSize;
  std::memcpy(f.layout.salt.data(), header, kCipherSaltBytes);
  f.layout.fileId = fileId;
  return LayoutOnDisk::Loaded;
}

// --- Journals (cipher_journal.cpp) -------------------------------------------

// SQLite's reads and writes of a rollback journal: page images sealed under
// their database's key, the checksum after each masked, the name of the
// super-journal enciphered; everything else as it is.
int journalWrite(FileState& f, const void* buffer, int amount, sqlite3_int64 offset);
int journalRead(FileState& f, void* buffer, int amount, sqlite3_int64 offset);

}  // namespace tk::cipher_files
