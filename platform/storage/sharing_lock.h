// DOS sharing modes across processes, on Linux open-file-description locks
// taken on the data file at offsets that SQLite's own locks never use.
//
// The access byte is the DOS one, the byte of an AccessMode
// (indexed_file.h): the high nibble is the sharing mode (1 deny all, 2 deny
// write, 3 deny read, 4 deny none), the low nibble the access wanted (0
// read, 2 read and write). Every holder keeps shared locks on bytes saying
// what it does (reads, writes) and what it denies (reading, writing); a
// newcomer, under a short exclusive gate, checks that nobody denies what it
// wants and that nobody does what it wants to deny.
//
// The lock holds a descriptor of its own on the data file. Closing any
// descriptor of a file drops the process's POSIX locks on it, SQLite's
// included: release() must come only after SQLite has closed the file.
#pragma once

#include <cstdint>
#include <string>

#include "platform/storage/indexed_file.h"
#include "platform/values/file_code.h"

namespace tk {

// True for a mode whose byte the service accepts (a value of AccessMode;
// another byte can be cast into one).
bool validAccess(AccessMode access);
inline bool accessWrites(AccessMode access) { return (static_cast<uint8_t>(access) & 0x0F) == 2; }

// True when another holder of the data file open on `descriptor` (any
// descriptor of it, read-only will do) holds it in a mode that writes, or
// when that cannot be told. Takes no lock.
bool heldForWritingByOthers(int descriptor);

class SharingLock {
 public:
  SharingLock() = default;
  ~SharingLock();
  SharingLock(const SharingLock&) = delete;
  SharingLock& operator=(const SharingLock&) = delete;

  // Opens the data file (creating it when `create`) and takes the mode.
  // Returns FileCode::None, or 2 missing, 3 no such folder, 5 not
  // permitted, 4 no descriptor left, 39 no space, 64 the mode conflicts.
  FileCode acquire(const std::string& path, AccessMode access, bool create);
  // Drops the locks and closes the descriptor.
  void release();

  bool held() const { return descriptor_ >= 0; }
  int descriptor() const { return descriptor_; }

 private:
  FileCode acquireOnce(const std::string& path, AccessMode access, bool create);

  int descriptor_ = -1;
};

}  // namespace tk
