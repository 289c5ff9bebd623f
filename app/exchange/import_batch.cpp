// Reading, checking and adding the rows of a CSV file.
#include "app/exchange/import_batch.h"

#include <algorithm>
#include <cstring>

#include "app/exchange/csv_reader.h"
#include "app/exchange/expense_row.h"

namespace tk {
namespace {

constexpr size_t kTkk1Index = 0;  // TKK1 is the first key of TALLYS
constexpr size_t kProgressEvery = 10000;

const char* const kHeaderNeeded = "the first line must be the header date,time,category,description,amount";

}  // namespace

ImportBatch::ImportBatch() : tkk1_(tallysDeclaration(), kTkk1Index) {}

ImportBatch ImportBatch::fromCsv(std::string_view text, const std::function<void(size_t)>& rowsRead) {
  ImportBatch batch;
  CsvReader reader(text);
  CsvRecord row;
  if (!reader.next(row)) {
    batch.problems_.push_back({1, std::string("the file is empty: ") + kHeaderNeeded});
    return batch;
  }
  if (!row.problem.empty()) {
    batch.problems_.push_back({row.line, row.problem});
  } else if (!isExpenseHeader(row.fields)) {
    batch.problems_.push_back({row.line, kHeaderNeeded});
  }
  size_t read = 0;
  while (reader.next(row)) {
    if (rowsRead && ++read % kProgressEvery == 0) rowsRead(read);
    if (!row.problem.empty()) {
      batch.problems_.push_back({row.line, std::move(row.problem)});
      continue;
    }
    Result<ExpenseRecord> record = expenseFromRow(row.fields);
    if (!record) {
      batch.problems_.push_back({row.line, record.error().text});
      continue;
    }
    batch.add(record.value(), row.line);
  }
  batch.refuseRepeatedKeys();
  return batch;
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
      problems_.push_back({lines_[byKey_[i]], "the same date, time, category and description as line " +
                                                  std::to_string(lines_[byKey_[first]]) +
                                                  " (letter case aside); the ledger holds one record of each"});
      ++i;
    }
  }
  sortProblems();
}

FileCode ImportBatch::refuseKeysInLedger(ExpenseFile& ledger) {
  IndexedFile& file = ledger.file();
  if (file.records() == 0 || byKey_.empty()) return static_cast<FileCode>(file.errorCode());
  int code = file.setToPhysicalStart();
  std::string value;
  while (code == kNoError && (code = file.next()) == kNoError) {
    if (tkk1_.leavesOut(file.record())) continue;
    value.clear();
    tkk1_.appendValueOf(file.record(), value);
    const auto found = std::lower_bound(byKey_.begin(), byKey_.end(), value,
                                        [this](uint32_t row, const std::string& key) { return keyOf(row) < key; });
    if (found != byKey_.end() && keyOf(*found) == value) {
      problems_.push_back({lines_[*found],
                           "a record with the same date, time, category and description (letter case aside) is "
                           "already in the ledger"});
    }
  }
  sortProblems();
  return code == kRecordNotAvailable ? FileCode::None : static_cast<FileCode>(code);
}

void ImportBatch::sortProblems() {
  std::stable_sort(problems_.begin(), problems_.end(),
                   [](const RowProblem& a, const RowProblem& b) { return a.line < b.line; });
}

Status ImportBatch::addTo(ExpenseFile& ledger) {
  if (!problems_.empty()) return Error{0, std::to_string(problems_.size()) + " rows fail"};
  if (images_.empty()) return Status::success();
  std::string().swap(keys_);
  std::vector<uint32_t>().swap(byKey_);
  const auto code = static_cast<FileCode>(ledger.file().addRecords(images_));
  if (code != FileCode::None) return fileError(code);
  return Status::success();
}

}  // namespace tk
