// Reading, checking, comparing and adding the rows of an imported file.
#include "app/exchange/import_batch.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <numeric>

#include "app/commands/progress_line.h"
#include "platform/storage/record_layout.h"
#include "platform/values/clock.h"

namespace tk {
namespace {

constexpr size_t kProgressEvery = 10000;
// Where the record image keeps its fields.
constexpr size_t kDateOffset = imageOffset(kExpenseImage, &ExpenseRecord::Datefld);
constexpr size_t kTimeOffset = imageOffset(kExpenseImage, &ExpenseRecord::Timefld);
constexpr size_t kCategoryOffset = imageOffset(kExpenseImage, &ExpenseRecord::Catagory);
constexpr size_t kDescriptionOffset = imageOffset(kExpenseImage, &ExpenseRecord::Description);
constexpr size_t kDateSize = InImage<decltype(ExpenseRecord::Datefld)>::size;
constexpr size_t kCategorySize = InImage<decltype(ExpenseRecord::Catagory)>::size;
constexpr size_t kDescriptionSize = InImage<decltype(ExpenseRecord::Description)>::size;
constexpr size_t kNameWidth = kDateSize + kCategorySize + kDescriptionSize;
constexpr int32_t kHundredthsPerSecond = 100;

// The second of a time number, or -1 for the midnight second, which stands
// for no time.
int32_t secondOf(int32_t time) { return time <= kHundredthsPerSecond ? -1 : (time - 1) / kHundredthsPerSecond; }

// The last time number of the second of `time`.
int32_t lastOfSecond(int32_t time) { return ((time - 1) / kHundredthsPerSecond + 1) * kHundredthsPerSecond; }

// What makes two rows or records the same but for time and amount: the
// date, category and description, letter case aside.
void appendNameOf(std::span<const uint8_t> image, std::string& out) {
  const size_t start = out.size();
  out.resize(start + kNameWidth);
  char* name = out.data() + start;
  const auto copy = [&](size_t offset, size_t size, bool upper) {
    for (size_t at = offset; at < offset + size; ++at) {
      const char c = static_cast<char>(image[at]);
      *name++ = upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
  };
  copy(kDateOffset, kDateSize, false);
  copy(kCategoryOffset, kCategorySize, true);
  copy(kDescriptionOffset, kDescriptionSize, true);
}

}  // namespace

ImportBatch::ImportBatch(size_t problemsKept) : problemsKept_(problemsKept) {}

ImportBatch ImportBatch::readFrom(CsvReader& reader, const ImportDialect& dialect, size_t problemsKept, size_t mostRows,
                                  const std::function<void(size_t)>& rowsRead, std::optional<CsvRefusal>& refusal) {
  ImportBatch batch(problemsKept);
  const int currentYear = SystemClock().currentYear();
  CsvRecord record;
  const auto inUtf8 = [&](CsvRecord& read) {
    for (std::string& field : read.fields) convertToUtf8(field, dialect.encoding);
  };

  std::optional<CsvRecord> header;
  if (dialect.header) {
    if (!reader.next(record)) {
      refusal = reader.refusal();
      if (!refusal) batch.addProblem(1, "the file is empty: it has no header line");
      return batch;
    }
    if (!record.problem.empty()) {
      batch.addProblem(record.line, record.problem);
      return batch;
    }
    inUtf8(record);
    header = record;
  }
  Result<RowReader> rows = RowReader::of(dialect, header ? &header->fields : nullptr, currentYear);
  if (!rows) {
    batch.addProblem(header ? header->line : 1, rows.error().text);
    return batch;
  }

  // The last rows wait until the file shows they are no footer.
  std::deque<CsvRecord> waiting;
  size_t read = 0;
  const auto take = [&](CsvRecord& row) {
    if (!row.problem.empty()) {
      batch.addProblem(row.line, std::move(row.problem));
      return;
    }
    inUtf8(row);
    Result<ImportRow> expense = rows.value().read(row.fields, batch.tally_.fit);
    if (!expense) {
      batch.addProblem(row.line, expense.error().text);
      return;
    }
    switch (expense.value().kind) {
      case ImportRow::Kind::Expense: batch.add(expense.value(), row.line); break;
      case ImportRow::Kind::Credit: ++batch.tally_.credits; break;
      case ImportRow::Kind::NoAmount: ++batch.tally_.noAmount; break;
    }
  };
  while (reader.next(record)) {
    if (++read > mostRows + dialect.skipFooter) {
      refusal = CsvRefusal{record.line, FileCode::None,
                           "the file holds more than " + groupedCount(mostRows) + " rows, the most that one import takes"};
      return batch;
    }
    if (rowsRead && read % kProgressEvery == 0) rowsRead(read);
    if (dialect.skipFooter == 0) {
      take(record);
      continue;
    }
    waiting.push_back(record);
    if (waiting.size() > dialect.skipFooter) {
      take(waiting.front());
      waiting.pop_front();
    }
  }
  refusal = reader.refusal();
  if (!refusal && !header && read == 0) batch.addProblem(1, "the file is empty");
  batch.sortProblems();
  return batch;
}

Result<ImportBatch> ImportBatch::read(int descriptor, const ImportDialect& dialect,
                                      const std::function<void(size_t)>& rowsRead, size_t mostRows) {
  CsvReader reader(descriptor, dialect.layout);
  std::optional<CsvRefusal> refusal;
  ImportBatch batch = readFrom(reader, dialect, kImportProblemsKept, mostRows, rowsRead, refusal);
  if (!refusal) return batch;
  if (refusal->code != FileCode::None) return fileError(refusal->code);
  return Error{FileCode::None, "line " + std::to_string(refusal->line) + ": " + refusal->reason};
}

ImportBatch ImportBatch::fromCsv(std::string_view text, const ImportDialect& dialect,
                                 const std::function<void(size_t)>& rowsRead) {
  CsvReader reader(text, kCsvBlockBytes, dialect.layout);
  std::optional<CsvRefusal> refusal;
  ImportBatch batch =
      readFrom(reader, dialect, std::numeric_limits<size_t>::max(), kMostImportRows, rowsRead, refusal);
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

void ImportBatch::add(const ImportRow& row, int line) {
  const size_t at = images_.size();
  images_.resize(at + kExpenseRecordLength);
  const std::span<uint8_t> image(images_.data() + at, kExpenseRecordLength);
  encodeRecord(row.record, image);
  appendNameOf(image, names_);
  lines_.push_back(line);
  timed_.push_back(row.timed ? 1 : 0);
}

std::string_view ImportBatch::nameOf(uint32_t row) const {
  return std::string_view(names_).substr(row * kNameWidth, kNameWidth);
}

int64_t ImportBatch::centsOf(uint32_t row) const {
  ExpenseRecord record;
  decodeRecord(std::span<const uint8_t>(images_.data() + row * kExpenseRecordLength, kExpenseRecordLength), record);
  return record.Amount.cents();
}

int32_t ImportBatch::timeOf(uint32_t row) const {
  return readInteger32(std::span<const uint8_t>(images_.data() + row * kExpenseRecordLength, kExpenseRecordLength),
                       kTimeOffset);
}

FileCode ImportBatch::compareWithLedger(ExpenseFile* ledger) {
  const auto rows = static_cast<uint32_t>(lines_.size());
  if (rows == 0) return FileCode::None;
  // The rows by name (date, category, description) and amount, then line.
  std::vector<int64_t> cents(rows);
  for (uint32_t row = 0; row < rows; ++row) cents[row] = centsOf(row);
  std::vector<uint32_t> order(rows);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    const int byName = nameOf(a).compare(nameOf(b));
    return byName != 0 ? byName < 0 : cents[a] < cents[b];
  });

  // The records of the ledger alike to rows: of the same name and amount
  // (by the first row of the name and amount in `order`), with their times.
  std::vector<std::pair<uint32_t, int32_t>> alike;
  if (ledger != nullptr && ledger->file().records() > 0) {
    IndexedFile& file = ledger->file();
    int32_t firstDay = std::numeric_limits<int32_t>::max(), lastDay = 0;
    for (uint32_t row = 0; row < rows; ++row) {
      const int32_t day = readInteger32(std::span<const uint8_t>(images_.data() + row * kExpenseRecordLength,
                                                                 kExpenseRecordLength),
                                        kDateOffset);
      firstDay = std::min(firstDay, day), lastDay = std::max(lastDay, day);
    }
    std::string name;
    FileCode code = file.setToPhysicalStart();
    while (code == FileCode::None && (code = file.next()) == FileCode::None) {
      const std::span<const uint8_t> image = file.record();
      const int32_t day = readInteger32(image, kDateOffset);
      if (day < firstDay || day > lastDay) continue;
      name.clear();
      appendNameOf(image, name);
      const auto [from, to] = std::equal_range(order.begin(), order.end(), name, [&](const auto& a, const auto& b) {
        if constexpr (std::is_same_v<std::decay_t<decltype(a)>, std::string>) {
          return std::string_view(a) < nameOf(b);
        } else {
          return nameOf(a) < std::string_view(b);
        }
      });
      if (from == to) continue;
      const int32_t time = readInteger32(image, kTimeOffset);
      ExpenseRecord record;
      decodeRecord(image, record);
      const int64_t amount = record.Amount.cents();
      const auto same = std::lower_bound(from, to, amount, [&](uint32_t row, int64_t c) { return cents[row] < c; });
      if (same != to && cents[*same] == amount) alike.emplace_back(static_cast<uint32_t>(same - order.begin()), time);
    }
    if (code != FileCode::RecordNotAvailable) return code;
  }

  // Repeats: each record of the same name and amount stands for one row,
  // first at the same second, then for rows without a time, then for rows
  // at any second where the record has no time.
  std::vector<uint8_t> skipped(rows, 0);
  std::sort(alike.begin(), alike.end());
  for (size_t first = 0; first < alike.size();) {
    size_t last = first;
    while (last < alike.size() && alike[last].first == alike[first].first) ++last;
    std::vector<uint32_t> group;
    for (uint32_t at = alike[first].first;
         at < rows && nameOf(order[at]) == nameOf(order[alike[first].first]) && cents[order[at]] == cents[order[alike[first].first]];
         ++at) {
      group.push_back(order[at]);
    }
    std::vector<int32_t> recordSeconds;
    size_t recordsWithoutTime = 0;
    for (size_t i = first; i < last; ++i) {
      const int32_t second = secondOf(alike[i].second);
      if (second < 0) {
        ++recordsWithoutTime;
      } else {
        recordSeconds.push_back(second);
      }
    }
    std::sort(recordSeconds.begin(), recordSeconds.end());
    std::vector<uint8_t> secondUsed(recordSeconds.size(), 0);
    for (uint32_t row : group) {  // the same second
      if (!timed_[row]) continue;
      const int32_t second = secondOf(timeOf(row));
      auto hit = std::lower_bound(recordSeconds.begin(), recordSeconds.end(), second);
      while (hit != recordSeconds.end() && *hit == second && secondUsed[hit - recordSeconds.begin()]) ++hit;
      if (hit != recordSeconds.end() && *hit == second) {
        secondUsed[hit - recordSeconds.begin()] = 1;
        skipped[row] = 1;
      }
    }
    // A row without a time takes a timed record first, so that the records
    // without a time stay for the timed rows, which can take no other.
    size_t timedLeft = static_cast<size_t>(std::count(secondUsed.begin(), secondUsed.end(), 0));
    for (uint32_t row : group) {  // rows without a time, any record left
      if (timed_[row]) continue;
      if (timedLeft > 0) {
        --timedLeft;
      } else if (recordsWithoutTime > 0) {
        --recordsWithoutTime;
      } else {
        break;
      }
      skipped[row] = 1;
    }
    for (uint32_t row : group) {  // timed rows, records without a time
      if (skipped[row] || recordsWithoutTime == 0) continue;
      skipped[row] = 1;
      --recordsWithoutTime;
    }
    first = last;
  }

  tally_.repeats = static_cast<size_t>(std::count(skipped.begin(), skipped.end(), 1));
  keepOnly(skipped);
  std::string().swap(names_);  // compared: the names are done with

  // Unique keys, as the ledger judges them: a row whose key a record or an
  // earlier row holds moves on by hundredths within its second, so that it
  // shows the same time; one whose second has none left fails.
  // Where to try first: the keys hold the date, time, category and
  // description alone, so a row of the same date, category and description
  // (byte for byte) as the last row that moved, starting inside that row's
  // walk, would find every hundredth up to the walk's end taken; it takes
  // the walk up from there (equal rows move once each, not once for every
  // row before them), and the ledger judges what it is given as before.
  struct Walk {
    size_t row = SIZE_MAX;
    std::span<const uint8_t> image;
    int32_t from = 0, to = 0;  // every time from `from` to `to` is taken
  } walk;
  static_assert(kDescriptionOffset == kCategoryOffset + kCategorySize, "the category and description stand together");
  const auto sameName = [](std::span<const uint8_t> a, std::span<const uint8_t> b) {
    const auto same = [&](size_t offset, size_t size) {
      return std::equal(a.begin() + offset, a.begin() + offset + size, b.begin() + offset);
    };
    return same(kDateOffset, kDateSize) && same(kCategoryOffset, kCategorySize + kDescriptionSize);
  };
  IndexedFile noLedger(tallysDeclaration());
  IndexedFile& file = ledger != nullptr ? ledger->file() : noLedger;
  const FileCode settled = file.settleClashes(images_, [&](size_t row, std::span<uint8_t> image) {
    int32_t time = readInteger32(image, kTimeOffset);
    if (row != walk.row) {
      const int32_t from = time;
      if (walk.row != SIZE_MAX && time >= walk.from && time < walk.to && sameName(image, walk.image)) time = walk.to;
      walk = Walk{row, image, from, time};
    }
    walk.to = time;
    if (time >= lastOfSecond(time)) {
      addProblem(lines_[row], "every hundredth of its second is taken by a record or another row of the same date, "
                              "category and description");
      return false;
    }
    writeInteger32(image, kTimeOffset, time + 1);
    return true;
  });
  sortProblems();
  tally_.added = lines_.size();
  return settled;
}

void ImportBatch::keepOnly(const std::vector<uint8_t>& skipped) {
  size_t kept = 0;
  const size_t width = kNameWidth;
  for (size_t row = 0; row < skipped.size(); ++row) {
    if (skipped[row]) continue;
    if (kept != row) {
      std::copy_n(images_.begin() + row * kExpenseRecordLength, kExpenseRecordLength,
                  images_.begin() + kept * kExpenseRecordLength);
      std::copy_n(names_.begin() + row * width, width, names_.begin() + kept * width);
      lines_[kept] = lines_[row];
      timed_[kept] = timed_[row];
    }
    ++kept;
  }
  images_.resize(kept * kExpenseRecordLength);
  names_.resize(kept * width);
  lines_.resize(kept);
  timed_.resize(kept);
}

void ImportBatch::sortProblems() {
  std::stable_sort(problems_.begin(), problems_.end(),
                   [](const RowProblem& a, const RowProblem& b) { return a.line < b.line; });
  if (problems_.size() > problemsKept_) problems_.resize(problemsKept_);
}

Status ImportBatch::addTo(ExpenseFile& ledger) {
  if (problemCount_ > 0) return Error{FileCode::None, std::to_string(problemCount_) + " rows fail"};
  if (images_.empty()) return Status::success();
  std::string().swap(names_);
  const FileCode code = ledger.file().addRecords(images_);
  if (code != FileCode::None) return fileError(code);
  return Status::success();
}

}  // namespace tk
