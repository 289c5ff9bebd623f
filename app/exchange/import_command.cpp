// `tallykeeper import FILE`: the rows read and checked, then checked
// against the ledger, then added all at once; the messages on standard
// error with the exit code.
#include <cstdio>
#include <optional>
#include <string>

#include "app/commands/command_input.h"
#include "app/commands/command_ledger.h"
#include "app/commands/command_line.h"
#include "app/commands/command_messages.h"
#include "app/commands/command_options.h"
#include "app/commands/progress_line.h"
#include "app/exchange/import_batch.h"
#include "app/exchange/import_dialect.h"
#include "app/exchange/transfer_commands.h"

namespace tk {
namespace {

// Takes one import from its options to an exit code in a fixed order: the options become a
// dialect, the input is read whole into an ImportBatch, the batch is compared with the ledger, and
// only then are its records written, into the open ledger or as the first content of a new one. A
// stage that fails returns at once. A dry run opens the ledger for reading and stops before the
// writing.
constexpr std::string_view kCommand = "import";

std::string rowsCounted(size_t count) { return groupedCount(count) + (count == 1 ? " row" : " rows"); }

// The failing rows named (the first ones the batch keeps), the rest counted.
int reportProblems(const std::string& name, const ImportBatch& batch) {
  for (const RowProblem& problem : batch.problems()) {
    std::fprintf(stderr, "%s:%d: %s\n", name.c_str(), problem.line, problem.reason.c_str());
  }
  const size_t failing = batch.problemCount();
  // With 23 failing rows and 20 kept, the rest is 3 and the line says "and 3 more rows"; when all
  // were kept, nothing is said.
  if (failing > batch.problems().size()) {
    const size_t rest = failing - batch.problems().size();
    std::fprintf(stderr, "%s: and %s more %s\n", name.c_str(), groupedCount(rest).c_str(), rest == 1 ? "row" : "rows");
  }
  return refuse("import: nothing added: " + rowsCounted(failing) + " of " + name + (failing == 1 ? " fails" : " fail"));
}

// "12 added, 240 already in the ledger, 31 credits skipped": the parts that
// apply, with "would be" for a dry run.
std::string summaryOf(const ImportTally& tally, bool dryRun) {
  const std::string would = dryRun ? "would be " : "";
  // The added count is printed even at 0, while the parts below drop out at 0. For a dry run the
  // text reads "12 would be added, 240 are already in the ledger, 31 credits would be skipped".
  std::string text = groupedCount(tally.added) + " " + would + "added";
  const auto part = [&](size_t count, const std::string& words) {
    if (count > 0) text += ", " + groupedCount(count) + " " + words;
  };
  part(tally.repeats, std::string(dryRun ? "are " : "") + "already in the ledger");
  part(tally.credits, std::string(tally.credits == 1 ? "credit " : "credits ") + would + "skipped");
  part(tally.noAmount, std::string(tally.noAmount == 1 ? "row" : "rows") + " without an amount " + would + "skipped");
  part(tally.fit.textsCut, std::string(tally.fit.textsCut == 1 ? "text " : "texts ") + would + "cut");
  part(tally.fit.charactersReplaced,
       std::string(tally.fit.charactersReplaced == 1 ? "character " : "characters ") + would + "replaced by ?");
  return text;
}

// The dialect's options and --dry-run.
std::vector<OptionDeclaration> importOptions() {
  std::vector<OptionDeclaration> options = importDialectOptions();
  options.push_back({"--dry-run", "", "check and count, write nothing"});
  return options;
}

int RunImportCommand(const CommandOptions& options) {
  if (options.positional().size() != 1) return usageError(kCommand, "import takes one FILE, the CSV file to read");
  const Result<ImportDialect> dialect = importDialectOf(options);
  if (!dialect) return usageError(kCommand, dialect.error().text);
  const bool dryRun = options.flag("--dry-run");

  Result<CommandInput> input = CommandInput::open(options.positional().front());
  if (!input) return refuse("import: " + input.error().text);
  const std::string& name = input.value().name();

  // The rows are read and checked before the ledger is touched, so that a
  // file with bad rows never creates a ledger where there was none.
  ProgressLine progress;
  Result<ImportBatch> read = ImportBatch::read(input.value().descriptor(), dialect.value(), [&](size_t rows) {
    progress.show("Reading " + name + ": " + groupedCount(rows) + " rows");
  });
  progress.clear();
  // A code other than None is a failed read of the file; None means that the text already names
  // the line and the reason.
  if (!read && read.error().code != FileCode::None) {
    return refuse("import: " + name + " cannot be read: " + quoteAsError(fileCodeOf(read.error())));
  }
  if (!read) return refuse("import: nothing added: " + name + ": " + read.error().text);
  ImportBatch& batch = read.value();
  if (batch.problemCount() > 0) return reportProblems(name, batch);

  CommandLedger ledger(options.ledgerFolder());
  const bool ledgerThere = ledgerIsIn(options.ledgerFolder());
  // A dry run without a ledger has nothing to open and leaves ledger.file closed. Every other run
  // goes through openLedgerForCommand, for writing unless it is a dry run.
  if (ledgerThere || !dryRun) {
    const LedgerUse use = dryRun ? LedgerUse::Read : LedgerUse::Write;
    if (const auto refused = openLedgerForCommand(ledger, use, options.value("--owner-file"))) {
      return sayRefusal(*refused);
    }
  }
  progress.show("Comparing with the ledger");
  // Needed even without a ledger: two rows of the file may want the same key, and the later one
  // then moves to a free hundredth.
  const FileCode compared = batch.compareWithLedger(ledger.file.isOpen() ? &ledger.file : nullptr);
  progress.clear();
  if (compared != FileCode::None) {
    return refuse("import: nothing added: " + ledger.file.name() + " could not be read: " + quoteAsCode(compared));
  }
  // The comparison can add problems of its own, such as a row whose second has no free hundredth
  // left, so they are checked again before anything is written.
  if (batch.problemCount() > 0) return reportProblems(name, batch);

  if (!dryRun) {
    const std::string dataFile = dataFileName(tallysDeclaration().label);
    progress.show("Adding " + groupedCount(batch.tally().added) + " records to " + dataFile);
    // The file is still closed here when there was no ledger; the new one is created with the
    // batch's records in it, so addTo is not called.
    if (!ledger.file.isOpen()) {
      const std::optional<CommandRefusal> refused = createLedger(ledger, batch.images());
      progress.clear();
      if (refused) return refuse("import: " + refused->reason);
    } else {
      const Status added = batch.addTo(ledger.file);
      progress.clear();
      // The refusal of addTo that has code 0 cannot occur here, because a batch with problems has
      // already returned; the error is therefore quoted as a file code.
      if (!added) return refuse("import: nothing added: " + quoteAsCode(fileCodeOf(added.error())));
    }
  }
  std::printf("%s\n", summaryOf(batch.tally(), dryRun).c_str());
  return kExitDone;
}

}  // namespace

const CommandDeclaration& importCommand() {
  // Built on the first call, so importOptions runs then and not during static initialization, when
  // the order between source files is not fixed.
  static const CommandDeclaration command{
      kCommand, "FILE [--profile NAME] [--dry-run] [OPTIONS]",
      "add the expenses of a CSV file, such as a bank's export",
      "Adds the records of a CSV file to the ledger, creating it when there is none.\n"
      "FILE - (or /dev/stdin) reads standard input. The file's own form has the\n"
      "header date,time,category,description,amount (any order; time optional);\n"
      "the options below read a bank's file. A row that repeats a record already in\n"
      "the ledger is skipped; a key that is taken moves on by hundredths of a second.\n"
      "All rows or none: a row that fails is reported as FILE:LINE: reason and\n"
      "nothing is added.",
      importOptions(), RunImportCommand};
  return command;
}

}  // namespace tk
