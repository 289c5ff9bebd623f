// Key values built from a record image: every component at its full width,
// texts upper-cased for a case-blind key, 32-bit integers as signed numbers
// in an order-preserving byte form (big-endian with the sign bit flipped),
// so that comparing the bytes of two values gives the key's order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/storage/record_layout.h"

namespace tk {

class KeyEncoder {
 public:
  // The declaration must have passed checkDeclaration.
  KeyEncoder(const FileDeclaration& declaration, size_t keyIndex);

  size_t width() const { return width_; }
  bool unique() const { return unique_; }

  // True when the key leaves the record out: every component blank or zero.
  bool leavesOut(std::span<const uint8_t> image) const;
  // The key value of the record, whether or not the key leaves it out.
  std::string valueOf(std::span<const uint8_t> image) const;
  // The same, appended to `values` (width() bytes).
  void appendValueOf(std::span<const uint8_t> image, std::string& values) const;

 private:
  struct Component {
    FieldType type;
    size_t offset;
    size_t size;
  };
  std::vector<Component> components_;
  size_t width_ = 0;
  bool unique_ = false;
  bool caseBlind_ = true;
  bool nullsLeftOut_ = true;
};

}  // namespace tk
