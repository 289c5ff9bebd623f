// Escaping outside input for messages.
#include "platform/values/quoted_text.h"

#include <cstdint>

#include "platform/values/utf8.h"

namespace tk {
namespace {

// The length of the valid UTF-8 character at the start of `text`, or 0.
size_t characterLength(std::string_view text) {
  size_t at = 0;
  return decodeUtf8Character(text, at) ? at : 0;
}

bool isControl(std::string_view character) {
  const auto lead = static_cast<uint8_t>(character[0]);
  if (character.size() == 1) return lead < 0x20 || lead == 0x7F;
  // U+0080 to U+009F are C2 80 to C2 9F.
  return character.size() == 2 && lead == 0xC2 && static_cast<uint8_t>(character[1]) < 0xA0;
}

void appendEscaped(std::string& out, std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (const char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
  }
}

// Appends at most `characters` characters of `text`, escaped; answers
// whether the whole text went in.
bool appendQuoted(std::string& out, std::string_view text, size_t characters) {
  size_t at = 0;
  for (size_t taken = 0; at < text.size() && taken < characters; ++taken) {
    const size_t length = characterLength(text.substr(at));
    if (length == 0) {
      appendEscaped(out, text.substr(at, 1));
      ++at;
      continue;
    }
    const std::string_view character = text.substr(at, length);
    if (isControl(character)) {
      appendEscaped(out, character);
    } else {
      out += character;
    }
    at += length;
  }
  return at == text.size();
}

}  // namespace

std::string escapedText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendQuoted(out, text, text.size());
  return out;
}

std::string quotedValue(std::string_view text) {
  std::string out;
  if (!appendQuoted(out, text, kQuotedValueCharacters)) out += "...";
  return out;
}

}  // namespace tk
