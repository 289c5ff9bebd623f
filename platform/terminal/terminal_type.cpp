// The terminal type's capabilities, read through the low-level terminfo
// calls (kept apart from the curses backend: <term.h> defines a macro for
// every capability name).
#include "platform/terminal/terminal_type.h"

#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace tk {

Status checkTerminalType(const std::string& type, int fd) {
  const std::string shown = type.empty() ? "(none)" : type;
  if (type.empty()) return Error{FileCode::None, "the terminal type is not known: " + shown};
  TERMINAL* const before = cur_term;
  int found = 0;
  if (setupterm(type.c_str(), fd, &found) != OK) {
    set_curterm(before);
    return Error{FileCode::None, "the terminal type is not known: " + shown};
  }
  TERMINAL* const described = cur_term;
  const char* const address = tigetstr(const_cast<char*>("cup"));
  const bool placesCursor = address != nullptr && address != reinterpret_cast<char*>(-1) && *address != '\0';
  set_curterm(before);
  del_curterm(described);
  if (!placesCursor) {
    return Error{FileCode::None, "the terminal type " + shown +
                        " cannot place the cursor on the screen; start the program in a terminal that can, with "
                        "TERM set to its type (such as xterm-256color)"};
  }
  return Status{};
}

}  // namespace tk
