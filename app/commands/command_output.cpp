// Opening a subcommand's output.
#include "app/commands/command_output.h"

#include "app/commands/standard_streams.h"
#include "app/ledger_files.h"
#include "platform/system/standard_output.h"
#include "platform/values/file_code.h"
#include "platform/values/quoted_text.h"

namespace tk {
namespace {

// Chooses where a subcommand's data goes and makes the sink for it, or a message that tells why
// there is none. CommandOutput::open settles this before any data is written, and refuses a ledger
// file before it tries to create the output. The name stored beside the sink is the one
// failedWrite puts in its message when a later write fails.
constexpr std::string_view kStandardOutput = "standard output";

std::string prefixed(std::string_view command, const std::string& text) { return std::string(command) + ": " + text; }

}  // namespace

Result<CommandOutput> CommandOutput::open(std::string_view command, const std::optional<std::string>& path,
                                          const std::string& ledgerFolder) {
  const ProtectedFiles ledger = ledgerFilesIn(ledgerFolder);
  if (!path || *path == "-") {
    // A descriptor closed at the start leads to /dev/null by now (secureStandardDescriptors), so
    // writing would succeed and the data would be lost without an error.
    if (standardOutputWasClosed()) return Error{FileCode::None, prefixed(command, "standard output is closed; give --output FILE")};
    return CommandOutput(std::make_unique<StandardOutputSink>(), std::string(kStandardOutput));
  }
  const std::string name = escapedText(*path);
  if (reachesProtectedFile(ledger, *path)) {
    return Error{FileCode::None, prefixed(command, name + " is a file of the ledger; choose another --output")};
  }
  Result<std::unique_ptr<OutputSink>> file = makeSystemOutputDevices(ledger)->createFile(*path);
  if (!file) return Error{FileCode::None, prefixed(command, name + " cannot be written: " + quoteAsError(fileCodeOf(file.error())))};
  return CommandOutput(std::move(file).value(), name);
}

std::string CommandOutput::failedWrite(std::string_view command, const Error& error) const {
  return prefixed(command, name_ + " could not be written: " + quoteAsError(fileCodeOf(error)));
}

}  // namespace tk
