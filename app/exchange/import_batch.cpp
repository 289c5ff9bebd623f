// Reading, checking and adding the rows of a CSV file.
#include "app/exchange/import_batch.h"

#include <algorithm>
#include <limits>

#include "app/exchange/expense_row.h"
#include "app/commands/progress_line.h"

namespace tk {
namespace {

constexpr size_t kTkk1Index = 0;  // TKK1 is the first key of TALLYS
constexpr size_t kProgressEvery = 10000;

const char* const kHeaderNeeded = "the first line must be the header date,time,category,description,amount";

}  // namespace

ImportBatch::ImportBatch(size_t problemsKept) : tkk1_(tallysDeclaration(), kTkk1Index), problemsKept_(problemsKept) {}

ImportBatch ImportBatch::readFrom(CsvReader& reader, size_t problemsKept, size_t mostRows,
                                  const std::function<void(size_t)>& rowsRead, std::optional<CsvRefusal>& refusal) {
  ImportBatch batch(problemsKept);
  CsvRecord row;
  if (!reader.next(row)) {
    refusal = reader.refusal();
    if (!refusal) batch.addProblem(1, std::string("the file is empty: ") + kHeaderNeeded);
    return batch;
  }
  if (!row.problem.empty()) {
    batch.addProblem(row.line, row.problem);
  } else if (!isExpenseHeader(row.fields)) {
    batch.addProblem(row.line, kHeaderNeeded);
  }
  size_t read = 0;
  while (reader.next(row)) {
    if (++read > mostRows) {
      refusal = CsvRefusal{row.line, FileCode::None,
                           "the file holds more than " + groupedCount(mostRows) + " rows, the most that one import takes"};
      return batch;
    }
    if (rowsRead && read % kProgressEvery == 0) rowsRead(read);
    if (!row.problem.empty()) {
      batch.addProblem(row.line, std::move(row.problem));
      continue;
    }
    Result<ExpenseRecord> record = expenseFromRow(row.fields);
    if (!record) {
      batch.addProblem(row.line, record.error().text);
      continue;
    }
    batch.add(record.value(), row.line);
  }
  refusal = reader.refusal();
  if (!refusal) batch.refuseRepeatedKeys();
  return batch;
}

Result<ImportBatch> ImportBatch::read(int descriptor, const std::function<void(size_t)>& rowsRead, size_t mostRows) {
  CsvReader reader(descriptor);
  std::optional<CsvRefusal> refusal;
  ImportBatch batch = readFrom(reader, kImportProblemsKept, mostRows, rowsRead, refusal);
  if (!refusal) return batch;
  if (refusal->code != FileCode::None) return fileError(refusal->code);
  return Error{0, "line " + std::to_string(refusal->line) + ": " + refusal->reason};
}

ImportBatch ImportBatch::fromCsv(std::string_view text, const std::function<void(size_t)>& rowsRead) {
  CsvReader reader(text);
  std::optional<CsvRefusal> refusal;
  ImportBatch batch = readFrom(reader, std::numeric_limits<size_t>::max(), kMostImportRows, rowsRead, refusal);
  if (refusal) {
    batch.addProblem(refusal->line, refusal->reason);
    batch.sortProblems();
  }
  return batch;
}

void ImportBatch::addProblem(int line, std::string reason) {
  ++problemCount_;
  problems_.push_back({line, std::move(reason)});
  // Past twice the room, only the first by line stay (ties in the order
  // they came, as a sorting of them all would leave them).
  if (problems_.size() / 2 >= problemsKept_) sortProblems();
}

void ImportBatch::add(const ExpenseRecord& record, int line) {
  const size_t at = images_.size();
  images_.resize(at + kExpenseRecordLength);
  const std::span<uint8_t> image(images_.data() + at, kExpenseRecordLength);
  encodeRecord(record, image);
  tkk1_.appendValueOf(image, keys_);
  lines_.push_back(line);
}

std::string_view ImportBatch::keyOf(uint32_t row) const {
  return std::string_view(keys_).substr(row * tkk1_.width(), tkk1_.width());
}

void ImportBatch::refuseRepeatedKeys() {
  byKey_.resize(lines_.size());
  for (uint32_t row = 0; row < byKey_.size(); ++row) byKey_[row] = row;
  // Rows come in the order of their lines, so that ties keep that order.
  std::stable_sort(byKey_.begin(), byKey_.end(), [this](uint32_t a, uint32_t b) { return keyOf(a) < keyOf(b); });
  for (size_t i = 1; i < byKey_.size(); ++i) {
    size_t first = i - 1;
    while (i < byKey_.size() && keyOf(byKey_[i]) == keyOf(byKey_[first])) {
      addProblem(lines_[byKey_[i]], "the same date, time, category and description as line " +
                                        std::to_string(lines_[byKey_[first]]) +
                                        " (letter case aside); the ledger holds one record of each");
      ++i;
    }
  }
  sortProblems();
}

FileCode ImportBatch::refuseKeysInLedger(ExpenseFile& ledger) {
  IndexedFile& file = ledger.file();
  if (file.records() == 0 || byKey_.empty()) return file.errorCode();
  FileCode code = file.setToPhysicalStart();
  std::string value;
  while (code == FileCode::None && (code = file.next()) == FileCode::None) {
    if (tkk1_.leavesOut(file.record())) continue;
    value.clear();
    tkk1_.appendValueOf(file.record(), value);
    const auto found = std::lower_bound(byKey_.begin(), byKey_.end(), value,
                                        [this](uint32_t row, const std::string& key) { return keyOf(row) < key; });
    if (found != byKey_.end() && keyOf(*found) == value) {
      addProblem(lines_[*found],
                 "a record with the same date, time, category and description (letter case aside) is already in "
                 "the ledger");
    }
  }
  sortProblems();
  return code == FileCode::RecordNotAvailable ? FileCode::None : code;
}

void ImportBatch::sortProblems() {
  std::stable_sort(problems_.begin(), problems_.end(),
                   [](const RowProblem& a, const RowProblem& b) { return a.line < b.line; });
  if (problems_.size() > problemsKept_) problems_.resize(problemsKept_);
}

Status ImportBatch::addTo(ExpenseFile& ledger) {
  if (problemCount_ > 0) return Error{0, std::to_string(problemCount_) + " rows fail"};
  if (images_.empty()) return Status::success();
  std::string().swap(keys_);
  std::vector<uint32_t>().swap(byKey_);
  const FileCode code = ledger.file().addRecords(images_);
  if (code != FileCode::None) return fileError(code);
  return Status::success();
}

}  // namespace tk
