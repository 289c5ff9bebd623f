// The options of a subcommand: "--name VALUE" or "--name=VALUE" for the
// options that take a value, "--name" for flags, each at most once; words
// that do not start with "--" are positional. An unknown option, a missing
// value or an option given twice is a usage error, with a one-line reason
// (words quoted in it escaped). A word after an option that starts with
// "--" is never its value ("--output --owner-file x" lacks the output's
// name): a value of that form is given as "--output=--name".
//
// The values common to the subcommands are read here too: the folder of the
// ledger, the day range of --from and --to, and texts given for fields of
// the ledger.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands/command_declaration.h"
#include "platform/result.h"
#include "platform/values/day_number.h"

namespace tk {

class CommandOptions {
 public:
  // Reads `arguments` against the options `declared` and the common ones
  // (command_declaration.h).
  static Result<CommandOptions> parse(const std::vector<std::string>& arguments,
                                      const std::vector<OptionDeclaration>& declared);

  std::optional<std::string> value(std::string_view name) const;
  bool flag(std::string_view name) const;
  const std::vector<std::string>& positional() const { return positional_; }
  // The folder of the ledger: --dir, else TALLYKEEPER_DIR when set and not
  // empty, else the current folder ("."). Paths on the command line are
  // never taken from it, only the ledger's own files.
  std::string ledgerFolder() const;

 private:
  std::map<std::string, std::string, std::less<>> values_;
  std::set<std::string, std::less<>> flags_;
  std::vector<std::string> positional_;
};

// The environment variable that names the folder of the ledger when
// --dir does not.
inline constexpr const char* kLedgerFolderVariable = "TALLYKEEPER_DIR";

// Refuses (the reason, for exit code 1) a folder of the ledger that is no
// folder.
Status checkLedgerFolder(const std::string& folder);

// A date given on the command line, as a day number: MM/DD/YY (a two-digit
// year within the program's window around `currentYear`), MM/DD/YYYY or
// YYYY-MM-DD. Nothing when the text is not such a date or names a day that
// does not exist (02/30/2026), or one outside the years 1801 to 2099.
std::optional<int32_t> commandLineDate(std::string_view text, int currentYear);

// --from and --to, both or neither: nothing when neither is given; the
// reason of a usage error when only one is, when one is not a date
// (commandLineDate) or when --from is after --to.
Result<std::optional<DayRange>> dayRangeOf(const CommandOptions& options, int currentYear);

// The option `name` (--category, --description) as the ledger keeps the
// text of a field `width` characters wide: converted from UTF-8 to code
// page 437 as imported text is (record_text.h), trailing blanks aside.
// Nothing when it is not given; the reason of a usage error when it has no
// code page 437 form or is longer than the field (never cut, which would
// select another text).
Result<std::optional<std::string>> ledgerTextOf(const CommandOptions& options, std::string_view name, size_t width);

}  // namespace tk
