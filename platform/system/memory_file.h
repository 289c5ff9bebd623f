// An anonymous file held in memory, never on disk: a report sent to the
// screen is written into one and shown by the viewer, which reads it like
// any text file (text_files.h). Its memory is given back when the last
// owner lets it go.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/result.h"

namespace tk {

class MemoryFile {
 public:
  static Result<std::shared_ptr<MemoryFile>> create();
  ~MemoryFile();
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  // Appends bytes; an Error with file code 39 when memory runs out.
  Status write(std::string_view bytes);
  int64_t size() const;
  // The descriptor that readers read from with pread (the file stays open
  // while the MemoryFile lives).
  int descriptor() const { return descriptor_; }

 private:
  explicit MemoryFile(int descriptor) : descriptor_(descriptor) {}
  int descriptor_;
  int64_t size_ = 0;
};

}  // namespace tk
