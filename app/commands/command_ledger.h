// Opening the ledger of the current folder for a subcommand (report, import,
// export): the cipher storage, the owner identifier (--owner-file, the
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

// The ledger of a command in the current folder: closed, and the owner
// secret forgotten, on every way out of the command.
class CommandLedger {
 public:
  CommandLedger() = default;
  ~CommandLedger();
  CommandLedger(const CommandLedger&) = delete;
  CommandLedger& operator=(const CommandLedger&) = delete;

  ExpenseFile file{"."};
};

// True when the current folder holds a ledger (its data file).
bool ledgerIsHere();

// Opens `file` for `use`. Exit codes: 1 no owner identifier, no ledger (Read),
// the ledger held by another program, any other failure; 46 the key files
// must be rebuilt and cannot be (Read never rebuilds them); 47 the ledger
// does not match its declaration (most often: another owner identifier).
// With Write and no ledger in the folder, `file` stays closed.
std::optional<CommandRefusal> openLedgerForCommand(ExpenseFile& file, LedgerUse use,
                                                   const std::optional<std::string>& ownerFile);

// Creates the ledger (`file` closed, none in the folder) holding the
// records `images` (laid end to end), all or nothing: a command ended at
// any moment leaves no ledger or the whole one. `file` stays closed.
std::optional<CommandRefusal> createLedger(ExpenseFile& file, std::span<const uint8_t> images);

}  // namespace tk
