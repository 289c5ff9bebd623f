// Opening the ledger for a subcommand.
#include "app/commands/command_ledger.h"

#include <climits>
#include <cstdlib>

#include "app/commands/command_line.h"
#include "app/commands/command_messages.h"
#include "app/open_data_file.h"
#include "app/owner_identifier.h"
#include "platform/storage/cipher_vfs.h"
#include "platform/storage/ledger_swap.h"
#include "platform/storage/owner_secret.h"
#include "platform/values/quoted_text.h"

namespace tk {
namespace {

// Prepares a ledger for a command in a fixed order: cipher storage, owner identifier, then the
// expense file with the access asked for. Each step returns an empty optional to go on, or a
// CommandRefusal that the caller passes up unchanged until sayRefusal prints it and gives the exit
// code. An empty result does not prove the file is open: a writing command in a folder without a
// ledger gets one too, and makes the ledger through createLedger. CommandLedger holds the file,
// and its destructor ends the use of both file and secret.
CommandRefusal refusal(int exitCode, std::string reason) { return CommandRefusal{exitCode, std::move(reason)}; }

CommandRefusal cannotOpen(ExpenseFile& file, FileCode code) {
  // A ledger that does not match its declaration has its own exit code; the other codes that reach
  // this point share kExitRefused.
  if (code == FileCode::InvalidRecordDeclaration) {
    return refusal(kExitInvalidDeclaration, "Error accessing: " + file.name() + " " + quoteAsCode(code));
  }
  return refusal(kExitRefused, file.name() + " could not be opened: " + quoteAsCode(code));
}

// Changes nothing on disk: bad key files are refused here, where openForWriting would rebuild
// them.
std::optional<CommandRefusal> openForReading(ExpenseFile& file) {
  const FileCode code = file.open(AccessMode::Reader);
  if (code == FileCode::None) return std::nullopt;
  if (code == FileCode::FileNotFound) return refusal(kExitRefused, "No ledger in this folder");
  if (code == FileCode::KeyFileMustBeRebuilt) {
    file.close();
    return refusal(kExitKeysCannotBeRebuilt,
                   file.name() + " Key file is invalid; start the program in this folder to rebuild it");
  }
  return cannotOpen(file, code);
}

// Opens for writing, rebuilding key files that must be, as OpenDataFile
// does at the screen's first action.
std::optional<CommandRefusal> openForWriting(ExpenseFile& file) {
  FileCode code = file.open(AccessMode::Shared);
  if (code == FileCode::FileNotFound) return std::nullopt;  // the command creates it
  if (code == FileCode::KeyFileMustBeRebuilt) {
    code = file.open(AccessMode::Exclusive);
    // The exclusive open may succeed or report the bad keys again, and both lead to the rebuild.
    // With any other code buildKeys is skipped, and that code is the one reported below.
    if (code == FileCode::None || code == FileCode::KeyFileMustBeRebuilt) code = file.buildKeys();
    if (code != FileCode::None) {
      file.close();
      return refusal(kExitKeysCannotBeRebuilt, file.name() + " The file cannot be repaired: " + quoteAsCode(code));
    }
    // Exclusive access was needed only for the rebuild; the command itself works with Shared. If
    // this second open fails, its code falls through to cannotOpen.
    file.close();
    code = file.open(AccessMode::Shared);
  }
  if (code == FileCode::None) return std::nullopt;
  return cannotOpen(file, code);
}

}  // namespace

CommandLedger::~CommandLedger() {
  // Closed by hand while the secret is still installed: members are destroyed only after this
  // body, so a close left to `file` itself would come after the secret is forgotten.
  file.close();
  forgetOwnerSecret();
}

int sayRefusal(const CommandRefusal& refusal) {
  say(refusal.reason);
  return refusal.exitCode;
}

bool ledgerIsIn(const std::string& folder) { return ledgerIsPresent(tallysDeclaration(), folder); }

std::optional<CommandRefusal> takeOwnerIdentifier(const std::string& folder,
                                                  const std::optional<std::string>& ownerFile) {
  if (const Status started = initialiseCipherStorage(); !started) return refusal(kExitRefused, started.error().text);
  if (const Status owner = obtainOwnerIdentifier(ownerFile, folder); !owner) {
    // Tells an identifier that was found but does not fit this ledger (47) from one that could not
    // be obtained (1).
    return refusal(identifierRefusedByLedger(owner.error()) ? kExitInvalidDeclaration : kExitRefused,
                   owner.error().text);
  }
  return std::nullopt;
}

std::optional<CommandRefusal> takeOwnerIdentifierOfLedger(const std::string& folder,
                                                          const std::optional<std::string>& ownerFile) {
  // Tested before takeOwnerIdentifier, so nobody is prompted for an identifier that would have no
  // use.
  if (!ledgerIsIn(folder)) return refusal(kExitRefused, "No ledger in this folder");
  return takeOwnerIdentifier(folder, ownerFile);
}

std::optional<CommandRefusal> openLedgerForCommand(CommandLedger& ledger, LedgerUse use,
                                                   const std::optional<std::string>& ownerFile) {
  // A command that only reads asks for no identifier where there is nothing to read.
  const auto refused = use == LedgerUse::Read ? takeOwnerIdentifierOfLedger(ledger.folder(), ownerFile)
                                              : takeOwnerIdentifier(ledger.folder(), ownerFile);
  if (refused) return refused;
  return use == LedgerUse::Read ? openForReading(ledger.file) : openForWriting(ledger.file);
}

std::optional<CommandRefusal> createLedger(CommandLedger& ledger, std::span<const uint8_t> images) {
  const FileCode code = ledger.file.file().create(images);
  if (code == FileCode::None) {
    char resolved[PATH_MAX];
    // The ledger exists by now, so a failing realpath only changes the message, which then names
    // the folder as it was given.
    const char* folder = ::realpath(ledger.folder().c_str(), resolved);
    say("created a new ledger in " + escapedText(folder != nullptr ? folder : ledger.folder()));
    return std::nullopt;
  }
  return refusal(kExitRefused, "nothing added: " + dataFileName(tallysDeclaration().label) + " could not be created: " +
                                   quoteAsCode(code));
}

}  // namespace tk
