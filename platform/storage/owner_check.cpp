// The owner identifier checked against a data file's page 1, read past
// SQLite, with nothing written and no lock taken.
#include "platform/storage/owner_check.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/storage/owner_secret.h"
#include "platform/storage/page_seal.h"
#include "platform/storage/sharing_lock.h"

namespace tk {
namespace {

// SQLite's lock bytes on a database file (the same on every SQLite): the
// PENDING byte, the RESERVED byte after it, then the range of SHARED locks.
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kReservedByte = kPendingByte + 1;
constexpr off_t kSharedFirst = kPendingByte + 2;
constexpr off_t kSharedSize = 510;

constexpr const char* kJournalSuffix = "-journal";

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// A page's bytes, wiped when they go: an opened page 1 is plain text.
struct PageBytes {
  std::vector<unsigned char> bytes;
  ~PageBytes() { sodium_memzero(bytes.data(), bytes.size()); }
};

bool readFully(int fd, unsigned char* into, size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t n = ::pread(fd, into, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    into += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

// Page 1 as it lies on the disk, when its clear header is of this storage.
bool readFirstPage(int fd, PageBytes& page) {
  unsigned char header[kClearHeaderEnd];
  if (!readFully(fd, header, sizeof header, 0)) return false;
  const int pageSize = headerPageSize(header);
  if (pageSize == 0 || header[20] != kCipherReserveBytes) return false;
  page.bytes.assign(static_cast<size_t>(pageSize), 0);
  return readFully(fd, page.bytes.data(), page.bytes.size(), 0);
}

// True when another owner holds a lock of `type`'s conflict on the bytes
// (a test for F_WRLCK finds any lock, one for F_RDLCK finds write locks),
// or when that cannot be told.
bool lockedByOthers(int fd, short type, off_t start, off_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) return true;
  return lock.l_type != F_UNLCK;
}

// Someone is, or may be, writing the file: a holder in a mode that writes,
// or a connection past SHARED (RESERVED or PENDING taken, or EXCLUSIVE's
// write lock on the shared range).
bool writerHolds(int fd) {
  return heldForWritingByOthers(fd) || lockedByOthers(fd, F_WRLCK, kPendingByte, kReservedByte + 1 - kPendingByte) ||
         lockedByOthers(fd, F_RDLCK, kSharedFirst, kSharedSize);
}

// A journal beside the file, or one that may be there.
bool journalBeside(const std::string& dataFilePath) {
  struct stat status {};
  const std::string journal = dataFilePath + kJournalSuffix;
  return ::lstat(journal.c_str(), &status) == 0 || errno != ENOENT;
}

bool firstPageOpens(const PageBytes& page, const unsigned char* key) {
  PageLayout layout;
  layout.known = true;
  layout.pageSize = static_cast<int>(page.bytes.size());
  std::memcpy(layout.salt.data(), page.bytes.data(), kCipherSaltBytes);
  std::memcpy(layout.fileId.data(), page.bytes.data() + page.bytes.size() - kCipherReserveBytes, kFileIdBytes);
  PageBytes opened{page.bytes};
  return openPage(key, layout, 1, opened.bytes.data());
}

}  // namespace

OwnerCheck checkOwnerIdentifier(const std::string& dataFilePath) {
  // Non-blocking, so that a FIFO put in the ledger's place does not hold the start-up.
  const Descriptor file(::open(dataFilePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.get() < 0) return OwnerCheck::Undecided;
  struct stat status {};
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return OwnerCheck::Undecided;

  PageBytes first;
  if (!readFirstPage(file.get(), first)) return OwnerCheck::Undecided;
  const Result<const unsigned char*> key = ownerKeyForSalt(first.bytes.data());
  if (!key) return OwnerCheck::Undecided;
  if (firstPageOpens(first, key.value())) return OwnerCheck::Opens;

  // A commit under way, or one that a crash cut short, can leave page 1
  // torn or not yet rolled back: then the opening, with its recovery, decides.
  if (journalBeside(dataFilePath) || writerHolds(file.get())) return OwnerCheck::Undecided;
  PageBytes second;
  if (!readFirstPage(file.get(), second) || second.bytes != first.bytes) return OwnerCheck::Undecided;
  return OwnerCheck::DoesNotOpen;
}

}  // namespace tk
