// Super-journals written sealed and whole, read back deciphered, their names
// masked in the child journals, and the ones a crash leaves behind removed.
#include "platform/storage/super_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/storage/open_databases.h"
#include "platform/storage/owner_secret.h"
#include "platform/storage/page_seal.h"
#include "platform/storage/storage_system_calls.h"

namespace tk {
namespace {

// By the layout in super_journal.h this is 16 + 24 + 16 = 56 bytes, so a file of 100 bytes on the
// disk carries 44 bytes of names.
constexpr size_t kSealedHeaderBytes = kCipherSaltBytes + kNonceBytes + kTagBytes;
constexpr size_t kNameSuffixBytes = 12;  // "-mj" and nine hexadecimal digits
constexpr size_t kLargestSuperJournal = 1 << 20;
constexpr const char* kJournalSuffix = "-journal";
// Used with its terminating zero, which sizeof counts. Changing it makes super-journals already on
// a disk fail their tag check and read back as empty.
constexpr unsigned char kContentDomain[] = "tallykeeper super-journal";
constexpr unsigned char kNameDomain[] = "tallykeeper super-journal name";

struct SuperJournal {
  // Also the key under which the registry knows this file, so it must not change while the file is
  // open.
  std::string path;
  // Set when SQLite opened the file to create it; writes, truncations and publishing are refused
  // or skipped without it.
  bool writing = false;
  // Set once the sealed file is on the disk under its name. From then on the content is frozen,
  // because nothing would carry a later change to the disk.
  bool published = false;
  std::vector<unsigned char> content;  // the names, in the clear
};

struct SuperJournalFile {
  // Must stay the first member: SQLite hands back a pointer to this base, and journalOf casts it
  // to the whole struct.
  sqlite3_file base;
  SuperJournal* journal;
};
static_assert(sizeof(SuperJournalFile) <= kSuperJournalFileBytes);

SuperJournal& journalOf(sqlite3_file* file) { return *reinterpret_cast<SuperJournalFile*>(file)->journal; }

// Super-journals this process is writing, and names found taken.
struct Registry {
  // Guards both lists; superClose and openSuperJournal run on whichever thread commits, while a
  // sweep may run on another.
  std::mutex mutex;
  std::vector<std::string> writing;
  std::vector<std::string> refusedDeletions;
};

Registry& registry() {
  // Allocated once and not freed, so that files closed while the process's static objects are
  // being destroyed still find it.
  static Registry* instance = new Registry();
  return *instance;
}

bool isBeingWritten(const std::string& path) {
  std::lock_guard<std::mutex> lock(registry().mutex);
  const auto& writing = registry().writing;
  return std::find(writing.begin(), writing.end(), path) != writing.end();
}

// Removes one entry only, so a path listed twice needs two calls. The caller holds the registry's
// mutex.
void forget(std::vector<std::string>& list, const std::string& path) {
  auto found = std::find(list.begin(), list.end(), path);
  if (found != list.end()) list.erase(found);
}

// "/data/a.db" gives "/data", "/a.db" gives "/", and a bare "a.db" gives ".".
std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool endsWith(const std::string& text, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// --- The sealed content ----------------------------------------------------

std::vector<unsigned char> sealContent(const CipherSalt& salt, const unsigned char* key,
                                       const std::vector<unsigned char>& content) {
  std::vector<unsigned char> sealed(kSealedHeaderBytes + content.size());
  unsigned char* nonce = sealed.data() + kCipherSaltBytes;
  unsigned char* tag = nonce + kNonceBytes;
  std::memcpy(sealed.data(), salt.data(), kCipherSaltBytes);
  // The key is the same for every super-journal of one database, so each needs a fresh nonce; 24
  // random bytes are long enough that no counter has to be kept.
  randombytes_buf(nonce, kNonceBytes);
  // The associated data ties the ciphertext to this use of the key and to the salt in front of it:
  // a changed salt, or bytes sealed for another purpose, fail the tag check. openContent must
  // build exactly the same bytes.
  unsigned char ad[sizeof kContentDomain + kCipherSaltBytes];
  std::memcpy(ad, kContentDomain, sizeof kContentDomain);
  std::memcpy(ad + sizeof kContentDomain, salt.data(), kCipherSaltBytes);
  crypto_aead_xchacha20poly1305_ietf_encrypt_detached(sealed.data() + kSealedHeaderBytes, tag, nullptr,
                                                      content.data(), content.size(), ad, sizeof ad,
                                                      nullptr, nonce, key);
  return sealed;
}

// The names of a sealed super-journal; false when it is not one of ours or
// cannot be deciphered under the owner identifier of the run.
bool openContent(const std::vector<unsigned char>& sealed, std::vector<unsigned char>* content) {
  // Every failure leaves the content empty, which openSuperJournal relies on, since it ignores the
  // result.
  content->clear();
  if (sealed.size() < kSealedHeaderBytes) return false;
  CipherSalt salt;
  std::memcpy(salt.data(), sealed.data(), kCipherSaltBytes);
  Result<const unsigned char*> key = ownerKeyForSalt(salt.data());
  if (!key) return false;
  const unsigned char* nonce = sealed.data() + kCipherSaltBytes;
  const unsigned char* tag = nonce + kNonceBytes;
  unsigned char ad[sizeof kContentDomain + kCipherSaltBytes];
  std::memcpy(ad, kContentDomain, sizeof kContentDomain);
  std::memcpy(ad + sizeof kContentDomain, salt.data(), kCipherSaltBytes);
  // The tag is kept apart from the ciphertext, so the names are exactly as long as what follows
  // the header; a file of just 56 bytes holds none.
  content->resize(sealed.size() - kSealedHeaderBytes);
  if (crypto_aead_xchacha20poly1305_ietf_decrypt_detached(content->data(), nullptr,
                                                          sealed.data() + kSealedHeaderBytes,
                                                          content->size(), tag, ad, sizeof ad, nonce,
                                                          key.value()) != 0) {
    content->clear();
    return false;
  }
  return true;
}

// --- Files on the disk -------------------------------------------------------

int writeFailure(int error) { return isDiskFullError(error) ? SQLITE_FULL : SQLITE_IOERR_WRITE; }

// A write may take only part of the bytes: if 60 of 100 are taken, the next round writes 40 at
// offset 60. A write that takes nothing counts as a full disk, otherwise the loop could run for
// ever.
int writeAll(int fd, const std::vector<unsigned char>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = storageSystemCalls().pwrite(fd, bytes.data() + done, bytes.size() - done,
                                                      static_cast<off_t>(done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return writeFailure(errno);
    if (wrote == 0) return SQLITE_FULL;
    done += static_cast<size_t>(wrote);
  }
  return SQLITE_OK;
}

int syncFile(int fd) {
  if (storageSystemCalls().fsync(fd) == 0) return SQLITE_OK;
  return isDiskFullError(errno) ? SQLITE_FULL : SQLITE_IOERR_FSYNC;
}

int syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return SQLITE_OK;  // a folder that cannot be opened cannot be synced either
  // EINVAL comes from file systems that do not support syncing a folder, and failing each commit
  // there would gain nothing.
  const int rc = storageSystemCalls().fsync(fd) == 0 || errno == EINVAL ? SQLITE_OK : SQLITE_IOERR_DIR_FSYNC;
  ::close(fd);
  return rc;
}

// When the sync of a new super-journal fails, SQLite deletes the file by name. If the name was
// taken, that file belongs to someone else, so the name is noted here for consumeRefusedDeletion
// to stop the deletion.
void refuseDeletionOf(const std::string& path) {
  std::lock_guard<std::mutex> lock(registry().mutex);
  registry().refusedDeletions.push_back(path);
}

// Puts `bytes` on the disk as the new file `path`, which appears whole or
// not at all where the file system can link a nameless file into place.
int createWhole(const std::string& path, const std::vector<unsigned char>& bytes) {
  const std::string folder = folderOf(path);
  // Opened in the target's own folder, because a link cannot cross file systems. openPrivately
  // does not fit: O_TMPFILE does not include O_CREAT, so it would pass mode 0.
  int fd = storageSystemCalls().open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kPrivateFileMode);
  if (fd >= 0) {
    ::fchmod(fd, kPrivateFileMode);
    int rc = writeAll(fd, bytes);
    // Synced before it gets a name, so that a crash after the link cannot leave a name whose
    // content never reached the disk.
    if (rc == SQLITE_OK) rc = syncFile(fd);
    if (rc != SQLITE_OK) {
      ::close(fd);
      return rc;
    }
    const std::string handle = "/proc/self/fd/" + std::to_string(fd);
    // The /proc entry is a symbolic link to the nameless file, hence AT_SYMLINK_FOLLOW, and it
    // exists only while the descriptor is open. linkat does not replace an existing file; it
    // answers EEXIST.
    const int linked = ::linkat(AT_FDCWD, handle.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
    // Saved at once, since close may change errno.
    const int error = errno;
    ::close(fd);
    if (linked == 0) return syncFolder(folder);
    if (error == EEXIST) {
      refuseDeletionOf(path);
      return SQLITE_IOERR_WRITE;
    }
    if (isDiskFullError(error)) return SQLITE_FULL;
    // No /proc, or a file system that cannot link: created in place below.
  }
  // O_EXCL keeps the rule of the first way: a file already under this name is left untouched.
  fd = openPrivately(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC);
  if (fd < 0) {
    if (errno == EEXIST) refuseDeletionOf(path);
    return writeFailure(errno);
  }
  int rc = writeAll(fd, bytes);
  if (rc == SQLITE_OK) rc = syncFile(fd);
  ::close(fd);
  if (rc != SQLITE_OK) {
    // Here the name exists before the content does, so a failed write must take the name away
    // again.
    storageSystemCalls().unlink(path.c_str());
    return rc;
  }
  return syncFolder(folder);
}

bool readWhole(const std::string& path, std::vector<unsigned char>* bytes) {
  bytes->clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status;
  // The size is checked before memory is taken for it, so a huge file under a super-journal's name
  // is refused without being loaded.
  bool ok = ::fstat(fd, &status) == 0 && status.st_size >= 0 &&
            static_cast<size_t>(status.st_size) <= kLargestSuperJournal;
  if (ok) {
    bytes->resize(static_cast<size_t>(status.st_size));
    size_t done = 0;
    while (ok && done < bytes->size()) {
      const ssize_t got = ::pread(fd, bytes->data() + done, bytes->size() - done, static_cast<off_t>(done));
      if (got < 0 && errno == EINTR) continue;
      // A read of zero bytes before the known size means that the file shrank meanwhile; a part of
      // it is not returned as the whole.
      ok = got > 0;
      if (ok) done += static_cast<size_t>(got);
    }
  }
  ::close(fd);
  return ok;
}

// The salt of the commit's main database: the super-journal's name is that
// file's name with "-mj..." added.
int publish(SuperJournal& journal) {
  CipherSalt salt;
  // "/data/a.db-mj0123ABCDE" loses its last 12 characters and gives "/data/a.db". Opening checked
  // the form of the name, so the subtraction cannot wrap.
  const std::string mainDatabase = journal.path.substr(0, journal.path.size() - kNameSuffixBytes);
  if (!saltOfOpenDatabase(mainDatabase, &salt)) return SQLITE_IOERR_WRITE;
  Result<const unsigned char*> key = ownerKeyForSalt(salt.data());
  // SQLITE_AUTH tells the caller that no owner secret is set; with one set, the missing key is
  // reported as a lack of memory.
  if (!key) return hasOwnerSecret() ? SQLITE_NOMEM : SQLITE_AUTH;
  const int rc = createWhole(journal.path, sealContent(salt, key.value(), journal.content));
  // After a failure this stays false, so another sync tries to publish again.
  if (rc == SQLITE_OK) journal.published = true;
  return rc;
}

// --- The file as SQLite sees it --------------------------------------------

int superClose(sqlite3_file* file) {
  // Content that was never synced is dropped here and no file appears. Leaving the writing list
  // also opens the file to sweeps, which then judge it by its children alone.
  SuperJournal* journal = &journalOf(file);
  if (journal->writing) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    forget(registry().writing, journal->path);
  }
  sodium_memzero(journal->content.data(), journal->content.size());
  delete journal;
  reinterpret_cast<SuperJournalFile*>(file)->journal = nullptr;
  return SQLITE_OK;
}

int superRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  const SuperJournal& journal = journalOf(file);
  const size_t size = journal.content.size();
  // With 30 bytes of content, a read of 16 at offset 20 gets 10 bytes, then 6 zeros and
  // SQLITE_IOERR_SHORT_READ. An offset past the end, or a negative one, gets zeros only.
  const size_t from = offset < 0 ? size : std::min(size, static_cast<size_t>(offset));
  const size_t got = std::min(size - from, static_cast<size_t>(amount));
  std::memcpy(buffer, journal.content.data() + from, got);
  if (got == static_cast<size_t>(amount)) return SQLITE_OK;
  // SQLite requires the rest of the buffer to be zeroed on a short read.
  std::memset(static_cast<unsigned char*>(buffer) + got, 0, static_cast<size_t>(amount) - got);
  return SQLITE_IOERR_SHORT_READ;
}

// SQLite writes the names, syncs once and never writes again.
int superWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  SuperJournal& journal = journalOf(file);
  if (!journal.writing || journal.published || offset < 0) return SQLITE_IOERR_WRITE;
  const size_t end = static_cast<size_t>(offset) + static_cast<size_t>(amount);
  if (end > kLargestSuperJournal) return SQLITE_IOERR_WRITE;
  // A write past the end fills the gap with zeros: 5 bytes at offset 20 over 10 bytes of content
  // give 25, with zeros at 10 to 19.
  if (journal.content.size() < end) journal.content.resize(end);
  std::memcpy(journal.content.data() + offset, buffer, static_cast<size_t>(amount));
  return SQLITE_OK;
}

int superTruncate(sqlite3_file* file, sqlite3_int64 size) {
  SuperJournal& journal = journalOf(file);
  if (!journal.writing || journal.published || size < 0) return SQLITE_IOERR_TRUNCATE;
  // Only shortens; a size beyond the content is accepted and changes nothing.
  if (static_cast<size_t>(size) < journal.content.size()) journal.content.resize(static_cast<size_t>(size));
  return SQLITE_OK;
}

int superSync(sqlite3_file* file, int) {
  SuperJournal& journal = journalOf(file);
  // A file opened for reading, or one already published, has nothing to bring to the disk.
  if (!journal.writing || journal.published) return SQLITE_OK;
  return publish(journal);
}

int superFileSize(sqlite3_file* file, sqlite3_int64* size) {
  *size = static_cast<sqlite3_int64>(journalOf(file).content.size());
  return SQLITE_OK;
}

// Serves as both the lock and the unlock method; the content lives in this handle's memory, so
// there is nothing to share.
int superLock(sqlite3_file*, int) { return SQLITE_OK; }
int superCheckReservedLock(sqlite3_file*, int* result) {
  *result = 0;
  return SQLITE_OK;
}
int superFileControl(sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; }
int superSectorSize(sqlite3_file*) { return 4096; }
// Not sequential: SQLite must sync it, which is when it is written.
int superDeviceCharacteristics(sqlite3_file*) { return 0; }

// Version 1 tells SQLite to look no further than the device characteristics, so the shared-memory
// and mapping methods may stay null.
const sqlite3_io_methods kSuperJournalMethods = {
    1,
    superClose,
    superRead,
    superWrite,
    superTruncate,
    superSync,
    superFileSize,
    superLock,
    superLock,
    superCheckReservedLock,
    superFileControl,
    superSectorSize,
    superDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// --- What a child journal names ------------------------------------------------

bool readAt(int fd, void* bytes, size_t count, off_t offset) {
  return ::pread(fd, bytes, count, offset) == static_cast<ssize_t>(count);
}

// The super-journal that the child journal at `path` names, deciphered;
// "" when it names none, or is not there, or is one that SQLite never plays
// back (its header was never completed: it starts with a zero byte).
std::string superJournalNamedBy(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string name;
  struct stat status;
  unsigned char first = 0;
  unsigned char tail[16];
  // A journal naming a super-journal ends with the name, its length (4 bytes), its checksum (4)
  // and the magic (8). The minimum of 48 bytes covers the first header up to the end of the salt.
  if (::fstat(fd, &status) == 0 && status.st_size >= 48 && readAt(fd, &first, 1, 0) && first != 0 &&
      readAt(fd, tail, sizeof tail, status.st_size - 16) && std::memcmp(tail + 8, kJournalMagic, 8) == 0) {
    const uint32_t length = bigEndian32(tail);
    // In a journal of 1000 bytes with a name of 30, the last 16 bytes start at 984 and the name at
    // 954. This offset also enters the keystream, so it must be the one used when the name was
    // masked.
    const off_t at = status.st_size - 16 - static_cast<off_t>(length);
    std::vector<unsigned char> bytes(length);
    unsigned char seed[kNameSeedEnd - kNameSeedBegin];
    CipherSalt salt;
    if (length > 0 && length <= 4096 && at >= static_cast<off_t>(kJournalSaltOffset + kCipherSaltBytes) &&
        readAt(fd, bytes.data(), length, at) && readAt(fd, seed, sizeof seed, kNameSeedBegin) &&
        readAt(fd, salt.data(), salt.size(), kJournalSaltOffset)) {
      // A salt field still holding SQLite's zeros marks a name that was not masked; it is taken as
      // it stands.
      if (!sodium_is_zero(salt.data(), salt.size())) {
        Result<const unsigned char*> key = ownerKeyForSalt(salt.data());
        if (key) maskSuperJournalName(key.value(), seed, at, bytes.data(), bytes.size());
      }
      name.assign(bytes.begin(), bytes.end());
    }
  }
  ::close(fd);
  return name;
}

}  // namespace

bool isSuperJournalName(const std::string& path) {
  // A name made of the suffix alone is refused too, since no database name would be left in front
  // of it. Only capital letters count as digits, as SQLite writes them.
  if (path.size() <= kNameSuffixBytes) return false;
  const size_t at = path.size() - kNameSuffixBytes;
  if (path.compare(at, 3, "-mj") != 0) return false;
  return std::all_of(path.begin() + static_cast<std::ptrdiff_t>(at + 3), path.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

int openSuperJournal(const char* path, sqlite3_file* file, int flags, int* outFlags) {
  auto* handle = reinterpret_cast<SuperJournalFile*>(file);
  // SQLite calls the close method only when pMethods is set, so it stays null until the handle is
  // complete; the failure returns below must free the journal themselves.
  handle->base.pMethods = nullptr;
  handle->journal = nullptr;
  if (path == nullptr || !isSuperJournalName(path)) return SQLITE_CANTOPEN;
  auto* journal = new (std::nothrow) SuperJournal();
  if (journal == nullptr) return SQLITE_NOMEM;
  journal->path = path;
  journal->writing = (flags & SQLITE_OPEN_CREATE) != 0;
  if (journal->writing) {
    // Nothing reaches the disk before the first sync.
    std::lock_guard<std::mutex> lock(registry().mutex);
    // Listed before any file exists, so that a sweep in this process cannot take the file for a
    // leftover between its publishing and its first mention in a child journal.
    registry().writing.push_back(journal->path);
  } else {
    // One that cannot be read names nothing; one gone already (removed by
    // another program since SQLite saw it) names nothing either.
    std::vector<unsigned char> sealed;
    if (readWhole(journal->path, &sealed)) {
      openContent(sealed, &journal->content);
    } else if (errno != ENOENT) {
      delete journal;
      return SQLITE_CANTOPEN;
    }
  }
  if (outFlags != nullptr) *outFlags = flags;
  handle->journal = journal;
  handle->base.pMethods = &kSuperJournalMethods;
  return SQLITE_OK;
}

bool consumeRefusedDeletion(const std::string& path) {
  std::lock_guard<std::mutex> lock(registry().mutex);
  auto& list = registry().refusedDeletions;
  auto found = std::find(list.begin(), list.end(), path);
  if (found == list.end()) return false;
  list.erase(found);
  return true;
}

void maskSuperJournalName(const unsigned char* ownerKey, const unsigned char* nameSeed, int64_t offset,
                          unsigned char* name, size_t length) {
  unsigned char key[crypto_stream_xchacha20_KEYBYTES];
  // A key of its own, derived by a hash keyed with the owner key, keeps this keystream apart from
  // other uses of that key.
  crypto_generichash(key, sizeof key, kNameDomain, sizeof kNameDomain, ownerKey, kOwnerKeyBytes);
  unsigned char input[kNameSeedEnd - kNameSeedBegin + 8];
  std::memcpy(input, nameSeed, kNameSeedEnd - kNameSeedBegin);
  for (int i = 0; i < 8; ++i) {
    // Lowest byte first, whatever the machine's own order: offset 954 (0x3BA) gives BA 03 and six
    // zeros.
    input[kNameSeedEnd - kNameSeedBegin + static_cast<size_t>(i)] = static_cast<unsigned char>(offset >> (8 * i));
  }
  unsigned char nonce[crypto_stream_xchacha20_NONCEBYTES];
  crypto_generichash(nonce, sizeof nonce, input, sizeof input, nullptr, 0);
  // There is no tag, because the name must keep its length. A wrong key, seed or offset therefore
  // goes unnoticed here and yields a name that matches no file.
  crypto_stream_xchacha20_xor(name, name, length, nonce, key);
  sodium_memzero(key, sizeof key);
}

void sweepLeftoverSuperJournals(const std::string& databasePath) {
  const std::string folder = folderOf(databasePath);
  DIR* directory = ::opendir(folder.c_str());
  if (directory == nullptr) return;
  // The names are gathered first, so that no file is removed while the folder is still being read.
  std::vector<std::string> candidates;
  while (const dirent* entry = ::readdir(directory)) {
    const std::string name = entry->d_name;
    if (isSuperJournalName(name)) candidates.push_back(folder + "/" + name);
  }
  ::closedir(directory);

  for (const std::string& path : candidates) {
    if (isBeingWritten(path)) continue;
    std::vector<unsigned char> sealed, content;
    if (!readWhole(path, &sealed) || !openContent(sealed, &content)) continue;  // not ours to judge
    bool commitOver = false;  // no commit can be writing a database it names
    bool stillNamed = false;  // a child journal still names it
    for (size_t at = 0; at < content.size();) {
      const auto* start = reinterpret_cast<const char*>(content.data() + at);
      // The names are separated by zero bytes, and the length limit covers a last name without
      // one. "a.db-journal" takes 12 bytes, so the next name starts at 13.
      const std::string child(start, strnlen(start, content.size() - at));
      at += child.size() + 1;
      if (child.empty()) continue;
      if (endsWith(child, kJournalSuffix) &&
          noCommitCanBeWriting(child.substr(0, child.size() - std::strlen(kJournalSuffix)))) {
        // One such database is enough, as a running commit would hold its lock on every file it
        // names.
        commitOver = true;
      }
      if (superJournalNamedBy(child) == path) stillNamed = true;
    }
    // Both are needed: a journal that still names the file has yet to be rolled back, and without
    // the super-journal it would be taken as committed. A failed removal is left to a later sweep.
    if (commitOver && !stillNamed) storageSystemCalls().unlink(path.c_str());
  }
}

}  // namespace tk
