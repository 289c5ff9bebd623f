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
#include "app/exchange/transfer_commands.h"

namespace tk {
namespace {

constexpr std::string_view kCommand = "import";

std::string rowsCounted(size_t count) { return groupedCount(count) + (count == 1 ? " row" : " rows"); }

// The failing rows named (the first ones the batch keeps), the rest counted.
int reportProblems(const std::string& name, const ImportBatch& batch) {
  for (const RowProblem& problem : batch.problems()) {
    std::fprintf(stderr, "%s:%d: %s\n", name.c_str(), problem.line, problem.reason.c_str());
  }
  const size_t failing = batch.problemCount();
  if (failing > batch.problems().size()) {
    const size_t rest = failing - batch.problems().size();
    std::fprintf(stderr, "%s: and %s more %s\n", name.c_str(), groupedCount(rest).c_str(), rest == 1 ? "row" : "rows");
  }
  return refuse("import: nothing added: " + rowsCounted(failing) + " of " + name + (failing == 1 ? " fails" : " fail"));
}

int RunImportCommand(const CommandOptions& options) {
  if (options.positional().size() != 1) return usageError(kCommand, "import takes one FILE, the CSV file to read");

  Result<CommandInput> input = CommandInput::open(options.positional().front());
  if (!input) return refuse("import: " + input.error().text);
  const std::string& name = input.value().name();

  // The rows are read and checked before the ledger is touched, so that a
  // file with bad rows never creates a ledger where there was none.
  ProgressLine progress;
  Result<ImportBatch> read = ImportBatch::read(input.value().descriptor(), [&](size_t rows) {
    progress.show("Reading " + name + ": " + groupedCount(rows) + " rows");
  });
  progress.clear();
  if (!read && read.error().code != 0) {
    return refuse("import: " + name + " cannot be read: " + quoteAsError(fileCodeOf(read.error())));
  }
  if (!read) return refuse("import: nothing added: " + name + ": " + read.error().text);
  ImportBatch& batch = read.value();
  if (batch.problemCount() > 0 && !ledgerIsIn(options.ledgerFolder())) return reportProblems(name, batch);

  CommandLedger ledger(options.ledgerFolder());
  if (const auto refused = openLedgerForCommand(ledger, LedgerUse::Write, options.value("--owner-file"))) {
    say(refused->reason);
    return refused->exitCode;
  }
  if (ledger.file.isOpen()) {
    progress.show("Comparing with the ledger");
    if (const FileCode code = batch.refuseKeysInLedger(ledger.file); code != FileCode::None) {
      progress.clear();
      return refuse("import: nothing added: " + ledger.file.name() + " could not be read: " + quoteAsCode(code));
    }
    progress.clear();
  }
  if (batch.problemCount() > 0) return reportProblems(name, batch);

  const std::string dataFile = dataFileName(tallysDeclaration().label);
  progress.show("Adding " + groupedCount(batch.size()) + " records to " + dataFile);
  if (!ledger.file.isOpen()) {
    const std::optional<CommandRefusal> refused = createLedger(ledger, batch.images());
    progress.clear();
    if (refused) return refuse("import: " + refused->reason);
  } else {
    const Status added = batch.addTo(ledger.file);
    progress.clear();
    if (!added) return refuse("import: nothing added: " + quoteAsCode(static_cast<FileCode>(added.error().code)));
  }
  std::printf("%s %s added to %s\n", groupedCount(batch.size()).c_str(), batch.size() == 1 ? "record" : "records",
              dataFile.c_str());
  return kExitDone;
}

}  // namespace

const CommandDeclaration& importCommand() {
  static const CommandDeclaration command{
      kCommand, "FILE",
      "add the expenses of a CSV file",
      "Adds the records of a CSV file (header date,time,category,description,amount)\n"
      "to the ledger, creating it when there is none. FILE - (or /dev/stdin) reads\n"
      "standard input. All rows or none: a row that fails is reported as\n"
      "FILE:LINE: reason and nothing is added.",
      {}, RunImportCommand};
  return command;
}

}  // namespace tk
