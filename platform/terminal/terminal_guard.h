// Puts the terminal back the way it was on every way out of the program:
// a normal end (the backend's own close, or an exit hook for std::exit),
// SIGTERM, SIGHUP, SIGINT and SIGQUIT, an uncaught exception
// (std::terminate), and, as a last resort, a crash (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT).
//
// A terminating signal is not acted on inside its handler: the handler
// records it and writes a byte to a self-pipe, and the terminal's input
// loop, which waits on that pipe too, ends the program from normal code
// (finishOnSignal): the terminal is restored, the shutdown hooks run (the
// program closes its files there), and the program ends as the signal would
// have ended it. A second terminating signal before that, or a crash, puts
// the terminal back from inside the handler with only async-signal-safe
// calls (the saved terminal modes through tcsetattr and a prepared reset
// sequence through write) and ends the program at once.
//
// SIGWINCH is caught here too, through the same pipe, so that a resize
// wakes the input loop.
#pragma once

#include <termios.h>

#include <functional>
#include <string>

namespace tk::terminal_guard {

// Installs the handlers, once; later calls do nothing. The curses backend
// calls it before it takes over the terminal.
void install();

// A hook run before the program ends on a signal or an uncaught exception,
// after the terminal is restored; hooks run newest first. Not run on a
// normal end, where the program closes its own files. Returns an id.
int addShutdownHook(std::function<void()> hook);
void removeShutdownHook(int id);

// How the active backend puts the terminal back: `restore` from normal
// code; the saved modes and `resetBytes`, written to `fd`, from inside a
// signal handler.
struct EmergencyReset {
  int fd = -1;
  bool haveModes = false;
  termios modes{};
  std::string resetBytes;
};
void setRestorer(std::function<void()> restore, const EmergencyReset& emergency);
// Runs the restorer, once; does nothing when there is none.
void restoreTerminal();

// A terminating signal that arrived and is not yet acted on, or 0.
int pendingSignal();
// True once after each SIGWINCH.
bool takeResize();
// Readable while a signal is waiting to be noticed; drain() empties it.
int wakeDescriptor();
void drainWake();

// Ends the program for `signal`: restores the terminal, runs the shutdown
// hooks, and ends the process as the signal does by default.
[[noreturn]] void finishOnSignal(int signal);

}  // namespace tk::terminal_guard
