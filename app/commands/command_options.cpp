// Reading the options of a subcommand, and its dates.
#include "app/commands/command_options.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdlib>

#include "app/exchange/record_text.h"
#include "platform/values/day_number.h"
#include "platform/values/fixed_text.h"
#include "platform/values/quoted_text.h"

namespace tk {
namespace {

// The declaration of the option `name`, or nullptr.
const OptionDeclaration* declared(const std::vector<OptionDeclaration>& options, std::string_view name) {
  // The subcommand's own options are searched first, so one that shares its name with a common
  // option hides the common one.
  for (const OptionDeclaration& option : options)
    if (option.name == name) return &option;
  for (const OptionDeclaration& option : commonOptions())
    if (option.name == name) return &option;
  return nullptr;
}

// The whole of `text` as a number of at most `maxDigits` digits.
std::optional<int> number(std::string_view text, size_t minDigits, size_t maxDigits) {
  if (text.size() < minDigits || text.size() > maxDigits) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit, so "12x" gives 12 with `end` at the
  // x; requiring `end` at the end of the text refuses it.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

Result<CommandOptions> CommandOptions::parse(const std::vector<std::string>& arguments,
                                             const std::vector<OptionDeclaration>& options) {
  CommandOptions parsed;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    // A lone "--" is kept as a positional word and does not end the options: a later "--name" is
    // still read as one.
    if (word.rfind("--", 0) != 0 || word == "--") {
      parsed.positional_.push_back(word);
      continue;
    }
    const size_t equals = word.find('=');
    // Without '=' `equals` is npos and the whole word is the name. The split is at the first '=',
    // so "--dir=a=b" gives the value "a=b".
    const std::string name = word.substr(0, equals);
    const OptionDeclaration* option = declared(options, name);
    if (option == nullptr) return Error{FileCode::None, "unknown option: " + escapedText(name)};
    // An option declared with an empty `value` is a flag.
    if (option->value.empty()) {
      if (equals != std::string::npos) return Error{FileCode::None, name + " takes no value"};
      if (!parsed.flags_.insert(name).second) return Error{FileCode::None, name + " is given twice"};
      continue;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = word.substr(equals + 1);
    } else if (i + 1 < arguments.size() && arguments[i + 1].rfind("--", 0) != 0) {
      // Moves `i` on to the value's word, so that the loop does not read it again as a positional
      // one.
      value = arguments[++i];
    } else {
      return Error{FileCode::None, name + " needs a value"};
    }
    // Catches "--dir=" as well as an empty argument after the name, so a stored value is never
    // empty.
    if (value.empty()) return Error{FileCode::None, name + " needs a value"};
    if (!parsed.values_.emplace(name, value).second) return Error{FileCode::None, name + " is given twice"};
  }
  return parsed;
}

std::optional<std::string> CommandOptions::value(std::string_view name) const {
  const auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

bool CommandOptions::flag(std::string_view name) const { return flags_.find(name) != flags_.end(); }

std::string CommandOptions::ledgerFolder() const {
  if (const std::optional<std::string> folder = value("--dir")) return *folder;
  const char* variable = std::getenv(kLedgerFolderVariable);
  // A variable that is set but empty counts as not set.
  return variable != nullptr && *variable != '\0' ? std::string(variable) : std::string(".");
}

Status checkLedgerFolder(const std::string& folder) {
  struct stat status {};
  // stat follows symbolic links, so a link to a folder is accepted.
  if (::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return Status::success();
  return Error{FileCode::None, escapedText(folder) + " is not a folder (the folder of the ledger, from --dir or " +
                      kLedgerFolderVariable + ")"};
}

std::optional<int32_t> commandLineDate(std::string_view text, int currentYear) {
  std::optional<int> year, month, day;
  // Length alone does not decide: "02/03/2026" also has ten characters, but its fifth is '3' and
  // not '-', so it goes to the branch for slashes.
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    year = number(text.substr(0, 4), 4, 4);
    month = number(text.substr(5, 2), 2, 2);
    day = number(text.substr(8, 2), 2, 2);
  } else {
    const size_t first = text.find('/');
    // When there is no first slash, npos is passed on; a search from npos + 1 would start over at
    // 0.
    const size_t second = first == std::string_view::npos ? first : text.find('/', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    month = number(text.substr(0, first), 1, 2);
    day = number(text.substr(first + 1, second - first - 1), 1, 2);
    const std::string_view yearText = text.substr(second + 1);
    year = number(yearText, 2, 4);
    // number() lets two to four digits through, so a year of three, as in "1/2/026", has to be
    // refused here. A third slash ends up in `yearText` and fails in number().
    if (!year || yearText.size() == 3) return std::nullopt;
    if (yearText.size() == 2) year = static_cast<int>(fullYear(*year, currentYear));
  }
  if (!year || !month || !day) return std::nullopt;
  // Up to here only the form of the text was checked; whether the day exists is left to
  // shownDayNumber.
  return shownDayNumber(CalendarDate{*year, *month, *day});
}

Result<std::optional<DayRange>> dayRangeOf(const CommandOptions& options, int currentYear) {
  const std::optional<std::string> from = options.value("--from"), to = options.value("--to");
  // Neither option given is a success that holds an empty optional, which callers must tell apart
  // from an Error.
  if (!from && !to) return std::optional<DayRange>();
  if (!from || !to) return Error{FileCode::None, "--from and --to go together"};
  const std::optional<int32_t> first = commandLineDate(*from, currentYear), last = commandLineDate(*to, currentYear);
  if (!first) return Error{FileCode::None, "--from: not a date: " + quotedValue(*from)};
  if (!last) return Error{FileCode::None, "--to: not a date: " + quotedValue(*to)};
  // Equal dates pass and give a range of one day.
  if (*first > *last) return Error{FileCode::None, "--from " + quotedValue(*from) + " is after --to " + quotedValue(*to)};
  return std::optional<DayRange>(DayRange{*first, *last});
}

Result<std::optional<std::string>> ledgerTextOf(const CommandOptions& options, std::string_view name, size_t width) {
  const std::optional<std::string> given = options.value(name);
  if (!given) return std::optional<std::string>();
  // The width is compared after the conversion, where a character is one byte: "é" takes two bytes
  // in UTF-8 but counts as one here.
  const Result<std::string> bytes = codePage437FromUtf8(*given);
  if (!bytes) return Error{FileCode::None, std::string(name) + " " + bytes.error().text};
  // Trailing blanks go before the length is checked, so "Food  " fits a width of 4.
  const std::string_view text = trimRight(bytes.value());
  if (text.size() > width) {
    return Error{FileCode::None, std::string(name) + " \"" + quotedValue(*given) + "\" is " + std::to_string(text.size()) +
                        " characters, longer than " + std::to_string(width)};
  }
  return std::optional<std::string>(std::string(text));
}

}  // namespace tk
