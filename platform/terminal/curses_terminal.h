// The terminal backend for a real terminal, over ncursesw: with
// terminal_type.cpp, the only code of the program that talks to curses.
//
// What it shows: the screen at the top left of the terminal, each code page
// 437 byte as its Unicode character (a UTF-8 locale is chosen for the
// character type; without one, plain ASCII stand-ins), each PC attribute in
// the terminal's colours (see pc_colours.h). Only cells that changed since
// the last present are written.
//
// Sizes: a terminal smaller than 80 x 25 shows a notice instead of the
// screen until it is made large enough; keys and clicks typed meanwhile are
// dropped, since the user cannot see what they would act on. A screen of
// more rows than the terminal has (50-row mode on a terminal of 25 to 49
// rows) is shown as a band of the terminal's height that follows the text
// cursor, and stays where it is while the cursor is hidden; clicks are
// taken in screen rows. Every resize is reported as key::kResize.
//
// Input: keys and mouse events become the codes of platform/display/keys.h
// through InputDecoder, which also knows the key sequences of the common
// terminals that the terminal type does not describe. The escape delay is 25 ms, so that Esc alone is Esc
// and Esc with a letter sent together (as terminals send Alt+letter) is
// Alt+letter. Ctrl+PgUp and Ctrl+PgDn are found through the terminal's
// extended key names (kPRV5, kNXT5). The mouse reports presses, releases
// and, where the terminal can (xterm's button-event tracking), motion while
// a button is down; a button held still repeats from InputDecoder's timer.
// A terminal cannot move the real mouse pointer: placePointer only records.
// The bell stands for every tone.
//
// Ending: the terminal is restored when the backend is destroyed and, through
// terminal_guard, on every other way out. A terminating signal or a hangup
// of the terminal is acted on in nextEvent: the terminal is restored, the
// shutdown hooks run and the program ends as the signal ends it.
#pragma once

#include <memory>
#include <string>

#include "platform/result.h"
#include "platform/display/terminal.h"

namespace tk {

class CursesTerminal final : public Terminal {
 public:
  struct Options {
    int inputFd = 0;           // the terminal to read and draw on
    int outputFd = 1;
    std::string terminalType;  // empty: the TERM of the environment
  };

  // Takes over the terminal. Fails, leaving the terminal untouched, when the
  // files are not a terminal, the terminal type is unknown or cannot place
  // the cursor (checkTerminalType), or another CursesTerminal is open.
  static Result<std::unique_ptr<CursesTerminal>> open(const Options& options);
  static Result<std::unique_ptr<CursesTerminal>> open() { return open(Options{}); }
  ~CursesTerminal() override;

  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  void present(const ScreenBuffer& screen, int cursorRow, int cursorCol) override;
  std::optional<InputEvent> nextEvent(bool wait) override;
  void tone(int hertz, int hundredths) override;
  void placePointer(int row, int col) override;
  int availableRows() const override;

  // Where the program last placed the pointer; 0, 0 before it did.
  int pointerRow() const;
  int pointerCol() const;
  // How many bells have sounded.
  int bellCount() const;
  // True while the terminal is smaller than 80 x 25 and shows the notice.
  bool tooSmall() const;

 private:
  struct Impl;
  explicit CursesTerminal(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tk
