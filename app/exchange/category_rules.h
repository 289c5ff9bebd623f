// Category rules for imported rows: lines of a text file
//
//     # a comment
//     *STARBUCKS*      -> Coffee
//     AMAZON MKTPL*    -> Shopping
//
// Each rule is a pattern, "->" and a category. The pattern is a glob over
// the whole description, letter case aside: "*" any run of characters, "?"
// any one. The first rule that matches a row's description gives its
// category. Blank lines and lines whose first non-blank character is "#"
// are passed over. A file is at most 1 MiB and 10,000 rules of 4 KiB; a line that
// is no rule is refused with its number.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace tk {

inline constexpr size_t kMostRulesBytes = 1024 * 1024;
inline constexpr size_t kMostRules = 10000;
inline constexpr size_t kMostRuleBytes = 4096;

class CategoryRules {
 public:
  // The rules of a text; the Error names the line that is no rule.
  static Result<CategoryRules> parse(std::string_view text);
  // The rules of the file `path` (a regular file); the Error names it.
  static Result<CategoryRules> read(const std::string& path);

  // The category of the first rule whose pattern matches the description.
  std::optional<std::string_view> categoryFor(std::string_view description) const;
  size_t size() const { return rules_.size(); }

 private:
  struct Rule {
    std::string pattern;  // a glob (platform/values/glob.h)
    std::string category;
  };
  std::vector<Rule> rules_;
};

}  // namespace tk
