// An in-memory list of texts (the viewer's lines, the chooser's names), held
// compactly in one buffer, with a limit on the memory it may hold: an add
// beyond the limit is refused, and the list keeps what it holds.
//
// The texts lie end to end in blocks that grow from 4 KiB to 1 MiB, and each
// text's place is 12 bytes in blocks of the same kind, so that a list of a
// million 80-character lines holds about 92 MB and never copies what it
// holds to grow. The memory held (bytesHeld) is the size of the blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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
  // The text at `index` (from 0); "" beyond the end. The view stays valid
  // until the list is sorted or cleared.
  std::string_view at(size_t index) const;
  // Sorts ascending, byte by byte.
  void sort();
  // Empties the list and gives its memory back.
  void clear();
  // The memory the list holds, in bytes: what its limit is compared with.
  size_t bytesHeld() const;

 private:
  struct Place {
    uint32_t block;
    uint32_t offset;
    uint32_t length;
  };
  struct Block {
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
    size_t used = 0;
  };
  struct PlaceBlock {
    std::unique_ptr<Place[]> places;
    size_t size = 0;
  };

  Place& placeAt(size_t index);
  const Place& placeAt(size_t index) const { return const_cast<TextList*>(this)->placeAt(index); }
  Status makeRoomForText(size_t length);
  Status makeRoomForPlace();
  Status refused() const;

  size_t byteLimit_;
  size_t bytesHeld_ = 0;
  size_t count_ = 0;
  size_t placeCapacity_ = 0;
  std::vector<Block> blocks_;
  std::vector<PlaceBlock> placeBlocks_;
};

}  // namespace tk
