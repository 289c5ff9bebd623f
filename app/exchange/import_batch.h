// The rows of a CSV file on their way into the ledger. Every row is read
// and checked first (expense_row.h), then against the other rows and the
// records already in the ledger for the unique key TKK1 (date, time,
// category and description, letter case aside), and only a batch without
// a single problem is added, all at once in one commit with its keys.
//
// Read from a descriptor, a batch holds bounded memory whatever the file:
// the record image and key of each row that passed its checks (at most
// kMostImportRows rows), the first kImportProblemsKept problems and a
// count of the rest, and the block being read (csv_reader.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/exchange/csv_reader.h"
#include "app/ledger_files.h"
#include "platform/result.h"
#include "platform/storage/key_encoding.h"

namespace tk {

// The most rows (the header not counted) that one import reads; a file
// with more is refused whole.
inline constexpr size_t kMostImportRows = 2'000'000;
// The problems a batch read from a descriptor keeps, the first by line;
// the others are only counted.
inline constexpr size_t kImportProblemsKept = 20;

// A row that cannot be added: its line in the file and why.
struct RowProblem {
  int line = 0;
  std::string reason;
  friend bool operator==(const RowProblem&, const RowProblem&) = default;
};

class ImportBatch {
 public:
  // Reads every record of a CSV file from `descriptor` (open, a regular
  // file or a pipe, read to its end; the caller closes it): the header line
  // (date,time,category,description,amount) first, then one expense per
  // row. `rowsRead`, when given, is told the number of rows read every few
  // thousand rows. A row that fails is a problem of the batch, and the
  // reading goes on.
  //
  // The Error refuses the whole file: a failed read (its file code as
  // fileError gives it), or, with code 0, a text naming the line: a record
  // longer than kCsvMostRecordBytes ("line 12: the record that starts there
  // is longer than 65536 bytes (64 KiB), the most that one record may
  // hold"), or more rows than `mostRows` ("line 2000002: the file holds
  // more than 2,000,000 rows, the most that one import takes").
  static Result<ImportBatch> read(int descriptor, const std::function<void(size_t)>& rowsRead = {},
                                  size_t mostRows = kMostImportRows);

  // The same for a CSV text in memory, keeping every problem; what would
  // refuse the file is the problem of its line instead.
  static ImportBatch fromCsv(std::string_view text, const std::function<void(size_t)>& rowsRead = {});

  // Adds a problem for every row whose TKK1 key a record of `ledger` (open)
  // already holds. Answers the code of a failed reading of the ledger,
  // FileCode::None when it was read through.
  FileCode refuseKeysInLedger(ExpenseFile& ledger);

  // The problems kept, in the order of the lines: the first
  // kImportProblemsKept of a batch read from a descriptor, every one of a
  // batch read from a text.
  const std::vector<RowProblem>& problems() const { return problems_; }
  // Every problem, kept or only counted: the number of rows that fail.
  size_t problemCount() const { return problemCount_; }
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
  explicit ImportBatch(size_t problemsKept);
  static ImportBatch readFrom(CsvReader& reader, size_t problemsKept, size_t mostRows,
                              const std::function<void(size_t)>& rowsRead, std::optional<CsvRefusal>& refusal);
  void add(const ExpenseRecord& record, int line);
  void addProblem(int line, std::string reason);
  void refuseRepeatedKeys();
  void sortProblems();
  std::string_view keyOf(uint32_t row) const;

  KeyEncoder tkk1_;
  std::vector<uint8_t> images_;
  std::string keys_;              // the TKK1 value of every row, end to end
  std::vector<int> lines_;        // the line of every row
  std::vector<uint32_t> byKey_;   // the rows in the order of their keys, then lines
  std::vector<RowProblem> problems_;  // the first problemsKept_ by line (more between two sortings)
  size_t problemsKept_;
  size_t problemCount_ = 0;
};

}  // namespace tk
