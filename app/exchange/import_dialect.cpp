// Reading the shape of an imported file from its options and profile.
#include "app/exchange/import_dialect.h"

#include <unistd.h>

#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <map>

#include "app/commands/command_input.h"
#include "platform/values/file_code.h"
#include "platform/values/fixed_text.h"
#include "platform/values/quoted_text.h"

namespace tk {
namespace {

// Turns the options of an import into one ImportDialect in two steps. First the values are
// gathered as text in a map: those of the profile file, then those of the command line written
// over them. Then apply parses each value and sets its part of the dialect, and the first value
// that fails ends the work with a reason for the user. The field names here stand in the order of
// the ImportField enum, whose values index both them and dialect.columns.
constexpr std::array<std::string_view, kImportFields> kFieldNames = {"date",   "time",  "category", "description",
                                                                     "amount", "debit", "credit"};
constexpr size_t kMostProfileBytes = 64 * 1024;

// The option values in force: the profile's, then the command line's.
using Values = std::map<std::string, std::string, std::less<>>;

// The options that take no value on the command line, where only their presence counts; in a
// profile they take yes or no.
bool isFlag(std::string_view name) { return name == "--no-header" || name == "--fit"; }

bool declaredOption(std::string_view name) {
  // --profile is left out, so a profile cannot name another profile.
  for (const OptionDeclaration& option : importDialectOptions())
    if (option.name == name && name != "--profile") return true;
  return false;
}

// The file a --profile value names.
Result<std::string> profilePath(const std::string& value) {
  if (value.find('/') != std::string::npos) return value;
  if (value == "." || value == ".." || value.empty()) return Error{FileCode::None, "--profile: no profile is named " + escapedText(value)};
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  // An XDG_CONFIG_HOME that is set but empty counts as not set, and HOME is tried.
  if (config != nullptr && *config != '\0') {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return Error{FileCode::None, "--profile: neither XDG_CONFIG_HOME nor HOME is set"};
    folder = std::string(home) + "/.config";
  }
  return folder + "/tallykeeper/profiles/" + value;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // "banks/giro" gives "banks", "/giro" gives "/", and "giro" gives ".".
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The values of the profile file `path`.
Result<Values> readProfile(const std::string& path) {
  Result<CommandInput> input = CommandInput::open(path);
  if (!input) return Error{FileCode::None, "--profile: " + input.error().text};
  std::string text;
  char block[8192];
  for (;;) {
    const ssize_t got = ::read(input.value().descriptor(), block, sizeof block);
    if (got < 0) return Error{FileCode::None, "--profile: " + input.value().name() + " cannot be read: " + quoteAsError(fileCodeOfErrno(errno))};
    if (got == 0) break;
    text.append(block, static_cast<size_t>(got));
    // Checked after each block, so an endless input such as a pipe is stopped with at most one
    // block over the limit in memory.
    if (text.size() > kMostProfileBytes) return Error{FileCode::None, "--profile: " + input.value().name() + " is longer than 64 KiB"};
  }
  Values values;
  std::string_view rest = text;
  // The count goes up for blank and comment lines too, so that a message names the line an editor
  // shows.
  for (size_t number = 1; !rest.empty(); ++number) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    const std::string_view line = trimLineOfText(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (line.empty() || line.front() == '#') continue;
    // The first = splits the line and later ones stay in the value: "columns = date=Booking
    // date,amount=3" gives --columns the value "date=Booking date,amount=3".
    const size_t equals = line.find('=');
    const std::string name = "--" + std::string(trimLineOfText(line.substr(0, std::min(equals, line.size()))));
    // A line without = is refused even when it names an option, so a flag is written "fit = yes".
    if (equals == std::string_view::npos || !declaredOption(name)) {
      return Error{FileCode::None, "--profile: " + input.value().name() + ":" + std::to_string(number) +
                          ": not an option of import: \"" + quotedValue(line) + "\""};
    }
    std::string value(trimLineOfText(line.substr(equals + 1)));
    // With the profile /p/giro, "rules = shops.txt" becomes /p/shops.txt, whatever folder the
    // command runs in.
    if (name == "--rules" && !value.empty() && value.front() != '/') value = folderOf(path) + "/" + value;
    values[name] = value;
  }
  return values;
}

Result<bool> yesOrNo(std::string_view name, const std::string& value) {
  // An empty value is a yes, so "fit =" turns the option on.
  if (value == "yes" || value == "true" || value == "1" || value.empty()) return true;
  if (value == "no" || value == "false" || value == "0") return false;
  return Error{FileCode::None, std::string(name) + " is yes or no, not " + quotedValue(value)};
}

Result<size_t> count(std::string_view name, const std::string& value) {
  size_t number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // from_chars stops at the first character that is not a digit, so "12x" is caught by end, "-1"
  // and a number too large for size_t by error, and 1001 by the limit.
  if (value.empty() || error != std::errc() || end != value.data() + value.size() || number > kMostSkippedLines) {
    return Error{FileCode::None, std::string(name) + " takes a number of lines from 0 to " + std::to_string(kMostSkippedLines) +
                        ", not " + quotedValue(value)};
  }
  return number;
}

// --columns "date=Booking date,description=Payee,amount=3".
std::optional<Error> readColumns(const std::string& value, ImportDialect& dialect) {
  // Commas split the pairs before anything else, so a column whose header holds a comma has to be
  // given by its number.
  std::string_view rest = value;
  while (!rest.empty()) {
    const size_t comma = std::min(rest.find(','), rest.size());
    const std::string_view pair = rest.substr(0, comma);
    rest.remove_prefix(std::min(comma + 1, rest.size()));
    const size_t equals = pair.find('=');
    const std::string_view field = trimLineOfText(pair.substr(0, std::min(equals, pair.size())));
    const std::string_view column = equals == std::string_view::npos ? "" : trimLineOfText(pair.substr(equals + 1));
    size_t index = kImportFields;
    for (size_t i = 0; i < kImportFields; ++i)
      if (kFieldNames[i] == field) index = i;
    if (index == kImportFields || column.empty()) {
      return Error{FileCode::None, "--columns takes FIELD=COLUMN pairs (fields: date, time, category, description, amount, "
                      "debit, credit), not \"" + quotedValue(pair) + "\""};
    }
    if (dialect.columns[index]) return Error{FileCode::None, "--columns names " + std::string(field) + " twice"};
    ColumnChoice choice;
    size_t number = 0;
    const auto [end, error] = std::from_chars(column.data(), column.data() + column.size(), number);
    // "3" is the third column, while "0" and "3rd" are header names: the whole text has to be a
    // number above 0, as 0 in ColumnChoice marks a choice by name.
    if (error == std::errc() && end == column.data() + column.size() && number > 0) {
      choice.number = number;
    } else {
      choice.name = std::string(column);
    }
    dialect.columns[index] = choice;
  }
  const auto given = [&](ImportField f) { return dialect.columns[static_cast<size_t>(f)].has_value(); };
  if (given(ImportField::Amount) && (given(ImportField::Debit) || given(ImportField::Credit))) {
    return Error{FileCode::None, "--columns names either amount or debit and credit, not both"};
  }
  // Of debit and credit either both or neither may be named; "debit=4" alone is refused.
  if (given(ImportField::Debit) != given(ImportField::Credit)) {
    return Error{FileCode::None, "--columns names debit and credit together"};
  }
  return std::nullopt;
}

// Applies one option's value to the dialect.
std::optional<Error> apply(const std::string& name, const std::string& value, ImportDialect& dialect) {
  if (name == "--delimiter") {
    const std::string_view delimiter = value == "tab" || value == "\\t" ? "\t" : std::string_view(value);
    if (delimiter.size() != 1 || kCsvDelimiters.find(delimiter[0]) == std::string_view::npos) {
      return Error{FileCode::None, "--delimiter is , ; tab or |, not " + quotedValue(value)};
    }
    dialect.layout.delimiter = delimiter[0];
  } else if (name == "--decimal-mark") {
    if (value != "." && value != ",") return Error{FileCode::None, "--decimal-mark is . or , not " + quotedValue(value)};
    dialect.decimalMark = value[0];
  } else if (name == "--date-format") {
    Result<DateFormat> format = DateFormat::of(value);
    if (!format) return Error{FileCode::None, "--date-format: " + format.error().text};
    dialect.dateFormat = format.value();
  } else if (name == "--columns") {
    return readColumns(value, dialect);
  } else if (name == "--no-header") {
    Result<bool> flag = yesOrNo(name, value);
    if (!flag) return flag.error();
    dialect.header = !flag.value();
  } else if (name == "--skip" || name == "--skip-footer") {
    Result<size_t> lines = count(name, value);
    if (!lines) return lines.error();
    (name == "--skip" ? dialect.layout.skipLines : dialect.skipFooter) = lines.value();
  } else if (name == "--encoding") {
    const std::optional<TextEncoding> encoding = textEncodingNamed(value);
    if (!encoding) return Error{FileCode::None, "--encoding is utf-8, windows-1252 or iso-8859-1, not " + quotedValue(value)};
    dialect.encoding = *encoding;
  } else if (name == "--debits") {
    if (value != "negative" && value != "positive") {
      return Error{FileCode::None, "--debits is negative or positive, not " + quotedValue(value)};
    }
    dialect.debitsNegative = value == "negative";
  } else if (name == "--rules") {
    // The rules file is read here, while the dialect is built, so one that cannot be read ends the
    // command before FILE is opened.
    Result<CategoryRules> rules = CategoryRules::read(value);
    if (!rules) return Error{FileCode::None, "--rules: " + rules.error().text};
    dialect.rules = std::move(rules).value();
  } else if (name == "--category") {
    dialect.category = value;
  } else if (name == "--fit") {
    Result<bool> flag = yesOrNo(name, value);
    if (!flag) return flag.error();
    dialect.fit = flag.value();
  }
  return std::nullopt;
}

}  // namespace

std::string_view importFieldName(ImportField field) { return kFieldNames[static_cast<size_t>(field)]; }

// This list serves the command's declaration, the check of names in a profile and the reading of
// the command line. A new option also needs a branch in apply, or its value is accepted and has no
// effect, and a place in isFlag when it takes no value.
const std::vector<OptionDeclaration>& importDialectOptions() {
  static const std::vector<OptionDeclaration> options = {
      {"--profile", "NAME", "the file's shape from a profile (a path, or a NAME)"},
      {"--delimiter", "CHAR", ", ; tab or | (default: found from the first line)"},
      {"--decimal-mark", "MARK", ". or , (default .)"},
      {"--date-format", "FORMAT", "YYYY, YY, MM, M, DD, D, MMM and separators"},
      {"--columns", "MAP", "FIELD=COLUMN,... (a header name or a number)"},
      {"--no-header", "", "the file has no header line"},
      {"--skip", "N", "lines to pass over before the header"},
      {"--skip-footer", "N", "lines to pass over at the end"},
      {"--encoding", "NAME", "utf-8 (default), windows-1252 or iso-8859-1"},
      {"--debits", "SIGN", "negative: expenses are the negative amounts"},
      {"--rules", "FILE", "PATTERN -> CATEGORY lines for rows without one"},
      {"--category", "TEXT", "the category of rows that get none otherwise"},
      {"--fit", "", "cut long texts, ? for characters the ledger lacks"},
  };
  return options;
}

Result<ImportDialect> importDialectOf(const CommandOptions& options) {
  Values values;
  if (const std::optional<std::string> profile = options.value("--profile")) {
    Result<std::string> path = profilePath(*profile);
    if (!path) return path.error();
    Result<Values> read = readProfile(path.value());
    if (!read) return read.error();
    values = std::move(read).value();
  }
  for (const OptionDeclaration& option : importDialectOptions()) {
    const std::string name(option.name);
    if (name == "--profile") continue;
    if (isFlag(name)) {
      // A flag on the command line can only say yes: when it is absent, a "fit = yes" from the
      // profile stays in force.
      if (options.flag(name)) values[name] = "yes";
    } else if (const std::optional<std::string> value = options.value(name)) {
      // The whole value is replaced: --columns on the command line drops every pair of the
      // profile's map, also for fields it does not name.
      values[name] = *value;
    }
  }
  ImportDialect dialect;
  // Values are parsed only after the merge, so a bad profile value that the command line replaces
  // raises no error. The map goes by name, not by the order given; this does not matter because
  // each option sets a part of the dialect of its own.
  for (const auto& [name, value] : values) {
    if (std::optional<Error> problem = apply(name, value, dialect)) return *problem;
  }
  return dialect;
}

}  // namespace tk
