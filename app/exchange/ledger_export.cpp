// The ledger in TKK1 order as CSV or journal text.
#include "app/exchange/ledger_export.h"

#include <string>

#include "app/exchange/expense_row.h"
#include "app/exchange/journal_writer.h"

namespace tk {
namespace {

constexpr size_t kPieceSize = 1 << 20;

}  // namespace

Result<ExportTally> exportLedger(ExpenseFile& ledger, ExportFormat format, std::optional<DayRange> range,
                                 const ExportSink& sink) {
  ExportTally tally;
  std::string piece;
  piece.reserve(kPieceSize + 4096);
  if (format == ExportFormat::Csv) {
    appendExpenseCsvHeader(piece);
  }
  FileCode code = ledger.setToKeyStart(TallysKey::TKK1);
  while (code == FileCode::None && (code = ledger.next()) == FileCode::None) {
    const ExpenseRecord& record = ledger.record;
    if (range && record.Datefld < range->from) continue;
    if (range && record.Datefld > range->to) break;  // the key orders by date first
    if (format == ExportFormat::Csv) {
      appendExpenseCsvLine(record, piece);
    } else if (!appendJournalTransaction(record, tally.records == 0, piece)) {
      ++tally.withoutDate;
    }
    ++tally.records;
    if (piece.size() >= kPieceSize) {
      if (Status written = sink(piece); !written) return written.error();
      piece.clear();
    }
  }
  if (code != FileCode::None && code != FileCode::RecordNotAvailable) return fileError(code);
  if (!piece.empty()) {
    if (Status written = sink(piece); !written) return written.error();
  }
  return tally;
}

}  // namespace tk
