// Where the owner identifier of the run comes from, in this order: the first
// line of the file given with --owner-file (an explicit choice wins), the
// environment variable TALLYKEEPER_OWNER, or, when neither is given and
// standard input is a terminal, a question asked before the screen starts,
// answered without echo. The value found is installed as the owner secret
// (platform/storage/owner_secret.h): padded with blanks to 7 characters,
// refused when longer (never cut) or empty. It is never shown or written.
#pragma once

#include <optional>
#include <string>

#include "platform/result.h"

namespace tk {

inline constexpr const char* kOwnerEnvironmentVariable = "TALLYKEEPER_OWNER";
inline constexpr const char* kOwnerPrompt = "Owner identifier: ";

// Finds the identifier and installs it. The environment variable is removed
// from the environment once read, so that no program started later (the
// command interpreter) inherits it. The error text says what was wrong, for
// the start-up to show before it ends the program.
Status obtainOwnerIdentifier(const std::optional<std::string>& ownerFile);

// The same, asking on the given terminal descriptors instead of standard
// input and standard error.
Status obtainOwnerIdentifier(const std::optional<std::string>& ownerFile, int terminalInput,
                             int terminalOutput);

}  // namespace tk
