// Texts compared with the letter case of their ASCII letters aside, as
// the program compares names that people type (file and device names,
// column heads, month names) with the ones it knows.
#pragma once

#include <cctype>
#include <string_view>

namespace tk {

inline bool sameLetterCaseAside(char a, char b) {
  return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

inline bool sameLetterCaseAside(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!sameLetterCaseAside(a[i], b[i])) return false;
  }
  return true;
}

inline bool startsWithLetterCaseAside(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && sameLetterCaseAside(text.substr(0, start.size()), start);
}

}  // namespace tk
