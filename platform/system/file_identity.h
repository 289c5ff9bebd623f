// What makes two names one file: its device and inode. A report must never
// be written over the ledger, whatever name the user types for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tk {

struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of an existing file (links followed), or nothing.
std::optional<FileIdentity> fileIdentity(const std::string& path);

}  // namespace tk
