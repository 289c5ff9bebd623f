// Single-byte character sets into UTF-8.
#include "app/exchange/text_encoding.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "platform/display/cp437.h"

namespace tk {
namespace {

// Windows-1252 bytes 0x80 to 0x9F; the five it leaves unassigned keep their
// C1 code points, which the import then refuses as control characters.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Only bytes 0x80 to 0x9F of Windows-1252 go through the table, and taking off 0x80 gives an index
// of 0 to 31: byte 0x80 reads entry 0, which is 0x20AC. Elsewhere the byte is already the code
// point, as 0xE9 is U+00E9 in both sets.
char32_t characterOf(uint8_t byte, TextEncoding encoding) {
  if (encoding == TextEncoding::Windows1252 && byte >= 0x80 && byte < 0xA0) return kWindows1252High[byte - 0x80];
  return byte;
}

}  // namespace

std::optional<TextEncoding> textEncodingNamed(std::string_view name) {
  std::string lower(name);
  // The lambda takes unsigned char because tolower does not accept a negative value other than
  // EOF.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "utf-8" || lower == "utf8") return TextEncoding::Utf8;
  if (lower == "windows-1252" || lower == "cp1252") return TextEncoding::Windows1252;
  if (lower == "iso-8859-1" || lower == "latin1" || lower == "latin-1") return TextEncoding::Latin1;
  return std::nullopt;
}

void convertToUtf8(std::string& text, TextEncoding encoding) {
  if (encoding == TextEncoding::Utf8) return;
  // ASCII reads the same in all three sets, so such text keeps its buffer.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; })) return;
  std::string converted;
  // Twice the size covers characters below U+0800; one such as 0x20AC takes three bytes, so the
  // string may still grow.
  converted.reserve(text.size() * 2);
  for (const char c : text) {
    // char may be signed, and 0xE9 would then be negative and pass for ASCII.
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80) {
      converted += c;
    } else {
      converted += cp437::utf8(characterOf(byte, encoding));
    }
  }
  text = std::move(converted);
}

}  // namespace tk
