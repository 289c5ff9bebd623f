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
  const FileCode steady = file.open(AccessMode::ReaderDenyingWriters);
  return steady == FileCode::SharingViolation ? file.open(AccessMode::Reader) : steady;
}

// --format and --currency; the reason of a usage error when they are wrong
// or --currency comes without a journal.
Result<ExportLayout> layoutOf(const CommandOptions& options) {
  ExportLayout layout;
  const std::string name = options.value("--format").value_or("csv");
  if (name == "journal") {
    layout.format = ExportFormat::Journal;
  } else if (name != "csv") {
    return Error{FileCode::None, "--format is csv or journal, not " + quotedValue(name)};
  }
  if (const std::optional<std::string> currency = options.value("--currency")) {
    if (layout.format != ExportFormat::Journal) return Error{FileCode::None, "--currency goes with --format journal"};
    if (const std::string problem = journalCurrencyProblem(*currency); !problem.empty()) {
      return Error{FileCode::None, "--currency " + problem};
    }
    layout.currency = *currency;
  }
  return layout;
}

int RunExportCommand(const CommandOptions& options) {
  if (!options.positional().empty()) {
    return usageError(kCommand, "unexpected argument: " + escapedText(options.positional()[0]));
  }
  const Result<ExportLayout> layout = layoutOf(options);
  if (!layout) return usageError(kCommand, layout.error().text);
  const Result<std::optional<DayRange>> range = dayRangeOf(options, SystemClock().currentYear());
  if (!range) return usageError(kCommand, range.error().text);

  CommandLedger ledger(options.ledgerFolder());
  if (const auto refused = openLedgerForCommand(ledger, LedgerUse::Read, options.value("--owner-file"))) {
    return sayRefusal(*refused);
  }
  if (const FileCode reopened = reopenForSteadyReading(ledger.file); reopened != FileCode::None) {
    return refuse("export: " + ledger.file.name() + " could not be opened: " + quoteAsCode(reopened));
  }

  Result<CommandOutput> opened = CommandOutput::open(kCommand, options.value("--output"), ledger.folder());
  if (!opened) return refuse(opened.error().text);
  CommandOutput& output = opened.value();
  bool writeFailed = false;
  const Result<ExportTally> tally =
      exportLedger(ledger.file, layout.value(), range.value(), [&](std::string_view piece) {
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
                  quoteAsCode(finished.error().code));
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
      kCommand, "[--format csv|journal [--currency SYMBOL]]\n[--from DATE --to DATE] [--output FILE]",
      "write the expenses as CSV or as a plain-text accounting journal",
      "Writes every record (or those of --from/--to) in date and time order, as CSV\n"
      "(the default) or as a plain-text accounting journal, to standard output or\n"
      "to FILE. DATE is YYYY-MM-DD, MM/DD/YYYY or MM/DD/YY. The journal declares its\n"
      "commodity, tag and accounts first, as strict accounting tools want them.",
      {
          {"--format", "csv|journal", "the form of the text (default csv)"},
          {"--currency", "SYMBOL", "the journal's commodity, as EUR or \u20AC (default $)"},
          kFromOption,
          {"--to", "DATE", "the last day"},
          kOutputOption,
      },
      RunExportCommand};
  return command;
}

}  // namespace tk
