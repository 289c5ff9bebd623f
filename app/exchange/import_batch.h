// The rows of a file on their way into the ledger. Every row is read and
// checked first (import_row.h, in the file's shape, import_dialect.h); a
// single row that fails refuses the whole file. Then the rows are compared
// with the ledger:
//   - a row that repeats a record already there (the same date, category
//     and description, letter case aside, the same amount, and the same
//     time to the second, or no time in the row or in the record) is
//     skipped, each record standing for one row: a file with three equal
//     rows where the ledger holds two of them adds one;
//   - every other row keeps its key (date, time, category and description,
//     letter case aside) unique: when the key is taken, by a record or an
//     earlier row, the row takes the next free hundredth of a second within
//     its second, so that it shows the same time; a row whose second has
//     no free hundredth left fails.
// Only a batch without a single problem is added, all at once in one
// commit with its keys.
//
// Read from a descriptor, a batch holds bounded memory whatever the file:
// the record image and key of each expense row (at most kMostImportRows
// rows), the first kImportProblemsKept problems and a count of the rest,
// and the block being read (csv_reader.h).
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
#include "app/exchange/import_dialect.h"
#include "app/exchange/import_row.h"
#include "app/ledger_files.h"
#include "platform/result.h"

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

// What the rows of a batch come to.
struct ImportTally {
  size_t added = 0;     // expense rows to add (after the comparison with the ledger)
  size_t repeats = 0;   // rows already in the ledger, skipped
  size_t credits = 0;   // credits, skipped
  size_t noAmount = 0;  // rows with an empty or zero amount, skipped
  FitCounts fit;        // texts cut and characters replaced by --fit
};

class ImportBatch {
 public:
  // Reads every row of a file in `dialect`'s shape from `descriptor` (open,
  // a regular file or a pipe, read to its end; the caller closes it).
  // `rowsRead`, when given, is told the number of rows read every few
  // thousand rows. A row that fails is a problem of the batch, and the
  // reading goes on.
  //
  // The Error refuses the whole file: a failed read (its file code as
  // fileError gives it), or, with code 0, a text naming the line: a record
  // longer than kCsvMostRecordBytes ("line 12: the record that starts there
  // is longer than 65536 bytes (64 KiB), the most that one record may
  // hold"), or more rows than `mostRows` ("line 2000002: the file holds
  // more than 2,000,000 rows, the most that one import takes").
  static Result<ImportBatch> read(int descriptor, const ImportDialect& dialect,
                                  const std::function<void(size_t)>& rowsRead = {}, size_t mostRows = kMostImportRows);

  // The same for a text in memory, keeping every problem; what would
  // refuse the file is the problem of its line instead.
  static ImportBatch fromCsv(std::string_view text, const ImportDialect& dialect = {},
                             const std::function<void(size_t)>& rowsRead = {});

  // Compares the rows with the records of `ledger` (open; nullptr where
  // there is no ledger yet): skips the repeats, keeps every key unique (see
  // above). Answers the code of a failed reading of the ledger,
  // FileCode::None when it was read through. Call once, before addTo.
  FileCode compareWithLedger(ExpenseFile* ledger);

  // The problems kept, in the order of the lines: the first
  // kImportProblemsKept of a batch read from a descriptor, every one of a
  // batch read from a text.
  const std::vector<RowProblem>& problems() const { return problems_; }
  // Every problem, kept or only counted: the number of rows that fail.
  size_t problemCount() const { return problemCount_; }
  const ImportTally& tally() const { return tally_; }
  // The expense rows held: all that were read, the records to add once
  // compared with the ledger.
  size_t size() const { return lines_.size(); }
  // The records to add, end to end, in the order of the file.
  std::span<const uint8_t> images() const { return images_; }

  // Adds the records to `ledger` (open for writing) in one transaction:
  // all or none. The error is the storage's file code (fileError), or, with
  // code 0, a refusal because there are problems. Nothing to add adds
  // nothing.
  Status addTo(ExpenseFile& ledger);

 private:
  explicit ImportBatch(size_t problemsKept);
  static ImportBatch readFrom(CsvReader& reader, const ImportDialect& dialect, size_t problemsKept, size_t mostRows,
                              const std::function<void(size_t)>& rowsRead, std::optional<CsvRefusal>& refusal);
  void add(const ImportRow& row, int line);
  void addProblem(int line, std::string reason);
  void sortProblems();
  std::string_view nameOf(uint32_t row) const;
  int64_t centsOf(uint32_t row) const;
  int32_t timeOf(uint32_t row) const;
  void keepOnly(const std::vector<uint8_t>& skipped);

  std::vector<uint8_t> images_;
  std::string names_;          // the name of every row (date, category, description), end to end, while compared
  std::vector<int> lines_;     // the line of every row
  std::vector<uint8_t> timed_; // whether every row gives a time
  std::vector<RowProblem> problems_;  // the first problemsKept_ by line (more between two sortings)
  size_t problemsKept_;
  size_t problemCount_ = 0;
  ImportTally tally_;
};

}  // namespace tk
