// The enciphering VFS: a shim over SQLite's default VFS that seals database
// pages and journal page images with XChaCha20-Poly1305, binds every page to
// the version page 1 vouches for, and hands super-journals to their own
// module (see cipher_vfs.h for the file format and for what the
// indexed-file service must do). Here: the database pages, the I/O methods
// and the VFS table; the journals' reads and writes are cipher_journal.cpp,
// the state both share cipher_files.h.
#include "platform/storage/cipher_vfs.h"

#include <sodium.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/storage/cipher_files.h"
#include "platform/storage/open_databases.h"
#include "platform/storage/owner_secret.h"
#include "platform/storage/page_seal.h"
#include "platform/storage/page_workers.h"
#include "platform/storage/page_versions.h"
#include "platform/storage/storage_system_calls.h"
#include "platform/storage/super_journal.h"

namespace tk {
namespace {

using namespace cipher_files;

static_assert(kCipherSaltBytes == kOwnerSaltBytes);
static_assert(kOwnerKeyBytes == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);

// File controls of this VFS; numbers far from SQLite's own.
constexpr int kFcntlReadSalt = 0x746b5301;   // pArg: unsigned char[16], filled in
constexpr int kFcntlShareSalt = 0x746b5302;  // pArg: const unsigned char[16]
constexpr int kFcntlOnlyRead = 0x746b5303;   // pArg: unused

constexpr const char* kJournalSuffix = "-journal";
constexpr int kPagesPerScanRead = 16;  // 64 KiB at 4096 bytes a page: stays in the cache
constexpr size_t kRememberedFiles = 8;

// --- Open files ------------------------------------------------------------

struct CipherFile {
  sqlite3_file base;
  FileState* state;
};

constexpr size_t kUnderOffset = (sizeof(CipherFile) + 15) / 16 * 16;

sqlite3_vfs* underVfs = nullptr;

FileState& stateOf(sqlite3_file* file) { return *reinterpret_cast<CipherFile*>(file)->state; }


// Pages taken at once by a reading in order: 1 MiB at 4096 bytes a page.
constexpr sqlite3_int64 kPagesReadAhead = 256;

void dropReadAhead(FileState& f) {
  if (f.aheadBytes > 0) sodium_memzero(f.ahead.data(), static_cast<size_t>(f.aheadBytes));
  f.aheadBytes = 0;
  f.lastPageRead = -1;
}


void enrol(FileState* f) {
  std::lock_guard<std::mutex> lock(registry().mutex);
  registry().databases.push_back(f);
}

void withdraw(FileState* f) {
  std::lock_guard<std::mutex> lock(registry().mutex);
  auto& list = registry().databases;
  list.erase(std::remove(list.begin(), list.end(), f), list.end());
}

bool sameFile(const RememberedVersions& r, const FileState& f) {
  return r.salt == f.layout.salt && r.fileId == f.layout.fileId && r.generation == f.keys.generation;
}

void rememberVersions(FileState& f) {
  if (!f.versionsLoaded || f.versionsDisagree || f.firstPageStale || !f.layout.known) return;
  std::lock_guard<std::mutex> lock(registry().mutex);
  auto& list = registry().remembered;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const RememberedVersions& r) { return sameFile(r, f); }),
             list.end());
  if (list.size() >= kRememberedFiles) list.erase(list.begin());
  list.push_back(RememberedVersions{f.layout.salt, f.layout.fileId, f.keys.generation, std::move(f.versions)});
}

void recallVersions(FileState& f) {
  std::lock_guard<std::mutex> lock(registry().mutex);
  auto& list = registry().remembered;
  auto found = std::find_if(list.begin(), list.end(), [&](const RememberedVersions& r) { return sameFile(r, f); });
  if (found == list.end()) return;
  f.versions = std::move(found->versions);
  f.versionsLoaded = true;
  list.erase(found);
}

// Another connection of this process to the same file may know the
// versions that page 1 now vouches for (it wrote them): a copy of those.
bool copyVersionsOfTwin(FileState& f, const PageDigest& stored) {
  std::lock_guard<std::mutex> lock(registry().mutex);
  for (const FileState* other : registry().databases) {
    if (other == &f || !other->versionsLoaded || other->versionsDisagree || other->firstPageStale ||
        other->layout.salt != f.layout.salt || other->layout.fileId != f.layout.fileId ||
        other->keys.generation != f.keys.generation || other->versions.digest() != stored) {
      continue;
    }
    f.versions = other->versions;
    f.versionsLoaded = true;
    return true;
  }
  return false;
}


// --- Page versions ---------------------------------------------------------

// Takes the digest out of an opened page 1; SQLite sees zeros there.
PageDigest takeDigest(unsigned char* page) {
  PageDigest digest;
  std::memcpy(digest.data(), page + kPageDigestOffset, kPageDigestBytes);
  std::memset(page + kPageDigestOffset, 0, kPageDigestBytes);
  return digest;
}

// Opens page 1 as read from the disk. Its own clear bytes name the salt and
// identity; they become the file's layout once the page proves genuine.
int openFirstPage(FileState& f, unsigned char* page) {
  PageLayout candidate;
  candidate.known = true;
  candidate.pageSize = headerPageSize(page);
  if (candidate.pageSize != f.layout.pageSize || page[20] != kCipherReserveBytes) {
    sodium_memzero(page, static_cast<size_t>(f.layout.pageSize));
    return SQLITE_NOTADB;
  }
  std::memcpy(candidate.salt.data(), page, kCipherSaltBytes);
  std::memcpy(candidate.fileId.data(), page + candidate.pageSize - kCipherReserveBytes,
              kFileIdBytes);
  const unsigned char* key = nullptr;
  int rc = keyFor(f.keys, candidate.salt, &key);
  if (rc != SQLITE_OK) {
    sodium_memzero(page, static_cast<size_t>(f.layout.pageSize));
    return rc;
  }
  if (!openPage(key, candidate, 1, page)) return SQLITE_NOTADB;
  f.layout = candidate;
  return SQLITE_OK;
}

// Page 1 as it lies on the disk, opened, into `page`; its digest in `stored`.
int readFirstPageFromDisk(FileState& f, unsigned char* page, PageDigest* stored) {
  int rc = readUnder(f, page, f.layout.pageSize, 0);
  if (rc != SQLITE_OK) return rc == SQLITE_IOERR_SHORT_READ ? SQLITE_NOTADB : rc;
  rc = openFirstPage(f, page);
  if (rc == SQLITE_OK) *stored = takeDigest(page);
  return rc;
}

// Reads the version of every page but page 1 from the disk.
// Reads the version of every page but page 1 from the disk, in pieces
// read and hashed side by side (page_workers.h), then taken in order.
int loadVersions(FileState& f) {
  const unsigned char* key = nullptr;
  int rc = keyFor(f.keys, f.layout.salt, &key);
  if (rc != SQLITE_OK) return rc;
  const int pageSize = f.layout.pageSize;
  const sqlite3_int64 size = sizeUnder(f);
  if (size < 0) return SQLITE_IOERR_FSTAT;
  const auto pages = static_cast<uint32_t>(size / pageSize);
  f.versions.clear();
  f.versions.reserve(pages);
  f.versionsLoaded = false;  // until every page is read
  if (pages < 2) {
    f.versionsLoaded = true;
    return SQLITE_OK;
  }
  std::vector<PageVersion> found(pages - 1);
  const size_t pieces = (pages - 1 + kPagesPerScanRead - 1) / kPagesPerScanRead;
  std::vector<int> codes(pieces, SQLITE_OK);
  forEachOnWorkers(pieces, [&](size_t piece) {
    thread_local std::vector<unsigned char> chunk;
    chunk.resize(static_cast<size_t>(pageSize) * kPagesPerScanRead);
    const uint32_t first = 2 + static_cast<uint32_t>(piece) * kPagesPerScanRead;
    const uint32_t count = std::min<uint32_t>(kPagesPerScanRead, pages - first + 1);
    const int read = readUnder(f, chunk.data(), static_cast<int>(count) * pageSize,
                               static_cast<sqlite3_int64>(first - 1) * pageSize);
    codes[piece] = read;
    if (read != SQLITE_OK && read != SQLITE_IOERR_SHORT_READ) return;
    for (uint32_t i = 0; i < count; ++i) {
      const unsigned char* page = chunk.data() + static_cast<size_t>(i) * pageSize;
      found[first - 2 + i] = pageVersion(f.keys.versionKey, first + i, sealTail(page, pageSize));
    }
  });
  for (const int code : codes) {
    if (code != SQLITE_OK && code != SQLITE_IOERR_SHORT_READ) return code;
  }
  for (uint32_t page = 2; page <= pages; ++page) f.versions.set(page, found[page - 2]);
  f.versionsLoaded = true;
  return SQLITE_OK;
}

// Makes `versions` those of the file on the disk now, whose page 1 carries
// the digest `stored`: the ones held, remembered or known to another
// connection when page 1 agrees with them, else read anew.
int adoptVersions(FileState& f, const PageDigest& stored) {
  if (!f.versionsLoaded) recallVersions(f);
  if ((!f.versionsLoaded || f.versions.digest() != stored) && !copyVersionsOfTwin(f, stored)) {
    int rc = loadVersions(f);
    if (rc != SQLITE_OK) return rc;
  }
  f.versionsCurrent = true;
  f.versionsDisagree = f.versions.digest() != stored;
  return SQLITE_OK;
}

// Before a page is written: the versions of the file as it is. A rollback
// may find page 1 disagreeing, or unreadable; it puts both right.
int versionsForWriting(FileState& f) {
  if (f.versionsCurrent) return SQLITE_OK;
  const sqlite3_int64 size = sizeUnder(f);
  if (size >= 0 && size < f.layout.pageSize) {  // a new file
    f.versions.clear();
    f.versionsLoaded = f.versionsCurrent = true;
    f.versionsDisagree = false;
    return SQLITE_OK;
  }
  unsigned char* page = scratchPage(f.firstPageScratch, f.layout.pageSize);
  PageDigest stored;
  int rc = readFirstPageFromDisk(f, page, &stored);
  sodium_memzero(page, static_cast<size_t>(f.layout.pageSize));
  if (rc == SQLITE_OK) return adoptVersions(f, stored);
  if (rc != SQLITE_NOTADB) return rc;
  rc = loadVersions(f);
  f.versionsCurrent = rc == SQLITE_OK;
  f.versionsDisagree = true;
  return rc;
}

// Before a page other than page 1 is read under a lock.
int versionsForReading(FileState& f) {
  if (!f.versionsCurrent) {
    unsigned char* page = scratchPage(f.firstPageScratch, f.layout.pageSize);
    PageDigest stored;
    int rc = readFirstPageFromDisk(f, page, &stored);
    sodium_memzero(page, static_cast<size_t>(f.layout.pageSize));
    if (rc != SQLITE_OK) return rc == SQLITE_NOTADB ? SQLITE_IOERR_DATA : rc;
    rc = adoptVersions(f, stored);
    if (rc != SQLITE_OK) return rc;
  }
  return f.versionsDisagree ? SQLITE_IOERR_DATA : SQLITE_OK;
}

// Writes page 1 with the present digest, once pages have changed since it
// was last written: at every sync, so before a commit is complete.
int flushFirstPage(FileState& f) {
  if (!f.firstPageStale) return SQLITE_OK;
  const int pageSize = f.layout.pageSize;
  unsigned char* plain = scratchPage(f.firstPageScratch, pageSize);
  int rc = SQLITE_OK;
  if (!f.pendingFirstPage.empty()) {
    std::memcpy(plain, f.pendingFirstPage.data(), static_cast<size_t>(pageSize));
  } else {
    PageDigest ignored;
    rc = readFirstPageFromDisk(f, plain, &ignored);
    if (rc != SQLITE_OK) return SQLITE_IOERR_WRITE;
  }
  const PageDigest digest = f.versions.digest();
  std::memcpy(plain + kPageDigestOffset, digest.data(), kPageDigestBytes);
  const unsigned char* key = nullptr;
  rc = keyFor(f.keys, f.layout.salt, &key);
  if (rc == SQLITE_OK) {
    unsigned char* sealed = scratchPage(f, pageSize);
    sealPage(key, f.layout, 1, plain, sealed);
    rc = writeUnder(f, sealed, pageSize, 0);
  }
  sodium_memzero(plain, static_cast<size_t>(pageSize));
  if (rc != SQLITE_OK) return rc;
  sodium_memzero(f.pendingFirstPage.data(), f.pendingFirstPage.size());
  f.pendingFirstPage.clear();
  f.firstPageStale = false;
  f.versionsDisagree = false;
  return SQLITE_OK;
}

// --- Database files ----------------------------------------------------------

// Page 1 read from the disk, opened and, under a lock, held against the
// versions of the other pages.
int readFirstPage(FileState& f, unsigned char* page) {
  int rc = openFirstPage(f, page);
  if (rc != SQLITE_OK) return rc;
  const PageDigest stored = takeDigest(page);
  // Without a lock another program may be half way through a commit; and
  // while this one writes, page 1 on the disk is the one being replaced.
  if (f.lock == SQLITE_LOCK_NONE || f.firstPageStale) return SQLITE_OK;
  if (f.versionsCurrent) {
    f.versionsDisagree = f.versions.digest() != stored;
  } else {
    rc = adoptVersions(f, stored);
  }
  if (rc == SQLITE_OK && f.versionsDisagree) rc = SQLITE_IOERR_DATA;
  if (rc != SQLITE_OK) sodium_memzero(page, static_cast<size_t>(f.layout.pageSize));
  return rc;
}

// Pages read ahead: the pieces of a reading in page order.
//
// A page that follows the one read last (or the one after it: a reading in
// key order passes over the pages SQLite holds in its cache), when a lock
// is held, is read with the pages after it and all of them are opened at
// once. Under the lock the versions are loaded first, once, and then only
// read by the workers; the key and the version key are the file's, fixed
// while it is open.
bool readAhead(FileState& f, sqlite3_int64 pageStart) {
  const sqlite3_int64 pageSize = f.layout.pageSize;
  const sqlite3_int64 size = sizeUnder(f);
  const sqlite3_int64 pages = size < pageStart ? 0 : std::min(kPagesReadAhead, (size - pageStart) / pageSize);
  if (pages < 2) return false;
  const unsigned char* key = nullptr;
  if (keyFor(f.keys, f.layout.salt, &key) != SQLITE_OK) return false;
  const int versions = versionsForReading(f);
  f.aheadDigest = f.versions.digest();
  f.ahead.resize(static_cast<size_t>(pages * pageSize));
  f.aheadCodes.assign(static_cast<size_t>(pages), SQLITE_OK);
  const uint32_t firstPage = static_cast<uint32_t>(pageStart / pageSize + 1);
  // Each piece read (as SQLite's own readings, at most 64 KiB) and opened
  // by one worker; a piece that cannot be read leaves its pages unread.
  const sqlite3_int64 pieces = (pages + kPagesPerScanRead - 1) / kPagesPerScanRead;
  std::vector<char> unread(static_cast<size_t>(pieces), 0);
  forEachOnWorkers(static_cast<size_t>(pieces), [&](size_t piece) {
    const sqlite3_int64 first = static_cast<sqlite3_int64>(piece) * kPagesPerScanRead;
    const sqlite3_int64 count = std::min<sqlite3_int64>(kPagesPerScanRead, pages - first);
    unsigned char* bytes = f.ahead.data() + first * pageSize;
    if (readUnder(f, bytes, static_cast<int>(count * pageSize), pageStart + first * pageSize) != SQLITE_OK) {
      unread[piece] = 1;
      return;
    }
    for (sqlite3_int64 i = first; i < first + count; ++i) {
      const uint32_t pageNumber = firstPage + static_cast<uint32_t>(i);
      unsigned char* page = f.ahead.data() + i * pageSize;
      const PageVersion version = pageVersion(f.keys.versionKey, pageNumber, sealTail(page, f.layout.pageSize));
      int rc = openPage(key, f.layout, pageNumber, page) ? versions : SQLITE_IOERR_DATA;
      if (rc == SQLITE_OK && f.versions.versionOf(pageNumber) != version) rc = SQLITE_IOERR_DATA;
      if (rc != SQLITE_OK) sodium_memzero(page, static_cast<size_t>(pageSize));
      f.aheadCodes[static_cast<size_t>(i)] = rc;
    }
  });
  f.aheadFrom = pageStart;
  f.aheadBytes = pages * pageSize;
  if (std::find(unread.begin(), unread.end(), 1) != unread.end()) {
    dropReadAhead(f);  // read each page alone, as ever
    return false;
  }
  return true;
}

// The opened page at `pageStart` (not page 1) from the pages read ahead,
// reading the next piece when the reading goes on in order: true with its
// code in `rc`, or false when the page is to be read alone.
bool fromReadAhead(FileState& f, sqlite3_int64 pageStart, unsigned char* page, int& rc) {
  const sqlite3_int64 pageSize = f.layout.pageSize;
  const sqlite3_int64 last = f.lastPageRead;
  f.lastPageRead = pageStart;
  bool held = f.aheadBytes > 0 && pageStart >= f.aheadFrom && pageStart + pageSize <= f.aheadFrom + f.aheadBytes;
  if (held && (f.lock < SQLITE_LOCK_SHARED || versionsForReading(f) != SQLITE_OK ||
               f.versions.digest() != f.aheadDigest)) {
    dropReadAhead(f);  // taken under another state of the file
    f.lastPageRead = pageStart;
    held = false;
  }
  if (!held) {
    const bool following = f.lock >= SQLITE_LOCK_SHARED && last > 0 && pageStart > last && pageStart - last <= 2 * pageSize;
    if (!following) return false;
    dropReadAhead(f);
    f.lastPageRead = pageStart;
    if (!readAhead(f, pageStart)) return false;
  }
  const size_t index = static_cast<size_t>((pageStart - f.aheadFrom) / pageSize);
  rc = f.aheadCodes[index];
  std::memcpy(page, f.ahead.data() + index * static_cast<size_t>(pageSize), static_cast<size_t>(pageSize));
  return true;
}

// A page other than page 1 read from the disk: genuine, and under a lock
// the very version that page 1 vouches for.
int readOtherPage(FileState& f, uint32_t pageNumber, unsigned char* page) {
  const unsigned char* key = nullptr;
  int rc = keyFor(f.keys, f.layout.salt, &key);
  if (rc != SQLITE_OK) return rc;
  const PageVersion version = pageVersion(f.keys.versionKey, pageNumber, sealTail(page, f.layout.pageSize));
  if (!openPage(key, f.layout, pageNumber, page)) return SQLITE_IOERR_DATA;
  if (f.lock == SQLITE_LOCK_NONE) return SQLITE_OK;
  rc = versionsForReading(f);
  if (rc == SQLITE_OK && f.versions.versionOf(pageNumber) != version) rc = SQLITE_IOERR_DATA;
  return rc;
}

int databaseRead(FileState& f, void* buffer, int amount, sqlite3_int64 offset) {
  if (!f.layout.known) {
    LayoutOnDisk found = loadLayout(f);
    if (found == LayoutOnDisk::Empty) return readUnder(f, buffer, amount, offset);
    if (found == LayoutOnDisk::Foreign) {
      std::memset(buffer, 0, static_cast<size_t>(amount));
      return f.lock == SQLITE_LOCK_NONE ? SQLITE_IOERR_SHORT_READ : SQLITE_NOTADB;
    }
  }
  const int pageSize = f.layout.pageSize;
  const sqlite3_int64 pageStart = offset / pageSize * pageSize;
  const int within = static_cast<int>(offset - pageStart);
  if (within + amount > pageSize) return SQLITE_IOERR_READ;
  const uint32_t pageNumber = static_cast<uint32_t>(pageStart / pageSize + 1);
  if (pageNumber == 1 && !f.pendingFirstPage.empty()) {
    std::memcpy(buffer, f.pendingFirstPage.data() + within, static_cast<size_t>(amount));
    return SQLITE_OK;
  }
  const bool whole = within == 0 && amount == pageSize;
  unsigned char* page = whole ? static_cast<unsigned char*>(buffer) : scratchPage(f, pageSize);

  // What SQLite is given: the bytes it asked for, or zeros with a failure.
  const auto deliver = [&](int rc) {
    if (rc != SQLITE_OK) {
      std::memset(buffer, 0, static_cast<size_t>(amount));
      return rc;
    }
    if (!whole) {
      std::memcpy(buffer, page + within, static_cast<size_t>(amount));
      sodium_memzero(page, static_cast<size_t>(pageSize));
    }
    return SQLITE_OK;
  };
  int rc = SQLITE_OK;
  if (pageNumber > 1 && fromReadAhead(f, pageStart, page, rc)) return deliver(rc);
  rc = readUnder(f, page, pageSize, pageStart);
  if (rc == SQLITE_IOERR_SHORT_READ) {
    sqlite3_int64 size = sizeUnder(f);
    if (size >= 0 && size <= pageStart) {  // past the end: a page not yet written
      return deliver(SQLITE_IOERR_SHORT_READ);
    }
    // A page cut short fails authentication below.
  } else if (rc != SQLITE_OK) {
    return rc;
  }

  unsigned char clearHeader[kClearHeaderEnd - kClearHeaderBegin];
  std::memcpy(clearHeader, page + kClearHeaderBegin, sizeof clearHeader);
  rc = pageNumber == 1 ? readFirstPage(f, page) : readOtherPage(f, pageNumber, page);
  if (rc != SQLITE_OK) sodium_memzero(page, static_cast<size_t>(pageSize));

  if (rc == SQLITE_NOTADB && f.lock == SQLITE_LOCK_NONE) {
    // The header read while opening, without a lock, may meet page 1 half
    // written by another program. Give SQLite only the clear bytes; page 1
    // is read again, and judged, under a lock.
    std::memcpy(page, kSqliteMagic, sizeof kSqliteMagic);
    std::memcpy(page + kClearHeaderBegin, clearHeader, sizeof clearHeader);
    rc = SQLITE_OK;
  }
  return deliver(rc);
}

// Page 1 waits in memory until the sync that ends the commit, when the
// digest of the pages written after it is known.
int databaseWrite(FileState& f, const void* buffer, int amount, sqlite3_int64 offset) {
  dropReadAhead(f);
  const auto* plain = static_cast<const unsigned char*>(buffer);
  if (offset == 0) {
    // Page 1 says which page size and reserve the file has; refuse any page
    // without room for the seal.
    if (amount < kSmallestPage || headerPageSize(plain) != amount ||
        plain[20] != kCipherReserveBytes) {
      return SQLITE_IOERR_WRITE;
    }
  }
  if (!f.layout.known) {
    LayoutOnDisk found = loadLayout(f);
    if (found == LayoutOnDisk::Foreign) return SQLITE_IOERR_WRITE;
    if (found == LayoutOnDisk::Empty) {
      if (!isPageSize(amount)) return SQLITE_IOERR_WRITE;
      f.layout.known = true;  // a new file: its fresh salt and identity
      f.layout.pageSize = amount;
    }
  }
  const int pageSize = f.layout.pageSize;
  if (amount != pageSize || offset % pageSize != 0) return SQLITE_IOERR_WRITE;
  const uint32_t pageNumber = static_cast<uint32_t>(offset / pageSize + 1);
  const unsigned char* key = nullptr;
  int rc = keyFor(f.keys, f.layout.salt, &key);
  if (rc == SQLITE_OK) rc = versionsForWriting(f);
  if (rc != SQLITE_OK) return rc;
  if (pageNumber == 1) {
    f.pendingFirstPage.assign(plain, plain + pageSize);
    f.firstPageStale = true;
    return SQLITE_OK;
  }
  unsigned char* sealed = scratchPage(f, pageSize);
  sealPage(key, f.layout, pageNumber, plain, sealed);
  rc = writeUnder(f, sealed, pageSize, offset);
  // Whether or not the write reached the disk, the page there is no longer
  // known: its version is read back at the next write or opening.
  f.versions.set(pageNumber, pageVersion(f.keys.versionKey, pageNumber, sealTail(sealed, pageSize)));
  if (rc != SQLITE_OK) f.versionsCurrent = false;
  f.firstPageStale = true;
  return rc;
}

int databaseTruncate(FileState& f, sqlite3_int64 size) {
  dropReadAhead(f);
  if (f.layout.known) {
    int rc = versionsForWriting(f);
    if (rc != SQLITE_OK) return rc;
  }
  int rc = diskFullAware(f, f.under->pMethods->xTruncate(f.under, size));
  if (rc != SQLITE_OK || !f.layout.known) {
    f.versionsCurrent = false;
    return rc;
  }
  if (size < f.layout.pageSize) {
    sodium_memzero(f.pendingFirstPage.data(), f.pendingFirstPage.size());
    f.pendingFirstPage.clear();
    f.versions.clear();
    f.firstPageStale = false;
  } else {
    f.versions.keepPages(static_cast<uint32_t>(size / f.layout.pageSize));
    f.firstPageStale = true;
  }
  return SQLITE_OK;
}

// --- I/O methods -----------------------------------------------------------

int cipherClose(sqlite3_file* file) {
  FileState* f = reinterpret_cast<CipherFile*>(file)->state;
  if (f->kind == FileKind::Database) {
    flushFirstPage(*f);
    withdraw(f);
    rememberVersions(*f);
    dropReadAhead(*f);
  }
  int rc = f->under->pMethods ? f->under->pMethods->xClose(f->under) : SQLITE_OK;
  sodium_memzero(f->scratch.data(), f->scratch.size());
  sodium_memzero(f->firstPageScratch.data(), f->firstPageScratch.size());
  sodium_memzero(f->pendingFirstPage.data(), f->pendingFirstPage.size());
  sodium_memzero(&f->keys.versionKey, sizeof f->keys.versionKey);
  delete f;
  reinterpret_cast<CipherFile*>(file)->state = nullptr;
  return rc;
}

int cipherRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  FileState& f = stateOf(file);
  return f.kind == FileKind::Database ? databaseRead(f, buffer, amount, offset)
                                      : journalRead(f, buffer, amount, offset);
}

int cipherWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  FileState& f = stateOf(file);
  return f.kind == FileKind::Database ? databaseWrite(f, buffer, amount, offset)
                                      : journalWrite(f, buffer, amount, offset);
}

int cipherTruncate(sqlite3_file* file, sqlite3_int64 size) {
  FileState& f = stateOf(file);
  if (f.kind == FileKind::Database) return databaseTruncate(f, size);
  if (size < 28) f.journalPageSize = 0;
  return diskFullAware(f, f.under->pMethods->xTruncate(f.under, size));
}

int cipherSync(sqlite3_file* file, int flags) {
  FileState& f = stateOf(file);
  if (f.kind == FileKind::Database) {
    int rc = flushFirstPage(f);
    if (rc != SQLITE_OK) return rc;
  }
  return diskFullAware(f, f.under->pMethods->xSync(f.under, flags));
}

int cipherFileSize(sqlite3_file* file, sqlite3_int64* size) {
  FileState& f = stateOf(file);
  int rc = f.under->pMethods->xFileSize(f.under, size);
  // A new file whose page 1 still waits in memory has that page.
  if (rc == SQLITE_OK && !f.pendingFirstPage.empty() && *size < f.layout.pageSize) *size = f.layout.pageSize;
  return rc;
}

int cipherLock(sqlite3_file* file, int level) {
  FileState& f = stateOf(file);
  int rc = f.under->pMethods->xLock(f.under, level);
  if (rc == SQLITE_OK) f.lock = level;
  return rc;
}

int cipherUnlock(sqlite3_file* file, int level) {
  FileState& f = stateOf(file);
  if (f.kind == FileKind::Database && level < f.lock) {
    flushFirstPage(f);
    // Once in the file's life, and after each rollback, at the end of a
    // lock (so after any rollback is complete): what crashed commits left
    // behind can go.
    // A connection that only reads leaves that to the next that writes.
    if (level == SQLITE_LOCK_NONE && !f.readOnly && !f.onlyRead && (!f.sweptOnce || f.sweepWanted)) {
      f.sweptOnce = true;
      f.sweepWanted = false;
      sweepLeftoverSuperJournals(f.path);
    }
  }
  int rc = f.under->pMethods->xUnlock(f.under, level);
  if (rc == SQLITE_OK) f.lock = level;
  // Once unlocked, another program may change the file.
  if (f.lock == SQLITE_LOCK_NONE) f.versionsCurrent = false;
  return rc;
}

int cipherCheckReservedLock(sqlite3_file* file, int* result) {
  FileState& f = stateOf(file);
  return f.under->pMethods->xCheckReservedLock(f.under, result);
}

// No page is on the disk, nor waiting to get there.
bool hasNoPage(FileState& f) { return sizeUnder(f) == 0 && f.pendingFirstPage.empty(); }

int cipherFileControl(sqlite3_file* file, int op, void* argument) {
  FileState& f = stateOf(file);
  if (f.kind == FileKind::Database) {
    if (op == kFcntlReadSalt) {
      if (!f.layout.known && loadLayout(f) == LayoutOnDisk::Foreign) return SQLITE_NOTADB;
      std::memcpy(argument, f.layout.salt.data(), kCipherSaltBytes);
      return SQLITE_OK;
    }
    if (op == kFcntlOnlyRead) {
      f.onlyRead = true;
      return SQLITE_OK;
    }
    if (op == kFcntlShareSalt) {
      if (!hasNoPage(f)) return SQLITE_MISUSE;
      std::memcpy(f.layout.salt.data(), argument, kCipherSaltBytes);
      return SQLITE_OK;
    }
    if (op == SQLITE_FCNTL_PRAGMA) {
      // The page size of a file with pages stays as it is: a VACUUM to
      // another size would write pages of two sizes at once.
      char** words = static_cast<char**>(argument);
      if (words[2] != nullptr && sqlite3_stricmp(words[1], "page_size") == 0 && !hasNoPage(f)) {
        return SQLITE_OK;
      }
    }
  }
  int rc = f.under->pMethods->xFileControl(f.under, op, argument);
  if (rc == SQLITE_OK && op == SQLITE_FCNTL_VFSNAME) {
    *static_cast<char**>(argument) =
        sqlite3_mprintf("%s/%z", kCipherVfsName, *static_cast<char**>(argument));
  }
  return rc;
}

int cipherSectorSize(sqlite3_file* file) {
  FileState& f = stateOf(file);
  return f.under->pMethods->xSectorSize(f.under);
}

int cipherDeviceCharacteristics(sqlite3_file* file) {
  FileState& f = stateOf(file);
  int characteristics = f.under->pMethods->xDeviceCharacteristics(f.under);
#ifdef SQLITE_IOCAP_SUBPAGE_READ
  characteristics &= ~SQLITE_IOCAP_SUBPAGE_READ;  // reads must cover whole pages
#endif
  return characteristics;
}

// Version 1: no shared memory (so no WAL) and no memory mapping, which would
// hand SQLite the file's bytes past this layer.
const sqlite3_io_methods kCipherMethods = {
    1,
    cipherClose,
    cipherRead,
    cipherWrite,
    cipherTruncate,
    cipherSync,
    cipherFileSize,
    cipherLock,
    cipherUnlock,
    cipherCheckReservedLock,
    cipherFileControl,
    cipherSectorSize,
    cipherDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

bool endsWith(const std::string& text, const char* suffix) {
  size_t n = std::strlen(suffix);
  return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

constexpr int kRefusedKinds = SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL |
                              SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_SUBJOURNAL | SQLITE_OPEN_WAL;

int cipherOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  auto* cipher = reinterpret_cast<CipherFile*>(file);
  cipher->base.pMethods = nullptr;
  cipher->state = nullptr;
  // Temporary files, statement journals and WAL files could carry record
  // bytes past the seal: they are never opened.
  if (name == nullptr || (flags & kRefusedKinds) != 0) return SQLITE_CANTOPEN;
  const std::string path = name;
  const bool journalName = endsWith(path, kJournalSuffix);
  // A super-journal proper (a child journal is opened with the same flag
  // while a crash is recovered) is written and read by its own module.
  if ((flags & SQLITE_OPEN_SUPER_JOURNAL) != 0 && !journalName) {
    return openSuperJournal(name, file, flags, outFlags);
  }

  auto* f = new (std::nothrow) FileState();
  if (f == nullptr) return SQLITE_NOMEM;
  f->path = path;
  f->readOnly = (flags & SQLITE_OPEN_READONLY) != 0;
  f->under = reinterpret_cast<sqlite3_file*>(reinterpret_cast<unsigned char*>(file) + kUnderOffset);
  if (flags & SQLITE_OPEN_MAIN_DB) {
    if (!hasOwnerSecret()) {
      delete f;
      return SQLITE_AUTH;
    }
    f->kind = FileKind::Database;
    randombytes_buf(f->layout.salt.data(), kCipherSaltBytes);
    randombytes_buf(f->layout.fileId.data(), kFileIdBytes);
  } else if ((flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL)) != 0 && journalName) {
    f->kind = FileKind::Journal;
    f->databasePath = f->path.substr(0, f->path.size() - std::strlen(kJournalSuffix));
  } else {
    delete f;
    return SQLITE_CANTOPEN;
  }

  int rc = underVfs->xOpen(underVfs, name, f->under, flags, outFlags);
  if (rc != SQLITE_OK) {
    delete f;
    return rc;
  }
  cipher->state = f;
  cipher->base.pMethods = &kCipherMethods;
  if (f->kind == FileKind::Database) {
    loadLayout(*f);  // an existing file brings its own salt and identity
    enrol(f);
  }
  return SQLITE_OK;
}

// --- The VFS: everything but opening passes to the default VFS -------------

int cipherDelete(sqlite3_vfs*, const char* name, int syncDirectory) {
  if (name == nullptr || !isSuperJournalName(name)) return underVfs->xDelete(underVfs, name, syncDirectory);
  // A super-journal name found taken stays another program's; one already
  // removed (a leftover another program cleared) is as good as deleted.
  if (consumeRefusedDeletion(name)) return SQLITE_OK;
  int rc = underVfs->xDelete(underVfs, name, syncDirectory);
  return rc == SQLITE_IOERR_DELETE_NOENT ? SQLITE_OK : rc;
}
int cipherAccess(sqlite3_vfs*, const char* name, int flags, int* result) {
  return underVfs->xAccess(underVfs, name, flags, result);
}
int cipherFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return underVfs->xFullPathname(underVfs, name, size, out);
}
void* cipherDlOpen(sqlite3_vfs*, const char* name) { return underVfs->xDlOpen(underVfs, name); }
void cipherDlError(sqlite3_vfs*, int size, char* message) {
  underVfs->xDlError(underVfs, size, message);
}
void (*cipherDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
  return underVfs->xDlSym(underVfs, handle, symbol);
}
void cipherDlClose(sqlite3_vfs*, void* handle) { underVfs->xDlClose(underVfs, handle); }
int cipherRandomness(sqlite3_vfs*, int size, char* out) {
  return underVfs->xRandomness(underVfs, size, out);
}
int cipherSleep(sqlite3_vfs*, int microseconds) { return underVfs->xSleep(underVfs, microseconds); }
int cipherCurrentTime(sqlite3_vfs*, double* now) { return underVfs->xCurrentTime(underVfs, now); }
int cipherGetLastError(sqlite3_vfs*, int size, char* message) {
  return underVfs->xGetLastError ? underVfs->xGetLastError(underVfs, size, message) : 0;
}
int cipherCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) {
  return underVfs->xCurrentTimeInt64(underVfs, now);
}

sqlite3_vfs cipherVfs = {
    2,       0,       0,          nullptr,          kCipherVfsName,   nullptr,
    cipherOpen,       cipherDelete,                 cipherAccess,     cipherFullPathname,
    cipherDlOpen,     cipherDlError,                cipherDlSym,      cipherDlClose,
    cipherRandomness, cipherSleep,                  cipherCurrentTime, cipherGetLastError,
    cipherCurrentTimeInt64, nullptr,                nullptr,          nullptr,
};

std::mutex initialiseMutex;
bool initialised = false;

Error schemaError(const char* schema, const char* what) {
  return Error{FileCode::None, std::string("The file of schema \"") + (schema ? schema : "main") + "\" " + what};
}

}  // namespace

bool saltOfOpenDatabase(const std::string& path, CipherSalt* salt) {
  std::lock_guard<std::mutex> lock(registry().mutex);
  FileState* db = openDatabaseNamed(path);
  // A file with no page yet has the salt it will be written with.
  if (db == nullptr || (!db->layout.known && loadLayout(*db) == LayoutOnDisk::Foreign)) return false;
  *salt = db->layout.salt;
  return true;
}

bool noCommitCanBeWriting(const std::string& path) {
  std::lock_guard<std::mutex> lock(registry().mutex);
  for (FileState* db : registry().databases) {
    if (db->path != path) continue;
    if (db->lock >= SQLITE_LOCK_RESERVED) return true;
    int reserved = 1;
    if (db->under->pMethods->xCheckReservedLock(db->under, &reserved) == SQLITE_OK && reserved == 0) return true;
  }
  return false;
}

Status initialiseCipherStorage() {
  std::lock_guard<std::mutex> lock(initialiseMutex);
  if (initialised) return Status::success();
  if (sodium_init() < 0) return Error{FileCode::None, "The cipher library cannot be started."};
  if (sqlite3_config(SQLITE_CONFIG_URI, 0) != SQLITE_OK) {
    return Error{FileCode::None, "SQLite was started before the enciphering layer."};
  }
  sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, -1);  // statement journals stay in memory
  if (sqlite3_initialize() != SQLITE_OK) return Error{FileCode::None, "SQLite cannot be started."};
  underVfs = sqlite3_vfs_find(nullptr);
  if (underVfs == nullptr || underVfs->iVersion < 2) {
    return Error{FileCode::None, "SQLite has no usable file system layer."};
  }
  if (!routeSqliteThroughStorageSystemCalls(underVfs)) {
    return Error{FileCode::None, "SQLite's file system layer does not take the storage system calls."};
  }
  cipherVfs.szOsFile = std::max(static_cast<int>(kUnderOffset) + underVfs->szOsFile, kSuperJournalFileBytes);
  cipherVfs.mxPathname = underVfs->mxPathname;
  if (sqlite3_vfs_register(&cipherVfs, 1) != SQLITE_OK) {
    return Error{FileCode::None, "The enciphering layer cannot be registered with SQLite."};
  }
  initialised = true;
  return Status::success();
}

Status prepareCipherSchema(sqlite3* db, const char* schema) {
  CipherSalt salt;
  int rc = sqlite3_file_control(db, schema, kFcntlReadSalt, salt.data());
  // A file that is not one of ours still gets through here: its first read
  // answers SQLITE_NOTADB, as the header says.
  if (rc != SQLITE_OK && rc != SQLITE_NOTADB) {
    return schemaError(schema, "is not opened through the enciphering layer.");
  }
  int reserve = kCipherReserveBytes;
  if (sqlite3_file_control(db, schema, SQLITE_FCNTL_RESERVE_BYTES, &reserve) != SQLITE_OK) {
    return schemaError(schema, "cannot be given room for its seals.");
  }
  return Status::success();
}

Status markCipherSchemaAsOnlyRead(sqlite3* db, const char* schema) {
  if (sqlite3_file_control(db, schema, kFcntlOnlyRead, nullptr) != SQLITE_OK) {
    return schemaError(schema, "is not opened through the enciphering layer.");
  }
  return Status::success();
}

Result<CipherSalt> cipherSalt(sqlite3* db, const char* schema) {
  CipherSalt salt;
  int rc = sqlite3_file_control(db, schema, kFcntlReadSalt, salt.data());
  if (rc == SQLITE_NOTADB) return schemaError(schema, "is not a file of this program.");
  if (rc != SQLITE_OK) return schemaError(schema, "is not opened through the enciphering layer.");
  return salt;
}

Status shareCipherSalt(sqlite3* db, const char* fromSchema, const char* toSchema) {
  Result<CipherSalt> salt = cipherSalt(db, fromSchema);
  if (!salt) return salt.error();
  return useCipherSalt(db, toSchema, salt.value());
}

Status useCipherSalt(sqlite3* db, const char* schema, const CipherSalt& salt) {
  CipherSalt bytes = salt;
  int rc = sqlite3_file_control(db, schema, kFcntlShareSalt, bytes.data());
  if (rc == SQLITE_MISUSE) return schemaError(schema, "already has pages; its salt stays.");
  if (rc != SQLITE_OK) return schemaError(schema, "is not opened through the enciphering layer.");
  return Status::success();
}

}  // namespace tk
