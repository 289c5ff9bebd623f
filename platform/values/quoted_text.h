// Outside input quoted in a message: a file name, an argument, a field of an
// imported file. What reaches a terminal through a message must never act on
// it, so every byte that could (below 0x20, 0x7F, the C1 controls U+0080 to
// U+009F) and every byte that is not part of valid UTF-8 is shown as \xNN;
// a NUL is shown too, never ends the text. Printable UTF-8 passes unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tk {

// The longest field value a message quotes, in characters.
inline constexpr size_t kQuotedValueCharacters = 60;

// `text` with control bytes and invalid UTF-8 escaped; never cut (a file
// name is quoted whole, so that the user can find the file).
std::string escapedText(std::string_view text);

// A field's value for a message: its first 60 characters (a byte that is
// not valid UTF-8 counts as one) escaped, followed by "..." when the value
// is longer, so that a huge field never becomes a huge message.
std::string quotedValue(std::string_view text);

}  // namespace tk
