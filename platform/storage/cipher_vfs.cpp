// The enciphering VFS: a shim over SQLite's default VFS that seals database
// pages and journal page images with XChaCha20-Poly1305 (see cipher_vfs.h
// for the file format and for what the indexed-file service must do).
#include "platform/storage/cipher_vfs.h"

#include <sodium.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/storage/owner_secret.h"

namespace tk {
namespace {

static_assert(kCipherSaltBytes == kOwnerSaltBytes);
static_assert(kOwnerKeyBytes == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);

// File controls of this VFS; numbers far from SQLite's own.
constexpr int kFcntlReadSalt = 0x746b5301;   // pArg: unsigned char[16], filled in
constexpr int kFcntlShareSalt = 0x746b5302;  // pArg: const unsigned char[16]

constexpr size_t kFileIdBytes = 8;
constexpr size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
static_assert(kFileIdBytes + kNonceBytes + kTagBytes == kCipherReserveBytes);

constexpr unsigned char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                      'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
constexpr size_t kClearHeaderBegin = 16;  // page size, versions, reserve ...
constexpr size_t kClearHeaderEnd = 24;    // ... stay readable before decryption
constexpr int kSmallestPage = 512;
constexpr int kLargestPage = 65536;
constexpr sqlite3_int64 kPendingByte = 0x40000000;  // SQLite's lock byte
constexpr const char* kJournalSuffix = "-journal";

using FileId = std::array<unsigned char, kFileIdBytes>;

uint32_t bigEndian32(const unsigned char* bytes) {
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
         uint32_t{bytes[3]};
}

bool isPageSize(int64_t size) {
  return size >= kSmallestPage && size <= kLargestPage && (size & (size - 1)) == 0;
}

// The page size stored at bytes 16-17 of a database header (1 means 65536).
int headerPageSize(const unsigned char* header) {
  int size = (header[16] << 8) | header[17];
  if (size == 1) size = kLargestPage;
  return isPageSize(size) ? size : 0;
}

// --- Sealing and opening pages -------------------------------------------

// Where a file's pages come from: salt (key), identity and page size.
struct PageLayout {
  bool known = false;  // read from the file, or fixed by a first write
  int pageSize = 0;
  CipherSalt salt{};
  FileId fileId{};
};

constexpr size_t kMaxAssociated = kCipherSaltBytes + kFileIdBytes + 4 + 8;

size_t associatedData(unsigned char* out, const CipherSalt& salt, const FileId& fileId,
                      uint32_t pageNumber, const unsigned char* clearHeader) {
  size_t n = 0;
  std::memcpy(out + n, salt.data(), salt.size());
  n += salt.size();
  std::memcpy(out + n, fileId.data(), fileId.size());
  n += fileId.size();
  out[n++] = static_cast<unsigned char>(pageNumber >> 24);
  out[n++] = static_cast<unsigned char>(pageNumber >> 16);
  out[n++] = static_cast<unsigned char>(pageNumber >> 8);
  out[n++] = static_cast<unsigned char>(pageNumber);
  if (pageNumber == 1) {
    std::memcpy(out + n, clearHeader, kClearHeaderEnd - kClearHeaderBegin);
    n += kClearHeaderEnd - kClearHeaderBegin;
  }
  return n;
}

// Seals the plain page into `out` (a different buffer of the same size).
void sealPage(const unsigned char* key, const PageLayout& layout, uint32_t pageNumber,
              const unsigned char* plain, unsigned char* out) {
  const size_t size = static_cast<size_t>(layout.pageSize);
  const size_t end = size - kCipherReserveBytes;
  const size_t begin = pageNumber == 1 ? kClearHeaderEnd : 0;
  if (pageNumber == 1) {
    std::memcpy(out, layout.salt.data(), kCipherSaltBytes);
    std::memcpy(out + kClearHeaderBegin, plain + kClearHeaderBegin,
                kClearHeaderEnd - kClearHeaderBegin);
  }
  unsigned char* fileId = out + end;
  unsigned char* nonce = fileId + kFileIdBytes;
  unsigned char* tag = nonce + kNonceBytes;
  std::memcpy(fileId, layout.fileId.data(), kFileIdBytes);
  randombytes_buf(nonce, kNonceBytes);
  unsigned char ad[kMaxAssociated];
  size_t adBytes = associatedData(ad, layout.salt, layout.fileId, pageNumber,
                                  plain + kClearHeaderBegin);
  crypto_aead_xchacha20poly1305_ietf_encrypt_detached(out + begin, tag, nullptr, plain + begin,
                                                      end - begin, ad, adBytes, nullptr, nonce,
                                                      key);
}

// Opens a sealed page in place. On failure the page is all zeros.
bool openPage(const unsigned char* key, const PageLayout& layout, uint32_t pageNumber,
              unsigned char* page) {
  const size_t size = static_cast<size_t>(layout.pageSize);
  const size_t end = size - kCipherReserveBytes;
  const size_t begin = pageNumber == 1 ? kClearHeaderEnd : 0;
  unsigned char nonce[kNonceBytes];
  unsigned char tag[kTagBytes];
  std::memcpy(nonce, page + end + kFileIdBytes, kNonceBytes);
  std::memcpy(tag, page + end + kFileIdBytes + kNonceBytes, kTagBytes);
  unsigned char ad[kMaxAssociated];
  size_t adBytes = associatedData(ad, layout.salt, layout.fileId, pageNumber,
                                  page + kClearHeaderBegin);
  // The identity copied into every page must be the file's too.
  bool sameFile = sodium_memcmp(page + end, layout.fileId.data(), kFileIdBytes) == 0;
  int rc = !sameFile ? -1
                     : crypto_aead_xchacha20poly1305_ietf_decrypt_detached(
                           page + begin, nullptr, page + begin, end - begin, tag, ad, adBytes,
                           nonce, key);
  if (rc != 0) {
    sodium_memzero(page, size);
    return false;
  }
  if (pageNumber == 1) std::memcpy(page, kMagic, sizeof kMagic);
  std::memset(page + end, 0, kCipherReserveBytes);
  return true;
}

// The owner key for a salt, remembered between calls while the owner secret
// stays the same.
struct KeyCache {
  uint64_t generation = 0;
  CipherSalt salt{};
  const unsigned char* key = nullptr;
};

int keyFor(KeyCache& cache, const CipherSalt& salt, const unsigned char** key) {
  uint64_t generation = ownerSecretGeneration();
  if (cache.key == nullptr || cache.generation != generation || cache.salt != salt) {
    Result<const unsigned char*> found = ownerKeyForSalt(salt.data());
    if (!found) return hasOwnerSecret() ? SQLITE_NOMEM : SQLITE_AUTH;
    cache.generation = generation;
    cache.salt = salt;
    cache.key = found.value();
  }
  *key = cache.key;
  return SQLITE_OK;
}

// --- Open files ------------------------------------------------------------

enum class FileKind { Database, Journal, Plain };
enum class LayoutOnDisk { Empty, Loaded, Foreign };

struct FileState {
  FileKind kind = FileKind::Plain;
  sqlite3_file* under = nullptr;
  std::string path;
  int lock = SQLITE_LOCK_NONE;
  std::vector<unsigned char> scratch;
  // Database files.
  PageLayout layout;
  KeyCache keys;
  // Journals.
  std::string databasePath;
  int journalPageSize = 0;  // from the journal's own header
  sqlite3_int64 checksumAt = -1;  // where the checksum of the last page image goes
  std::array<unsigned char, 4> checksumPad{};
};

struct CipherFile {
  sqlite3_file base;
  FileState* state;
};

constexpr size_t kUnderOffset = (sizeof(CipherFile) + 15) / 16 * 16;

sqlite3_vfs* underVfs = nullptr;

FileState& stateOf(sqlite3_file* file) { return *reinterpret_cast<CipherFile*>(file)->state; }

int readUnder(FileState& f, void* buffer, int amount, sqlite3_int64 offset) {
  return f.under->pMethods->xRead(f.under, buffer, amount, offset);
}

int writeUnder(FileState& f, const void* buffer, int amount, sqlite3_int64 offset) {
  return f.under->pMethods->xWrite(f.under, buffer, amount, offset);
}

sqlite3_int64 sizeUnder(FileState& f) {
  sqlite3_int64 size = 0;
  if (f.under->pMethods->xFileSize(f.under, &size) != SQLITE_OK) return -1;
  return size;
}

unsigned char* scratchPage(FileState& f, int size) {
  if (f.scratch.size() < static_cast<size_t>(size)) f.scratch.resize(static_cast<size_t>(size));
  return f.scratch.data();
}

// Open database files, so that a journal finds the key and identity of
// its database.
struct Registry {
  std::mutex mutex;
  std::vector<FileState*> databases;
};

Registry& registry() {
  static Registry* instance = new Registry();
  return *instance;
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

// Reads the clear part of page 1 from the disk: salt, page size, reserve
// and identity. A file whose header is not ours is Foreign.
LayoutOnDisk loadLayout(FileState& f) {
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
  const bool whole = within == 0 && amount == pageSize;
  unsigned char* page = whole ? static_cast<unsigned char*>(buffer) : scratchPage(f, pageSize);

  int rc = readUnder(f, page, pageSize, pageStart);
  if (rc == SQLITE_IOERR_SHORT_READ) {
    sqlite3_int64 size = sizeUnder(f);
    if (size >= 0 && size <= pageStart) {  // past the end: a page not yet written
      std::memset(buffer, 0, static_cast<size_t>(amount));
      return SQLITE_IOERR_SHORT_READ;
    }
    // A page cut short fails authentication below.
  } else if (rc != SQLITE_OK) {
    return rc;
  }

  unsigned char clearHeader[kClearHeaderEnd - kClearHeaderBegin];
  std::memcpy(clearHeader, page + kClearHeaderBegin, sizeof clearHeader);
  if (pageNumber == 1) {
    rc = openFirstPage(f, page);
  } else {
    const unsigned char* key = nullptr;
    rc = keyFor(f.keys, f.layout.salt, &key);
    if (rc == SQLITE_OK && !openPage(key, f.layout, pageNumber, page)) rc = SQLITE_IOERR_DATA;
    if (rc != SQLITE_OK) sodium_memzero(page, static_cast<size_t>(pageSize));
  }

  if (rc == SQLITE_NOTADB && f.lock == SQLITE_LOCK_NONE) {
    // The header read while opening, without a lock, may meet page 1 half
    // written by another program. Give SQLite only the clear bytes; page 1
    // is read again, and judged, under a lock.
    std::memcpy(page, kMagic, sizeof kMagic);
    std::memcpy(page + kClearHeaderBegin, clearHeader, sizeof clearHeader);
    rc = SQLITE_OK;
  }
  if (rc != SQLITE_OK) {
    std::memset(buffer, 0, static_cast<size_t>(amount));
    return rc;
  }
  if (!whole) {
    std::memcpy(buffer, page + within, static_cast<size_t>(amount));
    sodium_memzero(page, static_cast<size_t>(pageSize));
  }
  return SQLITE_OK;
}

int databaseWrite(FileState& f, const void* buffer, int amount, sqlite3_int64 offset) {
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
  if (rc != SQLITE_OK) return rc;
  unsigned char* sealed = scratchPage(f, pageSize);
  sealPage(key, f.layout, pageNumber, plain, sealed);
  return writeUnder(f, sealed, pageSize, offset);
}

// --- Journals --------------------------------------------------------------

// The page size in the journal's first header (bytes 24-27), or 0.
int journalPageSize(FileState& f) {
  if (f.journalPageSize == 0) {
    unsigned char field[4];
    if (readUnder(f, field, 4, 24) == SQLITE_OK) {
      uint32_t size = bigEndian32(field);
      if (isPageSize(size)) f.journalPageSize = static_cast<int>(size);
    }
  }
  return f.journalPageSize;
}

enum class JournalPiece { Metadata, PageImage, Unclear };

// A journal record is a page number, a page image and a checksum. Headers
// start at multiples of the sector size and records follow them in steps of
// page size + 8, so a page image, and only a page image, has the page size
// and starts 4 bytes past a multiple of 8.
JournalPiece classify(FileState& f, int amount, sqlite3_int64 offset) {
  if (offset < 4 || offset % 8 != 4 || !isPageSize(amount)) return JournalPiece::Metadata;
  int pageSize = journalPageSize(f);
  if (pageSize == 0) return JournalPiece::Unclear;
  return pageSize == amount ? JournalPiece::PageImage : JournalPiece::Metadata;
}

// The key and layout of the journal's database, for a page image of it.
int databaseOfJournal(FileState& journal, PageLayout* layout, const unsigned char** key) {
  std::lock_guard<std::mutex> lock(registry().mutex);
  for (FileState* db : registry().databases) {
    if (db->path != journal.databasePath) continue;
    if (!db->layout.known && loadLayout(*db) != LayoutOnDisk::Loaded) continue;
    if (db->layout.pageSize != journal.journalPageSize) continue;
    *layout = db->layout;
    return keyFor(db->keys, db->layout.salt, key);
  }
  return SQLITE_IOERR;
}

// The page number written just before the page image at `offset`, or 0.
uint32_t recordPageNumber(FileState& f, sqlite3_int64 offset) {
  unsigned char field[4];
  if (readUnder(f, field, 4, offset - 4) != SQLITE_OK) return 0;
  return bigEndian32(field);
}

uint32_t superJournalPointerPage(int pageSize) {
  return static_cast<uint32_t>(kPendingByte / pageSize + 1);
}

// SQLite's checksum of a journal record adds up one byte in 200 of the
// page image as it was in the clear. It is masked with a pad bound to the
// image's nonce, so that it tells nothing about those bytes. SQLite writes
// and reads a record's three parts one after the other, so the checksum is
// the 4 bytes right after the page image last written or read.
void expectChecksum(FileState& f, const unsigned char* key, const unsigned char* sealedImage,
                    int pageSize, sqlite3_int64 imageOffset) {
  static constexpr unsigned char kDomain[] = "journal checksum";
  unsigned char input[sizeof kDomain + kNonceBytes];
  std::memcpy(input, kDomain, sizeof kDomain);
  std::memcpy(input + sizeof kDomain,
              sealedImage + pageSize - kCipherReserveBytes + kFileIdBytes, kNonceBytes);
  unsigned char pad[crypto_generichash_BYTES_MIN];
  crypto_generichash(pad, sizeof pad, input, sizeof input, key, kOwnerKeyBytes);
  std::memcpy(f.checksumPad.data(), pad, f.checksumPad.size());
  f.checksumAt = imageOffset + pageSize;
}

bool isMaskedChecksum(FileState& f, int amount, sqlite3_int64 offset) {
  bool masked = amount == 4 && offset == f.checksumAt;
  f.checksumAt = -1;
  return masked;
}

void applyChecksumPad(const FileState& f, unsigned char* checksum) {
  for (size_t i = 0; i < f.checksumPad.size(); ++i) checksum[i] ^= f.checksumPad[i];
}

int journalWrite(FileState& f, const void* buffer, int amount, sqlite3_int64 offset) {
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  if (isMaskedChecksum(f, amount, offset)) {
    unsigned char checksum[4];
    std::memcpy(checksum, bytes, sizeof checksum);
    applyChecksumPad(f, checksum);
    return writeUnder(f, checksum, sizeof checksum, offset);
  }
  if (offset <= 24 && offset + amount >= 28) {  // a first header: note its page size
    uint32_t size = bigEndian32(bytes + (24 - offset));
    f.journalPageSize = isPageSize(size) ? static_cast<int>(size) : 0;
  }
  JournalPiece piece = classify(f, amount, offset);
  if (piece == JournalPiece::Unclear) return SQLITE_IOERR_WRITE;
  if (piece == JournalPiece::Metadata) return writeUnder(f, buffer, amount, offset);

  uint32_t pageNumber = recordPageNumber(f, offset);
  if (pageNumber == superJournalPointerPage(amount)) return writeUnder(f, buffer, amount, offset);
  if (pageNumber == 0) return SQLITE_IOERR_WRITE;
  PageLayout layout;
  const unsigned char* key = nullptr;
  int rc = databaseOfJournal(f, &layout, &key);
  if (rc != SQLITE_OK) return SQLITE_IOERR_WRITE;
  unsigned char* sealed = scratchPage(f, amount);
  sealPage(key, layout, pageNumber, bytes, sealed);
  rc = writeUnder(f, sealed, amount, offset);
  if (rc == SQLITE_OK) expectChecksum(f, key, sealed, amount, offset);
  return rc;
}

int journalRead(FileState& f, void* buffer, int amount, sqlite3_int64 offset) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  bool checksum = isMaskedChecksum(f, amount, offset);
  int rc = readUnder(f, buffer, amount, offset);
  if (rc != SQLITE_OK) return rc;  // a short read is a record cut off: SQLite drops it
  if (checksum) {
    applyChecksumPad(f, bytes);
    return SQLITE_OK;
  }
  if (classify(f, amount, offset) != JournalPiece::PageImage) return SQLITE_OK;
  uint32_t pageNumber = recordPageNumber(f, offset);
  if (pageNumber == 0 || pageNumber == superJournalPointerPage(amount)) {
    return SQLITE_OK;  // not a page image; SQLite ends its replay here
  }
  PageLayout layout;
  const unsigned char* key = nullptr;
  rc = databaseOfJournal(f, &layout, &key);
  if (rc != SQLITE_OK) {
    std::memset(buffer, 0, static_cast<size_t>(amount));
    return rc == SQLITE_AUTH ? rc : SQLITE_IOERR_READ;
  }
  expectChecksum(f, key, bytes, amount, offset);  // from the nonce, before it is cleared
  if (!openPage(key, layout, pageNumber, bytes)) {
    f.checksumAt = -1;
    return SQLITE_IOERR_DATA;
  }
  return SQLITE_OK;
}

// --- I/O methods -----------------------------------------------------------

int cipherClose(sqlite3_file* file) {
  FileState* f = reinterpret_cast<CipherFile*>(file)->state;
  if (f->kind == FileKind::Database) withdraw(f);
  int rc = f->under->pMethods ? f->under->pMethods->xClose(f->under) : SQLITE_OK;
  sodium_memzero(f->scratch.data(), f->scratch.size());
  delete f;
  reinterpret_cast<CipherFile*>(file)->state = nullptr;
  return rc;
}

int cipherRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  FileState& f = stateOf(file);
  switch (f.kind) {
    case FileKind::Database: return databaseRead(f, buffer, amount, offset);
    case FileKind::Journal: return journalRead(f, buffer, amount, offset);
    case FileKind::Plain: break;
  }
  return readUnder(f, buffer, amount, offset);
}

int cipherWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  FileState& f = stateOf(file);
  switch (f.kind) {
    case FileKind::Database: return databaseWrite(f, buffer, amount, offset);
    case FileKind::Journal: return journalWrite(f, buffer, amount, offset);
    case FileKind::Plain: break;
  }
  return writeUnder(f, buffer, amount, offset);
}

int cipherTruncate(sqlite3_file* file, sqlite3_int64 size) {
  FileState& f = stateOf(file);
  if (f.kind == FileKind::Journal && size < 28) f.journalPageSize = 0;
  return f.under->pMethods->xTruncate(f.under, size);
}

int cipherSync(sqlite3_file* file, int flags) {
  FileState& f = stateOf(file);
  return f.under->pMethods->xSync(f.under, flags);
}

int cipherFileSize(sqlite3_file* file, sqlite3_int64* size) {
  FileState& f = stateOf(file);
  return f.under->pMethods->xFileSize(f.under, size);
}

int cipherLock(sqlite3_file* file, int level) {
  FileState& f = stateOf(file);
  int rc = f.under->pMethods->xLock(f.under, level);
  if (rc == SQLITE_OK) f.lock = level;
  return rc;
}

int cipherUnlock(sqlite3_file* file, int level) {
  FileState& f = stateOf(file);
  int rc = f.under->pMethods->xUnlock(f.under, level);
  if (rc == SQLITE_OK) f.lock = level;
  return rc;
}

int cipherCheckReservedLock(sqlite3_file* file, int* result) {
  FileState& f = stateOf(file);
  return f.under->pMethods->xCheckReservedLock(f.under, result);
}

int cipherFileControl(sqlite3_file* file, int op, void* argument) {
  FileState& f = stateOf(file);
  if (f.kind == FileKind::Database) {
    if (op == kFcntlReadSalt) {
      if (!f.layout.known && loadLayout(f) == LayoutOnDisk::Foreign) return SQLITE_NOTADB;
      std::memcpy(argument, f.layout.salt.data(), kCipherSaltBytes);
      return SQLITE_OK;
    }
    if (op == kFcntlShareSalt) {
      if (sizeUnder(f) != 0) return SQLITE_MISUSE;
      std::memcpy(f.layout.salt.data(), argument, kCipherSaltBytes);
      return SQLITE_OK;
    }
    if (op == SQLITE_FCNTL_PRAGMA) {
      // The page size of a file with pages stays as it is: a VACUUM to
      // another size would write pages of two sizes at once.
      char** words = static_cast<char**>(argument);
      if (words[2] != nullptr && sqlite3_stricmp(words[1], "page_size") == 0 &&
          sizeUnder(f) != 0) {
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

  auto* f = new (std::nothrow) FileState();
  if (f == nullptr) return SQLITE_NOMEM;
  f->path = name;
  f->under = reinterpret_cast<sqlite3_file*>(reinterpret_cast<unsigned char*>(file) + kUnderOffset);
  if (flags & SQLITE_OPEN_MAIN_DB) {
    if (!hasOwnerSecret()) {
      delete f;
      return SQLITE_AUTH;
    }
    f->kind = FileKind::Database;
    randombytes_buf(f->layout.salt.data(), kCipherSaltBytes);
    randombytes_buf(f->layout.fileId.data(), kFileIdBytes);
  } else if ((flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL)) != 0 &&
             endsWith(f->path, kJournalSuffix)) {
    // A database's rollback journal (a super-journal's child journals are
    // opened with the super-journal flag while a crash is recovered).
    f->kind = FileKind::Journal;
    f->databasePath = f->path.substr(0, f->path.size() - std::strlen(kJournalSuffix));
  } else if (flags & SQLITE_OPEN_SUPER_JOURNAL) {
    f->kind = FileKind::Plain;  // file names only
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
  return underVfs->xDelete(underVfs, name, syncDirectory);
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
  return Error{0, std::string("The file of schema \"") + (schema ? schema : "main") + "\" " + what};
}

}  // namespace

Status initialiseCipherStorage() {
  std::lock_guard<std::mutex> lock(initialiseMutex);
  if (initialised) return Status::success();
  if (sodium_init() < 0) return Error{0, "The cipher library cannot be started."};
  if (sqlite3_config(SQLITE_CONFIG_URI, 0) != SQLITE_OK) {
    return Error{0, "SQLite was started before the enciphering layer."};
  }
  sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, -1);  // statement journals stay in memory
  if (sqlite3_initialize() != SQLITE_OK) return Error{0, "SQLite cannot be started."};
  underVfs = sqlite3_vfs_find(nullptr);
  if (underVfs == nullptr || underVfs->iVersion < 2) {
    return Error{0, "SQLite has no usable file system layer."};
  }
  cipherVfs.szOsFile = static_cast<int>(kUnderOffset) + underVfs->szOsFile;
  cipherVfs.mxPathname = underVfs->mxPathname;
  if (sqlite3_vfs_register(&cipherVfs, 1) != SQLITE_OK) {
    return Error{0, "The enciphering layer cannot be registered with SQLite."};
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
  CipherSalt bytes = salt.value();
  int rc = sqlite3_file_control(db, toSchema, kFcntlShareSalt, bytes.data());
  if (rc == SQLITE_MISUSE) return schemaError(toSchema, "already has pages; its salt stays.");
  if (rc != SQLITE_OK) return schemaError(toSchema, "is not opened through the enciphering layer.");
  return Status::success();
}

}  // namespace tk
