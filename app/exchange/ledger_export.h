// Writing the ledger out: every record, or those of a range of days, in
// TKK1 order (by date and time), as CSV rows under their header or as
// journal transactions under their declarations (journal_writer.h; the
// journal reads the records twice, first for its accounts). The text goes
// to a sink in pieces of about a megabyte, so that a ledger of any size
// needs little memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/exchange/journal_writer.h"
#include "app/ledger_files.h"
#include "platform/result.h"
#include "platform/values/day_number.h"

namespace tk {

enum class ExportFormat { Csv, Journal };

struct ExportLayout {
  ExportFormat format = ExportFormat::Csv;
  std::string currency = std::string(kDefaultCurrency);  // of a journal: a symbol journalCurrencyProblem accepts
};

struct ExportTally {
  size_t records = 0;        // written
  size_t withoutDate = 0;    // of those, journal records written as comments (no valid date)
};

// Takes the next piece of the text; an error stops the export.
using ExportSink = std::function<Status(std::string_view piece)>;

// Writes the records of `ledger` (open) to `sink`. The error is the sink's,
// or the file code of a failed reading (fileError; its text names no file).
Result<ExportTally> exportLedger(ExpenseFile& ledger, const ExportLayout& layout, std::optional<DayRange> range,
                                 const ExportSink& sink);

}  // namespace tk
