// What a subcommand tells the user on standard error, in one wording for
// all: "tallykeeper: TEXT" for a refusal or a notice, and for a usage error
// "tallykeeper: COMMAND: REASON" and "Try 'tallykeeper COMMAND --help'.". Texts quoted from
// outside (file names, arguments, fields) are escaped by the caller with
// escapedText or quotedValue (platform/values/quoted_text.h), so that no
// message acts on the terminal. Exit codes: command_line.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tk {

inline constexpr std::string_view kProgramName = "tallykeeper";

// One line "tallykeeper: TEXT" on standard error.
void say(std::string_view text);

// say(text); answers kExitRefused, for `return refuse(...)`.
int refuse(std::string_view text);

// The reason of a usage error of `command` ("" for the program itself) and
// where its help is; answers kUsageExitCode.
int usageError(std::string_view command, std::string_view reason);

// A number of records in a message: "1 record", "1,234 records".
std::string recordCount(int64_t records);

}  // namespace tk
