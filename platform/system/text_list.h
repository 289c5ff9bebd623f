// An in-memory list of texts (the viewer's lines, the chooser's names), held
// compactly in one buffer, with a limit on the memory it may hold: an add
// beyond the limit is refused, and the list keeps what it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace tk {

class TextList {
 public:
  static constexpr size_t kNoLimit = SIZE_MAX;
  explicit TextList(size_t byteLimit = kNoLimit) : byteLimit_(byteLimit) {}

  // Adds a text at the end; refused with an Error whose text is the
  // system's out-of-memory text when the list would hold more than its limit.
  Status add(std::string_view text);
  size_t count() const;
  // The text at `index` (from 0); "" beyond the end.
  std::string_view at(size_t index) const;
  // Sorts ascending, byte by byte.
  void sort();
  // Empties the list and gives its memory back.
  void clear();
  // The memory the list holds, in bytes: what its limit is compared with.
  size_t bytesHeld() const;

 private:
  size_t byteLimit_;
  std::string bytes_;
  std::vector<uint64_t> offsets_;  // start of each text; its end is the next start
};

}  // namespace tk
