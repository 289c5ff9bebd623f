// The options of a subcommand: "--name VALUE" or "--name=VALUE" for the
// options that take a value, "--name" for flags, each at most once; words
// that do not start with "--" are positional. An unknown option, a missing
// value or an option given twice is a usage error, with a one-line reason.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace tk {

class CommandOptions {
 public:
  static Result<CommandOptions> parse(const std::vector<std::string>& arguments,
                                      std::initializer_list<std::string_view> withValue,
                                      std::initializer_list<std::string_view> flags = {});

  std::optional<std::string> value(std::string_view name) const;
  bool flag(std::string_view name) const;
  const std::vector<std::string>& positional() const { return positional_; }

 private:
  std::map<std::string, std::string, std::less<>> values_;
  std::set<std::string, std::less<>> flags_;
  std::vector<std::string> positional_;
};

// A date given on the command line, as a day number: MM/DD/YY (a two-digit
// year within the program's window around `currentYear`), MM/DD/YYYY or
// YYYY-MM-DD. Nothing when the text is not such a date or names a day that
// does not exist (02/30/2026), or one outside the years 1801 to 2099.
std::optional<int32_t> commandLineDate(std::string_view text, int currentYear);

}  // namespace tk
