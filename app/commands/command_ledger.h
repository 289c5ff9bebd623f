// Opening the ledger of a subcommand (in the folder of --dir, of
// TALLYKEEPER_DIR, or the current one): the cipher storage, the owner identifier (--owner-file, the
// environment, or the prompt), and the expense file with the access the
// command needs. A refusal carries the exit code and the reason, one line
// for standard error; nothing is shown on the screen.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "app/ledger_files.h"

namespace tk {

enum class LedgerUse {
  Read,   // read only, others may read and write; a missing ledger is refused
  Write,  // read and write, others denied writing; a missing ledger is left
          // to the command, which creates it with its records (createLedger)
};

struct CommandRefusal {
  int exitCode;
  std::string reason;
};

// Tells standard error the refusal's reason; answers its exit code, for
// `return sayRefusal(*refused)`.
int sayRefusal(const CommandRefusal& refusal);

// The ledger of a command in its folder: closed, and the owner secret
// forgotten, on every way out of the command.
class CommandLedger {
 public:
  explicit CommandLedger(std::string folder) : file(folder), folder_(std::move(folder)) {}
  ~CommandLedger();
  CommandLedger(const CommandLedger&) = delete;
  CommandLedger& operator=(const CommandLedger&) = delete;

  const std::string& folder() const { return folder_; }
  ExpenseFile file;

 private:
  std::string folder_;
};

// True when `folder` holds a ledger: a data file with something in it, or
// a swap of its files to be finished (platform/storage/ledger_swap.h).
bool ledgerIsIn(const std::string& folder);

// Starts the cipher storage and installs the owner identifier found as
// openLedgerForCommand finds it, for a command that takes the ledger's
// files whole rather than opening them (backup, check, restore, rekey):
// asked once when `folder` holds a ledger, twice when it is to make one.
// Refusals carry exit code 1, or 47 for an identifier that does not open
// the ledger.
std::optional<CommandRefusal> takeOwnerIdentifier(const std::string& folder,
                                                  const std::optional<std::string>& ownerFile);

// As takeOwnerIdentifier, where the ledger must be there already: without
// one in `folder`, refused with "No ledger in this folder" (exit code 1)
// and nothing asked.
std::optional<CommandRefusal> takeOwnerIdentifierOfLedger(const std::string& folder,
                                                          const std::optional<std::string>& ownerFile);

// Opens `file` for `use`. Exit codes: 1 no owner identifier, no ledger (Read),
// the ledger held by another program, any other failure; 46 the key files
// must be rebuilt and cannot be (Read never rebuilds them); 47 the owner
// identifier does not open the ledger (told before the ledger is opened:
// "the owner identifier does not open the ledger in this folder"), or the
// ledger does not match its declaration.
// With Write and no ledger in the folder, the ledger stays closed.
std::optional<CommandRefusal> openLedgerForCommand(CommandLedger& ledger, LedgerUse use,
                                                   const std::optional<std::string>& ownerFile);

// Creates the ledger (closed, none in its folder) holding the records
// `images` (laid end to end), all or nothing: a command ended at any moment
// leaves no ledger or the whole one. The ledger stays closed; standard
// error is told "created a new ledger in FOLDER".
std::optional<CommandRefusal> createLedger(CommandLedger& ledger, std::span<const uint8_t> images);

}  // namespace tk
