// UTF-8 text into code page 437 bytes.
#include "app/exchange/record_text.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/display/cp437.h"
#include "platform/values/quoted_text.h"
#include "platform/values/utf8.h"

namespace tk {
namespace {

std::string codePoint(char32_t ch) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(ch));
  return text;
}

std::string byteText(uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(byte));
  return text;
}

}  // namespace

Result<std::string> codePage437FromUtf8(std::string_view utf8, size_t* replaced) {
  std::string bytes;
  bytes.reserve(utf8.size());
  size_t at = 0;
  // A character the ledger cannot hold: refused, or "?" when fitting.
  const auto refuse = [&](std::string reason) -> std::optional<Error> {
    if (replaced == nullptr) return Error{FileCode::None, std::move(reason)};
    ++*replaced;
    bytes += '?';
    return std::nullopt;
  };
  while (at < utf8.size()) {
    const auto ascii = static_cast<uint8_t>(utf8[at]);
    if (ascii >= 0x20 && ascii < 0x7F) {  // the same byte in both
      bytes += utf8[at++];
      continue;
    }
    const std::optional<char32_t> ch = decodeUtf8Character(utf8, at);
    std::optional<Error> problem;
    if (!ch) {
      ++at;
      problem = refuse("is not UTF-8 text");
    } else if (*ch < 0x20 || (*ch >= 0x7F && *ch < 0xA0)) {
      problem = refuse("holds a control character (" + codePoint(*ch) + ")");
    } else if (const std::optional<uint8_t> byte = cp437::fromUnicode(*ch); !byte) {
      problem = refuse("holds \"" + quotedValue(cp437::utf8(*ch)) + "\" (" + codePoint(*ch) +
                       "), which code page 437 does not have");
    } else if (*byte < 0x20) {
      // The graphic characters of bytes 1 to 31 would be control bytes in
      // the ledger, and act as such in its reports and on a printer.
      problem = refuse("holds \"" + quotedValue(cp437::utf8(*ch)) + "\" (" + codePoint(*ch) +
                       "), which code page 437 has only as the control byte " + byteText(*byte));
    } else {
      bytes += static_cast<char>(*byte);
    }
    if (problem) return *problem;
  }
  return bytes;
}

void appendUtf8(std::string& out, std::string_view cp437Bytes) {
  for (char byte : cp437Bytes) {
    if (byte < 0x20 || byte > 0x7E) {  // (char is signed: the bytes from 0x80 are below 0)
      out += cp437::toUtf8(cp437Bytes);
      return;
    }
  }
  out.append(cp437Bytes);
}

}  // namespace tk
