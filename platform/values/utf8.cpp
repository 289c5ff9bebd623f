// The strict UTF-8 decoder.
#include "platform/values/utf8.h"

#include <cstdint>

namespace tk {

// Moves `at` only on success, so a caller that gets nothing can show the byte at `at` as broken
// and step over it itself.
std::optional<char32_t> decodeUtf8Character(std::string_view text, size_t& at) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  size_t length = 0;
  char32_t ch = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, ch = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, ch = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, ch = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  // A sequence cut off by the end of `text` fails here, before the loop could read beyond it.
  if (at + length > text.size()) return std::nullopt;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    ch = (ch << 6) | (byte(at + i) & 0x3F);
  }
  // The bytes C0 80 carry 0, below the least value 0x80 of a two-byte form, so they are refused.
  if (ch < least || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return std::nullopt;
  at += length;
  return ch;
}

}  // namespace tk
