// The shape of a file to import, as options of `tallykeeper import` or as a
// profile: its delimiter, decimal mark, date format, which columns hold
// which field, the lines around the rows, its character set, how debits
// are written, where categories come from, and whether texts are fitted.
//
// A profile is a small text file of `option = value` lines, the options'
// names without "--" (`delimiter = ;`, `date-format = DD.MM.YYYY`,
// `no-header = yes`), with "#" comment lines. `--profile VALUE` names a
// file when VALUE holds a slash, else the profile NAME in
// $XDG_CONFIG_HOME/tallykeeper/profiles/ (~/.config/tallykeeper/profiles/
// when XDG_CONFIG_HOME is not set). Options on the command line win over
// the profile's; a relative --rules path in a profile is the profile's
// folder's.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/commands/command_declaration.h"
#include "app/commands/command_options.h"
#include "app/exchange/bank_values.h"
#include "app/exchange/category_rules.h"
#include "app/exchange/csv_reader.h"
#include "app/exchange/text_encoding.h"

namespace tk {

// The fields a column may give.
enum class ImportField { Date, Time, Category, Description, Amount, Debit, Credit };
inline constexpr size_t kImportFields = 7;

// A column named by its header or by its number from 1.
struct ColumnChoice {
  std::string name;   // "" when chosen by number
  size_t number = 0;  // 0 when chosen by name
};

struct ImportDialect {
  CsvLayout layout{0, 0};  // the delimiter found from the first line unless given
  char decimalMark = '.';
  DateFormat dateFormat = DateFormat::iso();
  // The column of each field; a field without one takes the column named
  // after it in the header (date, time, category, description, amount), or
  // without a header its place in that order.
  std::optional<ColumnChoice> columns[kImportFields];
  bool header = true;
  size_t skipFooter = 0;
  TextEncoding encoding = TextEncoding::Utf8;
  bool debitsNegative = false;  // expenses are the negative amounts
  std::optional<CategoryRules> rules;
  std::optional<std::string> category;  // for rows that get none otherwise (UTF-8)
  bool fit = false;                     // cut long texts, "?" for characters the ledger cannot hold
  // One row typed on the command line (add) rather than a file: its
  // reasons name no option of a file's shape.
  bool typedRow = false;
};

// The most lines --skip and --skip-footer may pass over.
inline constexpr size_t kMostSkippedLines = 1000;

// The options of the file's shape, for the import command's declaration.
const std::vector<OptionDeclaration>& importDialectOptions();

// The dialect of the profile (when --profile is given) with the command
// line's options over it; the reason of a usage error when a value is not
// one the option takes, or the profile cannot be read.
Result<ImportDialect> importDialectOf(const CommandOptions& options);

// The name of a field as the header and --columns name it.
std::string_view importFieldName(ImportField field);

}  // namespace tk
