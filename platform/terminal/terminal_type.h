// Whether a terminal type can show the program: looked up in the terminal
// description database before curses takes the terminal over, so that a
// refusal leaves the terminal untouched.
#pragma once

#include <string>

#include "platform/result.h"

namespace tk {

// Refuses a type that is not known, and one that cannot put the cursor at
// a row and column (such as "dumb": the screen would stay blank while keys
// act on the ledger). `type` empty: no type was given. `fd` is the
// terminal the type describes.
Status checkTerminalType(const std::string& type, int fd);

}  // namespace tk
