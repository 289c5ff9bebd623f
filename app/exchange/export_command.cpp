// `tallykeeper export`: the options, the ledger opened for one moment's
// reading, the text written to standard output or a file, and the
// messages on standard error with the exit code.
#include <optional>
#include <string>

#include "app/commands/command_ledger.h"
#include "app/commands/command_line.h"
#include "app/commands/command_messages.h"
#include "app/commands/command_options.h"
#include "app/commands/command_output.h"
#include "app/commands/progress_line.h"
#include "app/exchange/ledger_export.h"
#include "app/exchange/transfer_commands.h"
#include "platform/values/clock.h"
#include "platform/values/quoted_text.h"

namespace tk {
namespace {

constexpr std::string_view kCommand = "export";

// Opens the ledger again for a steady reading: read only with others
// denied writing, so that the export is of one moment. While another
// program writes the ledger the export reads alongside it instead, as fast
// and seeing only committed records.
FileCode reopenForSteadyReading(ExpenseFile& file) {
  file.close();
  const FileCode steady = file.open(kAccessReaderDenyingWriters);
  return steady == FileCode::SharingViolation ? file.open(kAccessReader) : steady;
}

Result<ExportFormat> formatOf(const CommandOptions& options) {
  const std::string name = options.value("--format").value_or("csv");
  if (name == "csv") return ExportFormat::Csv;
  if (name == "journal") return ExportFormat::Journal;
  return Error{0, "--format is csv or journal, not " + quotedValue(name)};
}

int RunExportCommand(const CommandOptions& options) {
  if (!options.positional().empty()) {
    return usageError(kCommand, "unexpected argument: " + escapedText(options.positional()[0]));
  }
  const Result<ExportFormat> format = formatOf(options);
  if (!format) return usageError(kCommand, format.error().text);
  const Result<std::optional<DayRange>> range = dayRangeOf(options, SystemClock().currentYear());
  if (!range) return usageError(kCommand, range.error().text);

  CommandLedger ledger(options.ledgerFolder());
  if (const auto refused = openLedgerForCommand(ledger, LedgerUse::Read, options.value("--owner-file"))) {
    say(refused->reason);
    return refused->exitCode;
  }
  if (const FileCode reopened = reopenForSteadyReading(ledger.file); reopened != FileCode::None) {
    return refuse("export: " + ledger.file.name() + " could not be opened: " + quoteAsCode(reopened));
  }

  Result<CommandOutput> opened = CommandOutput::open(kCommand, options.value("--output"), ledger.folder());
  if (!opened) return refuse(opened.error().text);
  CommandOutput& output = opened.value();
  bool writeFailed = false;
  const Result<ExportTally> tally = exportLedger(ledger.file, format.value(), range.value(), [&](std::string_view piece) {
    Status written = output.sink().write(piece);
    writeFailed = !written;
    return written;
  });
  const Status finished = tally ? output.sink().finish() : Status(tally.error());
  if (!finished) {
    // No half of a ledger is left to be taken for a whole; only a file this
    // export made is removed.
    output.sink().discard();
    if (writeFailed || tally) return refuse(output.failedWrite(kCommand, finished.error()));
    return refuse("export: " + ledger.file.name() + " could not be read: " +
                  quoteAsCode(static_cast<FileCode>(finished.error().code)));
  }
  if (tally.value().withoutDate > 0) {
    say("export: " + groupedCount(tally.value().withoutDate) +
        " records without a valid date are written as comments of the journal");
  }
  return kExitDone;
}

}  // namespace

const CommandDeclaration& exportCommand() {
  static const CommandDeclaration command{
      kCommand, "[--format csv|journal] [--from DATE --to DATE]\n[--output FILE]",
      "write the expenses as CSV or as a plain-text accounting journal",
      "Writes every record (or those of --from/--to) in date and time order, as CSV\n"
      "(the default) or as a plain-text accounting journal, to standard output or\n"
      "to FILE. DATE is YYYY-MM-DD, MM/DD/YYYY or MM/DD/YY.",
      {
          {"--format", "csv|journal", "the form of the text (default csv)"},
          {"--from", "DATE", "the first day (with --to; both days included)"},
          {"--to", "DATE", "the last day"},
          {"--output", "FILE", "write to FILE (- or none: standard output)"},
      },
      RunExportCommand};
  return command;
}

}  // namespace tk
