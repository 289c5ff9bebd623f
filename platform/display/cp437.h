// Code page 437, the PC character set, and Unicode: every one of the 256
// bytes has its Unicode character (the graphic forms of the control bytes
// included: 0x07 is the bullet, 0x05 the club), so that a screen of bytes
// can be shown on a UTF-8 terminal and typed characters can be taken back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tk::cp437 {

// The character a byte shows as. Byte 0 shows as U+0000 (a blank cell).
char32_t toUnicode(uint8_t byte);

// The byte of a character, or nothing when code page 437 has no form of it.
std::optional<uint8_t> fromUnicode(char32_t ch);

// Bytes as UTF-8 text, for screen dumps and messages.
std::string toUtf8(std::string_view bytes);

// One character as UTF-8.
std::string utf8(char32_t ch);

}  // namespace tk::cp437
