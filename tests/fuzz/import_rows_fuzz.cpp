// Fuzz target of the import's reading under every shape of file: the CSV
// reader with each delimiter (or the one it finds), skipped lines and
// footers, each character set, decimal mark and sign of debits, with and
// without a header and fitted texts, then the rows compared among
// themselves. Nothing overflows or crashes, every row is an expense to add,
// a skipped one, or a problem, and what would be added is whole records.
//
// The input: its first byte picks the shape (bits: delimiter 0-2,
// decimal comma, negative debits, no header, fit, Windows-1252), its
// second the lines skipped before and after (low and high nibble), then
// the file's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/exchange/import_batch.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t shape = data[0], skips = data[1];
  const std::string_view file(reinterpret_cast<const char*>(data + 2), size - 2);

  tk::ImportDialect dialect;
  constexpr char kDelimiters[] = {0, ',', ';', '\t', '|', 0, ',', ';'};
  dialect.layout.delimiter = kDelimiters[shape & 0x07];
  dialect.layout.skipLines = skips & 0x0F;
  dialect.skipFooter = skips >> 4;
  dialect.decimalMark = (shape & 0x08) != 0 ? ',' : '.';
  dialect.debitsNegative = (shape & 0x10) != 0;
  dialect.header = (shape & 0x20) == 0;
  dialect.fit = (shape & 0x40) != 0;
  dialect.encoding = (shape & 0x80) != 0 ? tk::TextEncoding::Windows1252 : tk::TextEncoding::Utf8;
  dialect.category = "Fuzz";

  tk::ImportBatch batch = tk::ImportBatch::fromCsv(file, dialect);
  const size_t read = batch.size();
  check(batch.problems().size() == batch.problemCount());
  check(batch.compareWithLedger(nullptr) == tk::FileCode::None);
  check(batch.tally().repeats == 0);  // nothing to repeat without a ledger
  check(batch.size() + batch.problemCount() >= read);
  check(batch.images().size() == batch.size() * tk::kExpenseRecordLength);
  for (size_t at = 0; at < batch.images().size(); at += tk::kExpenseRecordLength) {
    tk::ExpenseRecord record;
    tk::decodeRecord(batch.images().subspan(at, tk::kExpenseRecordLength), record);
    check(record.Datefld >= 4 && record.Datefld <= 109211);
    check(record.Timefld >= 1 && record.Timefld <= 8640000);
    check(record.Amount.cents() > 0);
  }
  return 0;
}
