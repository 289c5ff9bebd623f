// The table of operating-system calls under the ledger's files, the
// service's own changes through it, and the stand-ins that SQLite's unix
// file layer calls instead of its own.
#include "platform/storage/storage_system_calls.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace tk {
namespace {

int realOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

StorageSystemCalls& table() {
  static StorageSystemCalls calls = realStorageSystemCalls();
  return calls;
}

// SQLite's own signatures for the calls it takes from its table.
int sqliteOpen(const char* path, int flags, int) { return openPrivately(path, flags); }
ssize_t sqliteWrite(int fd, const void* bytes, size_t count) { return table().write(fd, bytes, count); }
ssize_t sqlitePwrite(int fd, const void* bytes, size_t count, off_t offset) {
  return table().pwrite(fd, bytes, count, offset);
}
int sqliteFtruncate(int fd, off_t size) { return table().ftruncate(fd, size); }
int sqliteUnlink(const char* path) { return table().unlink(path); }
// SQLite gives a new journal the mode of its database; a database that
// others may read still gets a journal that they may not.
int sqliteFchmod(int fd, mode_t mode) { return ::fchmod(fd, mode & kPrivateFileMode); }

}  // namespace

StorageSystemCalls& storageSystemCalls() { return table(); }

StorageSystemCalls realStorageSystemCalls() {
  return StorageSystemCalls{realOpen, ::write, ::pwrite, ::ftruncate, ::fsync, ::unlink, ::rename};
}

int openPrivately(const char* path, int flags) {
  StorageSystemCalls& calls = table();
  if ((flags & O_CREAT) == 0) return calls.open(path, flags, 0);
  // Whether this call creates the file must be known, to set its mode
  // exactly: open what is there, else create it exclusively.
  for (int attempt = 0; attempt < 16; ++attempt) {
    if ((flags & O_EXCL) == 0) {
      const int fd = calls.open(path, flags & ~O_CREAT, 0);
      if (fd >= 0 || errno != ENOENT) return fd;
    }
    const int fd = calls.open(path, flags | O_EXCL, kPrivateFileMode);
    if (fd >= 0) {
      ::fchmod(fd, kPrivateFileMode);  // the umask may have taken bits away
      return fd;
    }
    if (errno != EEXIST || (flags & O_EXCL) != 0) return fd;
  }
  errno = EEXIST;
  return -1;
}

int renameFile(const char* from, const char* to) { return table().rename(from, to); }

int unlinkFile(const char* path) { return table().unlink(path); }

int syncDescriptor(int descriptor) { return table().fsync(descriptor); }

int syncFolder(const char* folder) {
  const int descriptor = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return -1;
  const int result = syncDescriptor(descriptor);
  const int error = errno;
  ::close(descriptor);
  errno = error;
  return result;
}

bool isDiskFullError(int error) { return error == ENOSPC || error == EDQUOT; }

bool routeSqliteThroughStorageSystemCalls(sqlite3_vfs* unixVfs) {
  if (unixVfs == nullptr || unixVfs->iVersion < 3 || unixVfs->xSetSystemCall == nullptr) return false;
  struct Replacement {
    const char* name;
    sqlite3_syscall_ptr call;
  };
  const Replacement replacements[] = {
      {"open", reinterpret_cast<sqlite3_syscall_ptr>(sqliteOpen)},
      {"write", reinterpret_cast<sqlite3_syscall_ptr>(sqliteWrite)},
      {"pwrite", reinterpret_cast<sqlite3_syscall_ptr>(sqlitePwrite)},
      {"pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(sqlitePwrite)},
      {"ftruncate", reinterpret_cast<sqlite3_syscall_ptr>(sqliteFtruncate)},
      {"fchmod", reinterpret_cast<sqlite3_syscall_ptr>(sqliteFchmod)},
      {"unlink", reinterpret_cast<sqlite3_syscall_ptr>(sqliteUnlink)},
  };
  for (const Replacement& r : replacements) {
    // A call this build of SQLite does not use is not in its table.
    if (unixVfs->xGetSystemCall(unixVfs, r.name) == nullptr) continue;
    if (unixVfs->xSetSystemCall(unixVfs, r.name, r.call) != SQLITE_OK) return false;
  }
  return true;
}

}  // namespace tk
