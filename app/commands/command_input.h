// The file a subcommand reads: a regular file named on the command line,
// or "-" (also "/dev/stdin" and "/dev/fd/N") for what the shell handed over
// on that descriptor, a pipe or a file. Anything else, a FIFO or a device
// by name (/dev/zero, a FIFO with no writer), a socket or a folder, is
// refused at once, before it is opened: it could block the command forever
// or never end.
#pragma once

#include <string>

#include "platform/result.h"

namespace tk {

class CommandInput {
 public:
  // The Error's text is the reason, naming the file (escaped).
  static Result<CommandInput> open(const std::string& path);
  ~CommandInput();
  CommandInput(CommandInput&& other) noexcept;
  CommandInput& operator=(CommandInput&&) = delete;
  CommandInput(const CommandInput&) = delete;

  int descriptor() const { return descriptor_; }
  // The name for messages, escaped: the path as given, "-" for standard input.
  const std::string& name() const { return name_; }

 private:
  CommandInput(int descriptor, bool owned, std::string name)
      : descriptor_(descriptor), owned_(owned), name_(std::move(name)) {}

  int descriptor_;
  bool owned_;  // opened here, closed here
  std::string name_;
};

}  // namespace tk
