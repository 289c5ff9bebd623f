// The journal half of the enciphering VFS: a rollback journal's page images
// sealed under the key of its database (found through the registry of open
// database files, cipher_files.h), the checksum SQLite keeps after each one
// masked, and the name of the super-journal at its end enciphered
// (super_journal.h). Headers and everything else pass as they are.
#include <sodium.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/storage/cipher_files.h"
#include "platform/storage/owner_secret.h"
#include "platform/storage/page_seal.h"
#include "platform/storage/super_journal.h"

namespace tk::cipher_files {
namespace {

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

// A journal played back: its database looks for super-journals left behind.
void noteRollback(FileState& journal) {
  std::lock_guard<std::mutex> lock(registry().mutex);
  if (FileState* db = openDatabaseNamed(journal.databasePath)) db->sweepWanted = true;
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

// The owner key of the salt that the journal's first header carries, with
// the header's seed of the super-journal name; false when it carries none.
bool nameKeyOfJournal(FileState& f, const unsigned char** key, unsigned char* seed) {
  CipherSalt salt;
  if (readUnder(f, salt.data(), static_cast<int>(salt.size()), kJournalSaltOffset) != SQLITE_OK ||
      sodium_is_zero(salt.data(), salt.size()) ||
      readUnder(f, seed, kNameSeedEnd - kNameSeedBegin, kNameSeedBegin) != SQLITE_OK) {
    return false;
  }
  Result<const unsigned char*> found = ownerKeyForSalt(salt.data());
  if (!found) return false;
  *key = found.value();
  return true;
}

// A first header gets its database's salt where SQLite leaves zeros.
int writeJournalHeader(FileState& f, const unsigned char* bytes, int amount) {
  std::vector<unsigned char> header(bytes, bytes + amount);
  {
    std::lock_guard<std::mutex> lock(registry().mutex);
    if (FileState* db = openDatabaseNamed(f.databasePath)) {
      std::memcpy(header.data() + kJournalSaltOffset, db->layout.salt.data(), kCipherSaltBytes);
    }
  }
  return writeUnder(f, header.data(), amount, 0);
}

int writeSuperJournalName(FileState& f, const unsigned char* bytes, int amount, sqlite3_int64 offset) {
  const unsigned char* key = nullptr;
  unsigned char seed[kNameSeedEnd - kNameSeedBegin];
  if (!nameKeyOfJournal(f, &key, seed)) return writeUnder(f, bytes, amount, offset);
  std::vector<unsigned char> name(bytes, bytes + amount);
  maskSuperJournalName(key, seed, offset, name.data(), name.size());
  return writeUnder(f, name.data(), amount, offset);
}

// SQLite reads the super-journal's name from the journal's end: the name,
// its length, a checksum and the journal magic.
bool isSuperJournalNameRead(FileState& f, int amount, sqlite3_int64 offset) {
  const sqlite3_int64 size = sizeUnder(f);
  if (amount <= 0 || amount > kLongestName || offset < 4 || offset + amount + 16 != size ||
      journalPageSize(f) == 0) {
    return false;
  }
  unsigned char before[4], tail[16];
  return readUnder(f, before, 4, offset - 4) == SQLITE_OK &&
         bigEndian32(before) == superJournalPointerPage(f.journalPageSize) &&
         readUnder(f, tail, 16, size - 16) == SQLITE_OK && bigEndian32(tail) == static_cast<uint32_t>(amount) &&
         std::memcmp(tail + 8, kJournalMagic, 8) == 0;
}

}  // namespace

int journalWrite(FileState& f, const void* buffer, int amount, sqlite3_int64 offset) {
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  if (isMaskedChecksum(f, amount, offset)) {
    unsigned char checksum[4];
    std::memcpy(checksum, bytes, sizeof checksum);
    applyChecksumPad(f, checksum);
    return writeUnder(f, checksum, sizeof checksum, offset);
  }
  if (offset == f.superJournalNameAt) {
    f.superJournalNameAt = -1;
    // (With large pages a name's checksum can look like the page number
    // before a name; the journal magic follows it.)
    const bool magic = amount == sizeof kJournalMagic && std::memcmp(bytes, kJournalMagic, amount) == 0;
    if (!magic) return writeSuperJournalName(f, bytes, amount, offset);
  }
  if (offset <= 24 && offset + amount >= 28) {  // a first header: note its page size
    uint32_t size = bigEndian32(bytes + (24 - offset));
    f.journalPageSize = isPageSize(size) ? static_cast<int>(size) : 0;
  }
  // A first header (its magic comes later, once the records are synced):
  // nothing else is written at the start of a journal in one piece this long.
  if (offset == 0 && amount >= static_cast<int>(kJournalSaltOffset + kCipherSaltBytes)) {
    return writeJournalHeader(f, bytes, amount);
  }
  JournalPiece piece = classify(f, amount, offset);
  if (piece == JournalPiece::Unclear) return SQLITE_IOERR_WRITE;
  if (piece == JournalPiece::Metadata) {
    // The page number that comes before a super-journal's name.
    if (amount == 4 && f.journalPageSize != 0 && bigEndian32(bytes) == superJournalPointerPage(f.journalPageSize)) {
      f.superJournalNameAt = offset + 4;
    }
    return writeUnder(f, buffer, amount, offset);
  }

  uint32_t pageNumber = recordPageNumber(f, offset);
  if (pageNumber == superJournalPointerPage(amount)) return writeSuperJournalName(f, bytes, amount, offset);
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
  if (isSuperJournalNameRead(f, amount, offset)) {
    const unsigned char* key = nullptr;
    unsigned char seed[kNameSeedEnd - kNameSeedBegin];
    if (nameKeyOfJournal(f, &key, seed)) maskSuperJournalName(key, seed, offset, bytes, static_cast<size_t>(amount));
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
  noteRollback(f);
  expectChecksum(f, key, bytes, amount, offset);  // from the nonce, before it is cleared
  if (!openPage(key, layout, pageNumber, bytes)) {
    f.checksumAt = -1;
    return SQLITE_IOERR_DATA;
  }
  return SQLITE_OK;
}

}  // namespace tk::cipher_files
