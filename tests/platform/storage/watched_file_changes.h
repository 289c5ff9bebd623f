// Every change the storage layer makes to files, watched by a test: while an
// observer is installed, each call of storage_system_calls.h that changes a
// file asks it first, by the call's name ("write", "pwrite", "ftruncate",
// "fsync", "unlink", "rename"). The observer answers 0 to let the call go
// on, or an errno value (ENOSPC, EIO ...) to make it fail with that error
// without touching the disk; it may also end the process, to stop it there.
//
//   ASSERT_TRUE(testing::observeFileChanges(&killAtTheTenthWrite));
//   ...
//   testing::observeFileChanges(nullptr);   // the calls as they were
#pragma once

#include <sys/types.h>

#include <cerrno>

#include "platform/storage/cipher_vfs.h"
#include "platform/storage/storage_system_calls.h"

namespace tk::testing {

using FileChangeObserver = int (*)(const char* call);

namespace watched_changes {

struct Watch {
  FileChangeObserver observer = nullptr;
  StorageSystemCalls saved{};  // the calls in the table before the watch
};

inline Watch& watch() {
  static Watch w;
  return w;
}

// 0, or the errno the call is to fail with.
inline int refusal(const char* call) { return watch().observer == nullptr ? 0 : watch().observer(call); }

inline ssize_t write(int fd, const void* bytes, size_t count) {
  if (const int error = refusal("write")) return errno = error, -1;
  return watch().saved.write(fd, bytes, count);
}
inline ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
  if (const int error = refusal("pwrite")) return errno = error, -1;
  return watch().saved.pwrite(fd, bytes, count, offset);
}
inline int ftruncate(int fd, off_t size) {
  if (const int error = refusal("ftruncate")) return errno = error, -1;
  return watch().saved.ftruncate(fd, size);
}
inline int fsync(int fd) {
  if (const int error = refusal("fsync")) return errno = error, -1;
  return watch().saved.fsync(fd);
}
inline int unlink(const char* path) {
  if (const int error = refusal("unlink")) return errno = error, -1;
  return watch().saved.unlink(path);
}
inline int rename(const char* from, const char* to) {
  if (const int error = refusal("rename")) return errno = error, -1;
  return watch().saved.rename(from, to);
}

}  // namespace watched_changes

// Installs the observer (nullptr removes it and puts the calls back). Starts
// SQLite with the enciphering layer first, so that SQLite's own writes go
// through the table; false when that fails.
inline bool observeFileChanges(FileChangeObserver observer) {
  if (!initialiseCipherStorage().ok()) return false;
  watched_changes::Watch& w = watched_changes::watch();
  StorageSystemCalls& calls = storageSystemCalls();
  if (observer != nullptr && w.observer == nullptr) {
    w.saved = calls;
    calls.write = watched_changes::write;
    calls.pwrite = watched_changes::pwrite;
    calls.ftruncate = watched_changes::ftruncate;
    calls.fsync = watched_changes::fsync;
    calls.unlink = watched_changes::unlink;
    calls.rename = watched_changes::rename;
  } else if (observer == nullptr && w.observer != nullptr) {
    calls = w.saved;
  }
  w.observer = observer;
  return true;
}

}  // namespace tk::testing
