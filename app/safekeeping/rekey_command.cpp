// `tallykeeper rekey [--new-owner-file FILE]`: the ledger enciphered anew
// under a new owner identifier, all or nothing.
#include <cstdio>
#include <string>

#include "app/commands/command_ledger.h"
#include "app/commands/command_line.h"
#include "app/commands/command_messages.h"
#include "app/commands/command_options.h"
#include "app/ledger_files.h"
#include "app/owner_identifier.h"
#include "app/safekeeping/safekeeping_commands.h"
#include "app/safekeeping/safekeeping_messages.h"
#include "platform/storage/ledger_rekey.h"
#include "platform/storage/owner_secret.h"

namespace tk {
namespace {

// Collects two identifiers in a fixed order, the ledger's current one and then the new one, and
// only when both are in hand calls rekeyLedger on the ledger's folder. Each step that fails
// returns at once with its own refusal, so a mistake in giving either identifier ends the command
// before the ledger is rewritten.
constexpr std::string_view kCommand = "rekey";

int RunRekeyCommand(const CommandOptions& options) {
  if (!options.positional().empty()) {
    return usageError(kCommand, "unexpected argument: " + folderText(options.positional()[0]));
  }
  const std::string folder = options.ledgerFolder();
  CommandLedger ledger(folder);
  if (const auto refused = takeOwnerIdentifierOfLedger(folder, options.value("--owner-file"))) {
    return sayRefusal(*refused);
  }
  // The new identifier has a buffer of its own, apart from the current one. The buffer must stay
  // in scope until rekeyLedger returns, since that call is given a view of it.
  SecretBuffer newIdentifier(kOwnerFileReadLimit);
  // "Nothing changed" holds here because rekeyLedger has not been called yet.
  if (const Status given = obtainNewOwnerIdentifier(options.value("--new-owner-file"), newIdentifier); !given) {
    return refuse("rekey: nothing changed: " + given.error().text);
  }
  const Result<RekeyOutcome> changed = rekeyLedger(tallysDeclaration(), folder, newIdentifier.view());
  if (!changed) return refuseWith("rekey", changed.error());
  std::printf("rekeyed %s: the ledger now opens with the new owner identifier only\n",
              recordCount(changed.value().records).c_str());
  // Only the ledger's own folder was handed to rekeyLedger, so copies in other folders still need
  // the identifier they were made under.
  std::printf("backups made before keep the old one\n");
  return kExitDone;
}

}  // namespace

const CommandDeclaration& rekeyCommand() {
  static const CommandDeclaration command{
      kCommand, "[--new-owner-file FILE]",
      "encipher the ledger under a new owner identifier",
      "Asks for the current owner identifier (or takes it as the program does),\n"
      "then for the new one twice without echo, or reads it from the first line\n"
      "of --new-owner-file FILE. Writes the ledger's files anew under the new\n"
      "identifier beside the old ones, checks them, and puts them in their place\n"
      "all or nothing: after a crash at any moment exactly one of the two\n"
      "identifiers opens the ledger, with every record. Refused while any\n"
      "program holds the ledger. Backups made before keep the old identifier.",
      {
          {"--new-owner-file", "FILE", "read the new owner identifier from FILE"},
      },
      RunRekeyCommand};
  return command;
}

}  // namespace tk
