// Where a subcommand writes its data: standard output, or the file that
// --output names ("-" is standard output too). Files go through the output
// devices' one way of making files (output_file.h: created 0600, never
// through a dangling link, only regular files and /dev/null, never over
// the ledger's files). Standard output is refused when it was closed at the
// start (standard_streams.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"
#include "platform/system/output_devices.h"

namespace tk {

class CommandOutput {
 public:
  // Opens the output of `command` ("report", "export") on the ledger in
  // `ledgerFolder`. The Error's text is the whole message for standard
  // error, without the program's name.
  static Result<CommandOutput> open(std::string_view command, const std::optional<std::string>& path,
                                    const std::string& ledgerFolder);

  OutputSink& sink() { return *sink_; }
  // "standard output", or the file's name escaped for a message.
  const std::string& name() const { return name_; }
  // The message for a write to the output that failed with `error`.
  std::string failedWrite(std::string_view command, const Error& error) const;

 private:
  CommandOutput(std::unique_ptr<OutputSink> sink, std::string name) : sink_(std::move(sink)), name_(std::move(name)) {}

  std::unique_ptr<OutputSink> sink_;
  std::string name_;
};

}  // namespace tk
