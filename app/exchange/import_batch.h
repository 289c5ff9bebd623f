// The rows of a CSV file on their way into the ledger. Every row is read
// and checked first (expense_row.h), then against the other rows and the
// records already in the ledger for the unique key TKK1 (date, time,
// category and description, letter case aside), and only a batch without
// a single problem is added, all at once in one commit with its keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/ledger_files.h"
#include "platform/storage/key_encoding.h"

namespace tk {

// A row that cannot be added: its line in the file and why.
struct RowProblem {
  int line = 0;
  std::string reason;
  friend bool operator==(const RowProblem&, const RowProblem&) = default;
};

class ImportBatch {
 public:
  // Reads every record of a CSV text: the header line
  // (date,time,category,description,amount) first, then one expense per
  // row. `rowsRead`, when given, is told the number of rows read every few
  // thousand rows.
  static ImportBatch fromCsv(std::string_view text, const std::function<void(size_t)>& rowsRead = {});

  // Adds a problem for every row whose TKK1 key a record of `ledger` (open)
  // already holds. Answers the code of a failed reading of the ledger,
  // FileCode::None when it was read through.
  FileCode refuseKeysInLedger(ExpenseFile& ledger);

  // Every problem, in the order of the lines.
  const std::vector<RowProblem>& problems() const { return problems_; }
  // The number of rows that passed their own checks.
  size_t size() const { return lines_.size(); }
  // Their record images, end to end, in the order of the file.
  std::span<const uint8_t> images() const { return images_; }

  // Adds every row to `ledger` (open for writing) in one transaction: all
  // or none. The error is the storage's file code (fileError), or, with
  // code 0, a refusal because there are problems. An empty batch adds
  // nothing. The keys of the rows are let go first (they are checked), so
  // that the storage has their room.
  Status addTo(ExpenseFile& ledger);

 private:
  ImportBatch();
  void add(const ExpenseRecord& record, int line);
  void refuseRepeatedKeys();
  void sortProblems();
  std::string_view keyOf(uint32_t row) const;

  KeyEncoder tkk1_;
  std::vector<uint8_t> images_;
  std::string keys_;              // the TKK1 value of every row, end to end
  std::vector<int> lines_;        // the line of every row
  std::vector<uint32_t> byKey_;   // the rows in the order of their keys, then lines
  std::vector<RowProblem> problems_;
};

}  // namespace tk
