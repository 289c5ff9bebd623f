// The texts of an exchanged record: UTF-8 in the files, code page 437 bytes
// in the ledger. Going in, every character must have its code page 437 form
// on a byte from 0x20 up; a character without one, one that code page 437
// has only on a control byte (the graphic characters of bytes 1 to 31 that
// the screen shows, such as the smiling face or the arrow left), a control
// character or a byte sequence that is not UTF-8 is refused, never
// replaced. Going out, each byte is written as its character, those of
// bytes 1 to 31 that older records may hold included.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace tk {

// The code page 437 bytes of a UTF-8 text, none below 0x20. The error
// text says what the text holds, to follow the field's name: `holds "€"
// (U+20AC), which code page 437 does not have`, `holds "←" (U+2190), which
// code page 437 has only as the control byte 0x1B`, `holds a control
// character (U+0009)`, `is not UTF-8 text`. With `replaced`, fitting: each
// such character (and each byte that is not UTF-8) becomes "?" instead and
// is counted there, and the text is never refused.
Result<std::string> codePage437FromUtf8(std::string_view utf8, size_t* replaced = nullptr);

// Appends code page 437 bytes as UTF-8 (cp437::toUtf8, without a string
// of its own for the plain ASCII texts that most records hold).
void appendUtf8(std::string& out, std::string_view cp437Bytes);

}  // namespace tk
