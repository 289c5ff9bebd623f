// Building key values from record images.
#include "platform/storage/key_encoding.h"

namespace tk {

// Resolves the components of a key to types and offsets once, then builds from a record image a
// value of fixed width whose bytes compare in the key's order. valueOf goes through appendValueOf,
// and leavesOut reads the same components to tell whether the record belongs in the key.
KeyEncoder::KeyEncoder(const FileDeclaration& declaration, size_t keyIndex) {
  const KeyDeclaration& key = declaration.keys.at(keyIndex);
  unique_ = key.unique;
  caseBlind_ = key.caseBlind;
  nullsLeftOut_ = key.nullsLeftOut;
  for (const auto& name : key.components) {
    const RecordFieldDeclaration* field = findField(declaration, name);
    components_.push_back({field->type, field->offset, field->size});
    width_ += field->size;
  }
}

bool KeyEncoder::leavesOut(std::span<const uint8_t> image) const {
  if (!nullsLeftOut_) return false;
  for (const auto& c : components_) {
    if (c.type == FieldType::Integer32) {
      if (readInteger32(image, c.offset) != 0) return false;
    } else {
      for (size_t i = 0; i < c.size; ++i) {
        const uint8_t byte = image[c.offset + i];
        // A text is blank when it holds spaces, zero bytes or a mix of them; one other byte keeps
        // the record in the key.
        if (byte != ' ' && byte != 0) return false;
      }
    }
  }
  return true;
}

std::string KeyEncoder::valueOf(std::span<const uint8_t> image) const {
  std::string value;
  appendValueOf(image, value);
  return value;
}

void KeyEncoder::appendValueOf(std::span<const uint8_t> image, std::string& values) const {
  const size_t start = values.size();
  values.resize(start + width_);
  char* out = values.data() + start;
  for (const auto& c : components_) {
    if (c.type == FieldType::Integer32) {
      // Flipping the sign bit puts negative numbers first: -1 becomes 7FFFFFFF, 0 becomes 80000000
      // and 1 becomes 80000001.
      const uint32_t ordered = static_cast<uint32_t>(readInteger32(image, c.offset)) ^ 0x80000000u;
      for (int shift = 24; shift >= 0; shift -= 8) *out++ = static_cast<char>(ordered >> shift);
    } else {
      for (size_t i = 0; i < c.size; ++i) {
        char byte = static_cast<char>(image[c.offset + i]);
        if (caseBlind_ && byte >= 'a' && byte <= 'z') byte = static_cast<char>(byte - 'a' + 'A');
        *out++ = byte;
      }
    }
  }
}

}  // namespace tk
