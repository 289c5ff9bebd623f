// Reading UTF-8 strictly, one character at a time: no overlong forms, no
// surrogates, nothing above U+10FFFF. Every reader of outside text that
// must tell characters from broken bytes uses this one.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tk {

// The character that starts at `at` in `text` (at < text.size()); `at`
// moves past it. Nothing, with `at` unchanged, when the bytes there are
// not a whole valid character.
std::optional<char32_t> decodeUtf8Character(std::string_view text, size_t& at);

}  // namespace tk
