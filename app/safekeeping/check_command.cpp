// `tallykeeper check [--repair]`: every page and record of the ledger's
// three files at one moment; with --repair, key files that disagree are
// rebuilt from the data file.
#include <cstdio>
#include <string>

#include "app/commands/command_ledger.h"
#include "app/commands/command_line.h"
#include "app/commands/command_messages.h"
#include "app/commands/command_options.h"
#include "app/commands/progress_line.h"
#include "app/ledger_files.h"
#include "app/safekeeping/safekeeping_commands.h"
#include "app/safekeeping/safekeeping_messages.h"
#include "platform/storage/ledger_check.h"
#include "platform/storage/indexed_file.h"

namespace tk {
namespace {

// Once the owner identifier is taken, the work splits on --repair. Without it, checkLedger opens
// the files as a Reader, and the outcome is either the line for a whole ledger or the problems
// with advice on what can mend them. With it, repairLedgerKeys gives one check from before and one
// from after, and a flag for whether key files were rebuilt; the check from after decides the
// ending.
constexpr std::string_view kCommand = "check";

// What stopped the check before it could look, in words.
std::string openingRefusal(FileCode code, bool repair) {
  switch (code) {
    case FileCode::InvalidRecordDeclaration: return "the owner identifier does not open the ledger in this folder";
    case FileCode::SharingViolation:
      return repair ? "--repair needs the ledger to itself, and another program holds it"
                    : "the ledger is held by a program that lets nobody read beside it";
    // A general wording is enough here, because refuseWith puts the file code after it.
    default: return "the ledger cannot be read";
  }
}

void printProblems(const LedgerCheck& check) {
  for (const std::string& line : problemLines(check)) std::printf("%s\n", line.c_str());
}

int whole(const LedgerCheck& check) {
  std::printf("ledger whole: %s\n", recordCount(check.records).c_str());
  return kExitDone;
}

// Adds the problems that were only counted to those named: 3 named and a further count of 4 give
// "7 problems", and a single one in all gives "1 problem".
std::string problemsFound(const LedgerCheck& check) {
  size_t count = check.problems.size();
  for (const LedgerCheck::More& more : check.moreProblems) count += more.count;
  return groupedCount(count) + (count == 1 ? " problem" : " problems");
}

int RunCheckCommand(const CommandOptions& options) {
  if (!options.positional().empty()) {
    return usageError(kCommand, "unexpected argument: " + folderText(options.positional()[0]));
  }
  const std::string folder = options.ledgerFolder();
  CommandLedger ledger(folder);
  if (const auto refused = takeOwnerIdentifierOfLedger(folder, options.value("--owner-file"))) {
    return sayRefusal(*refused);
  }
  const FileDeclaration& declaration = tallysDeclaration();
  const std::string data = dataFileName(declaration.label);
  if (!options.flag("--repair")) {
    LedgerCheck check;
    // A code other than None means that the check could not be carried out. Problems found in the
    // files do not come back as a code but in the LedgerCheck.
    if (const FileCode code = checkLedger(declaration, folder, AccessMode::Reader, check); code != FileCode::None) {
      return refuseWith(kCommand, openingRefusal(code, false), code);
    }
    if (check.whole()) return whole(check);
    printProblems(check);
    // The advice depends on where the problems lie: key files can be built again from the data
    // file, but the data file has no source here other than a backup.
    return refuse("check: " + problemsFound(check) +
                  (check.onlyKeyFiles() ? ", all in the key files: 'tallykeeper check --repair' rebuilds them"
                                        : "; the problems of " + data +
                                              " cannot be mended here: put a backup back with 'tallykeeper restore'"));
  }
  LedgerCheck before, after;
  bool rebuilt = false;
  const FileCode code = repairLedgerKeys(declaration, folder, before, after, rebuilt);
  // A failure with no problem found beforehand leaves nothing to list, so it is worded as a
  // refusal to open. When problems were found, they are printed first and the failed rebuild is
  // reported after them.
  if (code != FileCode::None && before.whole()) return refuseWith(kCommand, openingRefusal(code, true), code);
  printProblems(before);
  if (code != FileCode::None) return refuseWith(kCommand, "the key files could not be rebuilt", code);
  if (rebuilt) {
    std::string keys;
    for (size_t k = 0; k < declaration.keys.size(); ++k) {
      // With two keys the second is joined by " and "; with three the result reads "A, B and C".
      // Testing for the first key before the last keeps a single key free of "and". Key file names
      // count from 1, hence k + 1.
      keys += (k == 0 ? "" : k + 1 == declaration.keys.size() ? " and " : ", ") + keyFileName(declaration.label, k + 1);
    }
    std::printf("rebuilt %s from %s\n", keys.c_str(), data.c_str());
  }
  // This decides the ending whether or not anything was rebuilt, so the result rests on what
  // repairLedgerKeys leaves in after.
  if (after.whole()) return whole(after);
  // Without a rebuild the problems were already printed from before, and printing them again would
  // list them twice.
  if (rebuilt) printProblems(after);
  return refuse("check: not repaired: the problems of " + data +
                " cannot be mended by rebuilding the key files; put a backup back with 'tallykeeper restore'");
}

}  // namespace

const CommandDeclaration& checkCommand() {
  static const CommandDeclaration command{
      kCommand, "[--repair]",
      "check every page and record of the ledger",
      "Reads every page of the ledger's three files at one moment, beside the\n"
      "screen program, and checks its seal and its version, that both key files\n"
      "hold exactly the records' keys in order with the records' images, and\n"
      "that the record count agrees. Prints 'ledger whole: N records', or each\n"
      "problem (file, page or record, what is wrong) and exits 1. --repair,\n"
      "with the ledger to itself, rebuilds key files that disagree from the\n"
      "data file, says so and checks again; it never changes the data file.",
      {
          {"--repair", "", "rebuild key files that disagree (the ledger to itself)"},
      },
      RunCheckCommand};
  return command;
}

}  // namespace tk
