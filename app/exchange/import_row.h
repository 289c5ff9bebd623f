// One row of an imported file turned into an expense, as the file's shape
// (import_dialect.h) says to read it: which columns hold the fields, the
// date format, the decimal mark, the sign of debits, where the category
// comes from, and whether texts are fitted. The checks are the entry
// form's (a valid date and time, a category and a description that are not
// blank and fit their fields, an amount above 0 within the record), with
// these rules of bank files:
//   - the time is optional: an empty one, 00:00:00, or none in the file
//     gives midnight (time number 1), a row "without a time";
//   - a row whose amount is empty or zero, or that is a credit (a positive
//     amount where debits are negative, a credit column), is no expense
//     and is skipped, counted by its kind.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/exchange/import_dialect.h"
#include "app/ledger_files.h"
#include "platform/result.h"

namespace tk {

struct ImportRow {
  enum class Kind { Expense, Credit, NoAmount };
  Kind kind = Kind::Expense;
  ExpenseRecord record;  // an Expense's record; midnight when the row has no time
  bool timed = false;    // the row gives a time of day other than midnight
};

// What fitting changed, over all rows.
struct FitCounts {
  size_t textsCut = 0;
  size_t charactersReplaced = 0;
};

class RowReader {
 public:
  // How a file's rows are read: `header` is the header line's fields when
  // the dialect has a header (nullptr otherwise). The Error says which field
  // has no column.
  static Result<RowReader> of(const ImportDialect& dialect, const std::vector<std::string>* header, int currentYear);

  // The row's expense (or what kind of row it is), or an Error giving every
  // reason it fails, joined by "; ". The fields are UTF-8 already.
  Result<ImportRow> read(const std::vector<std::string>& fields, FitCounts& fit) const;

 private:
  RowReader(const ImportDialect& dialect, int currentYear) : dialect_(&dialect), currentYear_(currentYear) {}
  const std::string* field(const std::vector<std::string>& fields, ImportField which) const;

  const ImportDialect* dialect_;
  int currentYear_;
  std::optional<size_t> columns_[kImportFields];  // from 0
};

}  // namespace tk
