// Reading category rules and matching descriptions against them.
#include "app/exchange/category_rules.h"

#include <unistd.h>

#include "app/commands/command_input.h"
#include "platform/values/file_code.h"
#include "platform/values/fixed_text.h"
#include "platform/values/glob.h"
#include "platform/values/quoted_text.h"

namespace tk {
namespace {

// Turns the text of a rules file into an ordered list of patterns with their categories and looks
// descriptions up in it. read() gathers the file within its size limit and passes the text to
// parse(), which stops at the first bad line, so no partly read list is ever returned.
// categoryFor() goes through the list in file order, which makes an earlier rule win over a later
// one.
constexpr std::string_view kArrow = "->";

}  // namespace

Result<CategoryRules> CategoryRules::parse(std::string_view text) {
  CategoryRules rules;
  size_t number = 0;
  while (!text.empty()) {
    // The last line may lack its newline; both min calls then keep the cut within the text.
    const size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = trimLineOfText(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    // Blank and comment lines are counted too, so the number in an error is the line's place in
    // the file.
    ++number;
    if (line.empty() || line.front() == '#') continue;
    if (line.size() > kMostRuleBytes) {
      return Error{FileCode::None, "line " + std::to_string(number) + " is longer than " + std::to_string(kMostRuleBytes) + " bytes"};
    }
    // The first arrow splits the line, so a category may contain "->" but a pattern cannot.
    const size_t arrow = line.find(kArrow);
    const std::string_view pattern = arrow == std::string_view::npos ? "" : trimLineOfText(line.substr(0, arrow));
    const std::string_view category = arrow == std::string_view::npos ? "" : trimLineOfText(line.substr(arrow + kArrow.size()));
    if (pattern.empty() || category.empty()) {
      return Error{FileCode::None, "line " + std::to_string(number) + " is no rule (PATTERN -> CATEGORY): \"" + quotedValue(line) + "\""};
    }
    if (rules.rules_.size() == kMostRules) {
      return Error{FileCode::None, "more than " + std::to_string(kMostRules) + " rules, the most that one file may hold"};
    }
    rules.rules_.push_back(Rule{std::string(pattern), std::string(category)});
  }
  return rules;
}

Result<CategoryRules> CategoryRules::read(const std::string& path) {
  Result<CommandInput> input = CommandInput::open(path);
  if (!input) return input.error();
  std::string text;
  char block[1 << 16];
  for (;;) {
    const ssize_t got = ::read(input.value().descriptor(), block, sizeof block);
    if (got < 0) return Error{FileCode::None, input.value().name() + " cannot be read: " + quoteAsError(fileCodeOfErrno(errno))};
    if (got == 0) break;
    text.append(block, static_cast<size_t>(got));
    // Checked after each block, so the text in memory never exceeds the limit by more than one
    // block of 64 KiB.
    if (text.size() > kMostRulesBytes) return Error{FileCode::None, input.value().name() + " is longer than 1 MiB"};
  }
  Result<CategoryRules> rules = parse(text);
  if (!rules) return Error{FileCode::None, input.value().name() + ": " + rules.error().text};
  return rules;
}

// The view returned points into the rule's own string, so it must not be used after these rules
// are gone.
std::optional<std::string_view> CategoryRules::categoryFor(std::string_view description) const {
  for (const Rule& rule : rules_)
    if (globMatches(rule.pattern, description)) return rule.category;
  return std::nullopt;
}

}  // namespace tk
