// The service's file changes, and the watch on SQLite's through the system
// call table of its unix layer (the enciphering layer writes through it).
#include "platform/storage/storage_system_calls.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iterator>

#include "platform/storage/cipher_vfs.h"

namespace tk {

namespace {

FileChangeObserver observer = nullptr;

// SQLite's own calls, as they were before the watch replaced them.
struct Original {
  const char* name;
  sqlite3_syscall_ptr call;
};
Original originals[] = {{"write", nullptr}, {"pwrite", nullptr}, {"pwrite64", nullptr},
                        {"ftruncate", nullptr}, {"unlink", nullptr}};

template <class Call>
Call original(int index) {
  return reinterpret_cast<Call>(originals[index].call);
}

// 0, or the errno the call is to fail with.
int refusal(const char* call) { return observer == nullptr ? 0 : observer(call); }

ssize_t watchedWrite(int descriptor, const void* bytes, size_t size) {
  if (const int error = refusal("write")) return errno = error, -1;
  return original<ssize_t (*)(int, const void*, size_t)>(0)(descriptor, bytes, size);
}

ssize_t watchedPwrite(int descriptor, const void* bytes, size_t size, off_t offset) {
  if (const int error = refusal("pwrite")) return errno = error, -1;
  return original<ssize_t (*)(int, const void*, size_t, off_t)>(1)(descriptor, bytes, size, offset);
}

ssize_t watchedPwrite64(int descriptor, const void* bytes, size_t size, off_t offset) {
  if (const int error = refusal("pwrite64")) return errno = error, -1;
  return original<ssize_t (*)(int, const void*, size_t, off_t)>(2)(descriptor, bytes, size, offset);
}

int watchedFtruncate(int descriptor, off_t size) {
  if (const int error = refusal("ftruncate")) return errno = error, -1;
  return original<int (*)(int, off_t)>(3)(descriptor, size);
}

int watchedUnlink(const char* path) {
  if (const int error = refusal("unlink")) return errno = error, -1;
  return original<int (*)(const char*)>(4)(path);
}

const sqlite3_syscall_ptr watched[] = {
    reinterpret_cast<sqlite3_syscall_ptr>(&watchedWrite), reinterpret_cast<sqlite3_syscall_ptr>(&watchedPwrite),
    reinterpret_cast<sqlite3_syscall_ptr>(&watchedPwrite64), reinterpret_cast<sqlite3_syscall_ptr>(&watchedFtruncate),
    reinterpret_cast<sqlite3_syscall_ptr>(&watchedUnlink)};

}  // namespace

bool observeFileChanges(FileChangeObserver newObserver) {
  if (!initialiseCipherStorage().ok()) return false;
  sqlite3_vfs* unixLayer = sqlite3_vfs_find("unix");
  if (unixLayer == nullptr || unixLayer->iVersion < 3 || unixLayer->xSetSystemCall == nullptr) return false;
  const bool watching = observer != nullptr;
  if (newObserver != nullptr && !watching) {
    for (size_t i = 0; i < std::size(originals); ++i) {
      originals[i].call = unixLayer->xGetSystemCall(unixLayer, originals[i].name);
      // A call this build of SQLite does not use stays as it is.
      if (originals[i].call != nullptr) unixLayer->xSetSystemCall(unixLayer, originals[i].name, watched[i]);
    }
  } else if (newObserver == nullptr && watching) {
    for (const auto& o : originals) {
      if (o.call != nullptr) unixLayer->xSetSystemCall(unixLayer, o.name, o.call);
    }
  }
  observer = newObserver;
  return true;
}

int renameFile(const char* from, const char* to) {
  if (const int error = refusal("rename")) return errno = error, -1;
  return ::rename(from, to);
}

int unlinkFile(const char* path) {
  if (const int error = refusal("unlink")) return errno = error, -1;
  return ::unlink(path);
}

int syncDescriptor(int descriptor) {
  if (const int error = refusal("fsync")) return errno = error, -1;
  return ::fsync(descriptor);
}

int syncFolder(const char* folder) {
  const int descriptor = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return -1;
  const int result = syncDescriptor(descriptor);
  const int error = errno;
  ::close(descriptor);
  errno = error;
  return result;
}

}  // namespace tk
