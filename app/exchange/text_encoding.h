// The character sets an imported file may be written in: UTF-8 (the
// default), Windows-1252 and ISO-8859-1, each turned into UTF-8 field by
// field before anything else reads the text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tk {

enum class TextEncoding { Utf8, Windows1252, Latin1 };

// "utf-8", "windows-1252" or "iso-8859-1" (letter case aside; also "utf8",
// "cp1252", "latin1"), or nothing.
std::optional<TextEncoding> textEncodingNamed(std::string_view name);

// `text` in UTF-8: as it is for Utf8 (checked later, character by
// character), each byte as its character for the others.
void convertToUtf8(std::string& text, TextEncoding encoding);

}  // namespace tk
