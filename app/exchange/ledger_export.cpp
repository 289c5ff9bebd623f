// The ledger in TKK1 order as CSV or journal text.
#include "app/exchange/ledger_export.h"

#include <string>

#include "app/exchange/expense_row.h"

namespace tk {
namespace {

constexpr size_t kPieceSize = 1 << 20;

// Reads the records of `range` (every record without one) in TKK1 order
// into ledger.record, calling `take` after each, until `take` answers
// false. The code of a failed reading, FileCode::None otherwise.
template <class Take>
FileCode readRange(ExpenseFile& ledger, std::optional<DayRange> range, Take&& take) {
  FileCode code = ledger.setToKeyStart(TallysKey::TKK1);
  while (code == FileCode::None && (code = ledger.next()) == FileCode::None) {
    const int32_t date = ledger.record.Datefld;
    if (range && date < range->from) continue;
    if (range && date > range->to) break;  // the key orders by date first
    if (!take()) break;
  }
  return code == FileCode::RecordNotAvailable ? FileCode::None : code;
}

}  // namespace

Result<ExportTally> exportLedger(ExpenseFile& ledger, const ExportLayout& layout, std::optional<DayRange> range,
                                 const ExportSink& sink) {
  ExportTally tally;
  std::string piece;
  piece.reserve(kPieceSize + 4096);
  JournalWriter journal(layout.currency);
  if (layout.format == ExportFormat::Csv) {
    appendExpenseCsvHeader(piece);
  } else {
    // The declarations come first, so the accounts are found in a pass of
    // their own.
    const FileCode declared = readRange(ledger, range, [&] {
      journal.declareAccountOf(ledger.record);
      return true;
    });
    if (declared != FileCode::None) return fileError(declared);
    journal.appendHeader(piece);
  }
  Status written;
  const FileCode code = readRange(ledger, range, [&] {
    const ExpenseRecord& record = ledger.record;
    if (layout.format == ExportFormat::Csv) {
      appendExpenseCsvLine(record, piece);
    } else if (!journal.appendTransaction(record, piece)) {
      ++tally.withoutDate;
    }
    ++tally.records;
    if (piece.size() < kPieceSize) return true;
    written = sink(piece);
    piece.clear();
    return written.ok();
  });
  if (!written) return written.error();
  if (code != FileCode::None) return fileError(code);
  if (!piece.empty()) {
    if (Status last = sink(piece); !last) return last.error();
  }
  return tally;
}

}  // namespace tk
