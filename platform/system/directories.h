// Directory services: the process's current directory, the entries of a
// directory, moving to another one by name, and DOS file masks. Nothing here
// changes the process's current directory.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace tk {

struct DirectoryEntry {
  std::string name;  // the whole name, never cut
  bool isDirectory = false;
};

class Directories {
 public:
  virtual ~Directories() = default;
  // The process's current directory, absolute, ending with "/".
  virtual Result<std::string> current() = 0;
  // The directories and regular files of `directory` (a symbolic link counts
  // as what it points to; FIFOs, sockets and devices are left out, and so
  // are names starting with "."), and the parent as the directory ".."
  // except at "/". In no particular order. An Error with a file code when
  // the directory cannot be read.
  virtual Result<std::vector<DirectoryEntry>> list(const std::string& directory) = 0;
  // The directory `name` inside `directory` (".." for the parent), as an
  // absolute path without "." or ".." parts, ending with "/". An Error with
  // a file code when it is not a directory that can be entered.
  virtual Result<std::string> enter(const std::string& directory, const std::string& name) = 0;
};

std::unique_ptr<Directories> makeSystemDirectories();

// DOS mask rules: mask and name are split at their last dot, "*" and "?"
// match within each part, a name without a dot has an empty extension (so
// "*.*" matches every name), letter case is ignored.
bool maskMatches(std::string_view mask, std::string_view name);

// The order of names in a listing: ascending with letter case ignored as
// masks ignore it, and names that differ only in case by their bytes
// ("alpha" before "Gamma", "README" before "readme").
bool nameBefore(std::string_view a, std::string_view b);

}  // namespace tk
