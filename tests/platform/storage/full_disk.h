// A disk that fills up, for tests of the storage layer. While a FullDisk
// lives, the writes of SQLite's file layer and of the enciphering layer
// (the `pwrite` and `write` of storage_system_calls.h) may still grow files
// by `bytesLeft` bytes in all; a write that would grow a file further fails
// whole, as on a full disk: with ENOSPC, or EDQUOT for a used-up quota.
// Writes within a file's present size need no new space and go through, as
// they do on a real full disk (so a rollback can still put pages back). The
// real calls come back when it goes.
//
//   {
//     testing::FullDisk full;                  // no file may grow
//     EXPECT_EQ(file.add(), ...);
//   }
//   testing::FullDisk quota(20000, EDQUOT);    // 20,000 bytes more, then EDQUOT
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/storage/storage_system_calls.h"

namespace tk::testing {

class FullDisk {
 public:
  explicit FullDisk(int64_t bytesLeft = 0, int error = ENOSPC) : saved_(storageSystemCalls()) {
    state() = State{bytesLeft, error, 0};
    storageSystemCalls().pwrite = refusingPwrite;
    storageSystemCalls().write = refusingWrite;
  }
  ~FullDisk() { storageSystemCalls() = saved_; }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  // The growth still allowed, and the writes refused so far.
  int64_t bytesLeft() const { return state().bytesLeft; }
  int refusedWrites() const { return state().refused; }

 private:
  struct State {
    int64_t bytesLeft = 0;
    int error = ENOSPC;
    int refused = 0;
  };
  static State& state() {
    static State s;
    return s;
  }
  // Whether `count` bytes at `offset` fit; takes the growth from what is left.
  static bool fits(int fd, size_t count, off_t offset) {
    struct stat status;
    const int64_t size = ::fstat(fd, &status) == 0 ? status.st_size : 0;
    const int64_t growth = static_cast<int64_t>(offset) + static_cast<int64_t>(count) - size;
    if (growth <= 0) return true;
    if (growth > state().bytesLeft) {
      state().bytesLeft = 0;
      ++state().refused;
      errno = state().error;
      return false;
    }
    state().bytesLeft -= growth;
    return true;
  }
  static ssize_t refusingPwrite(int fd, const void* bytes, size_t count, off_t offset) {
    return fits(fd, count, offset) ? realStorageSystemCalls().pwrite(fd, bytes, count, offset) : -1;
  }
  static ssize_t refusingWrite(int fd, const void* bytes, size_t count) {
    return fits(fd, count, ::lseek(fd, 0, SEEK_CUR)) ? realStorageSystemCalls().write(fd, bytes, count) : -1;
  }

  StorageSystemCalls saved_;
};

}  // namespace tk::testing
