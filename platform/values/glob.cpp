// Glob matching with one backtrack point per "*".
#include "platform/values/glob.h"

#include "platform/values/letter_case.h"

namespace tk {

// Steps through pattern and text together, going back to the latest "*" when a later character
// does not match.
bool globMatches(std::string_view pattern, std::string_view text) {
  const auto same = [](char a, char b) { return sameLetterCaseAside(a, b); };
  size_t p = 0, t = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && same(pattern[p], text[t])))) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      // The star takes one more character: "*ab" on "aab" fails at the second "a" and restarts
      // from there.
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace tk
