// Sharing modes on open-file-description locks.
#include "platform/storage/sharing_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/values/file_code.h"

namespace tk {

namespace {

// SQLite locks bytes 0x40000000..0x400001FF; these lie well beyond.
constexpr off_t kGateByte = 0x50000000;
constexpr off_t kReadsByte = kGateByte + 1;
constexpr off_t kWritesByte = kGateByte + 2;
constexpr off_t kDeniesReadByte = kGateByte + 3;
constexpr off_t kDeniesWriteByte = kGateByte + 4;

bool setLock(int fd, short type, off_t offset) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// True when another description holds a lock on the byte.
bool heldByOthers(int fd, off_t offset) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = 1;
  if (fcntl(fd, F_OFD_GETLK, &lock) != 0) return true;
  return lock.l_type != F_UNLCK;
}

// The gate is held only for the few calls of one acquisition; wait for it
// a little rather than fail on a mere coincidence.
bool takeGate(int fd) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (setLock(fd, F_WRLCK, kGateByte)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// True when the path names the file open on the descriptor.
bool namesDescriptor(const std::string& path, int descriptor) {
  struct stat named {}, open {};
  return ::stat(path.c_str(), &named) == 0 && ::fstat(descriptor, &open) == 0 && named.st_dev == open.st_dev &&
         named.st_ino == open.st_ino;
}

bool folderExists(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat status {};
  return ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

bool validAccess(AccessMode access) {
  const int sharing = static_cast<uint8_t>(access) >> 4;
  const int wanted = static_cast<uint8_t>(access) & 0x0F;
  return sharing >= 1 && sharing <= 4 && (wanted == 0 || wanted == 2);
}

bool heldForWritingByOthers(int descriptor) { return heldByOthers(descriptor, kWritesByte); }

SharingLock::~SharingLock() { release(); }

FileCode SharingLock::acquire(const std::string& path, AccessMode access, bool create) {
  release();
  if (!validAccess(access)) return FileCode::AccessDenied;
  // A file replaced by a rename between its opening and its locking (a new
  // ledger moved into place) leaves the locks on a file that is no longer
  // there: take them again on the one that is.
  FileCode code = FileCode::SharingViolation;
  for (int attempt = 0; attempt < 8 && code == FileCode::SharingViolation; ++attempt) {
    code = acquireOnce(path, access, create);
    if (code == FileCode::None && !namesDescriptor(path, descriptor_)) {
      release();
      code = FileCode::SharingViolation;
    } else if (code == FileCode::SharingViolation) {
      break;
    }
  }
  return code;
}

FileCode SharingLock::acquireOnce(const std::string& path, AccessMode access, bool create) {
  // Read and write whatever the mode: the gate is a write lock.
  const int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0);
  const int fd = ::open(path.c_str(), flags, 0600);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT && (create || !folderExists(path))) return FileCode::PathNotFound;
    return fileCodeOfErrno(error);
  }
  if (!takeGate(fd)) {
    ::close(fd);
    return FileCode::SharingViolation;
  }
  const int sharing = static_cast<uint8_t>(access) >> 4;
  const bool writes = accessWrites(access);
  const bool deniesRead = sharing == 1 || sharing == 3;
  const bool deniesWrite = sharing == 1 || sharing == 2;
  const bool conflict = heldByOthers(fd, kDeniesReadByte) || (writes && heldByOthers(fd, kDeniesWriteByte)) ||
                        (deniesRead && heldByOthers(fd, kReadsByte)) ||
                        (deniesWrite && heldByOthers(fd, kWritesByte));
  bool taken = !conflict && setLock(fd, F_RDLCK, kReadsByte) && (!writes || setLock(fd, F_RDLCK, kWritesByte)) &&
               (!deniesRead || setLock(fd, F_RDLCK, kDeniesReadByte)) &&
               (!deniesWrite || setLock(fd, F_RDLCK, kDeniesWriteByte));
  setLock(fd, F_UNLCK, kGateByte);
  if (!taken) {
    // When the holder is another file object of this process, this close
    // drops its SQLite locks too; it holds none between two operations,
    // since every operation ends its transaction before it returns.
    ::close(fd);
    return FileCode::SharingViolation;
  }
  descriptor_ = fd;
  return FileCode::None;
}

void SharingLock::release() {
  if (descriptor_ < 0) return;
  struct flock lock {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kGateByte;
  lock.l_len = 5;
  fcntl(descriptor_, F_OFD_SETLK, &lock);
  ::close(descriptor_);
  descriptor_ = -1;
}

}  // namespace tk
