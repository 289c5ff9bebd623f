// A disk that fills up, for tests of the storage layer: while a FullDisk
// lives, the writes of SQLite's file layer and of the enciphering layer
// (the `pwrite` and `write` of storage_system_calls.h) succeed until
// `bytesLeft` more bytes are written, and from then on fail as a full disk
// does: with ENOSPC, or EDQUOT for a used-up quota. A write that would
// cross the limit fails whole. The real calls come back when it goes.
//
//   {
//     testing::FullDisk full;            // no byte more fits
//     EXPECT_EQ(file.add(), ...);
//   }
//   testing::FullDisk quota(20000, EDQUOT);  // 20,000 bytes more, then EDQUOT
#pragma once

#include <cerrno>
#include <cstdint>

#include "platform/storage/storage_system_calls.h"

namespace tk::testing {

class FullDisk {
 public:
  explicit FullDisk(int64_t bytesLeft = 0, int error = ENOSPC) : saved_(storageSystemCalls()) {
    state().bytesLeft = bytesLeft;
    state().error = error;
    state().refused = 0;
    storageSystemCalls().pwrite = refusingPwrite;
    storageSystemCalls().write = refusingWrite;
  }
  ~FullDisk() { storageSystemCalls() = saved_; }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  // The writes refused so far.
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
  static bool fits(size_t count) {
    if (static_cast<int64_t>(count) > state().bytesLeft) {
      state().bytesLeft = 0;
      ++state().refused;
      errno = state().error;
      return false;
    }
    state().bytesLeft -= static_cast<int64_t>(count);
    return true;
  }
  static ssize_t refusingPwrite(int fd, const void* bytes, size_t count, off_t offset) {
    return fits(count) ? realStorageSystemCalls().pwrite(fd, bytes, count, offset) : -1;
  }
  static ssize_t refusingWrite(int fd, const void* bytes, size_t count) {
    return fits(count) ? realStorageSystemCalls().write(fd, bytes, count) : -1;
  }

  StorageSystemCalls saved_;
};

}  // namespace tk::testing
