// A terminal backend: shows a ScreenBuffer, delivers key and mouse events,
// sounds the bell. The ncurses backend drives a real terminal; the scripted
// backend replays a script of events for tests.
#pragma once

#include <optional>

#include "platform/display/screen.h"

namespace tk {

// One key or mouse event.
// - A typed character arrives as its code page 437 byte (32..255); one
//   without a code page 437 form arrives as key::kUnmappable (the window
//   service refuses it with a beep).
// - A click of the left button is key::kMouseLeft; a second click on the
//   same cell within the click interval arrives as key::kMouseDoubleClick
//   (the first may or may not have arrived as kMouseLeft before it). While a
//   button stays down after its click, kMouseLeftHeld / kMouseRightHeld
//   repeat at the pointer's cell. key::kResize tells that the terminal's
//   size changed (the service shows the screen again).
struct InputEvent {
  int key = 0;  // a code of platform/display/keys.h, or a code page 437 byte
  int row = 0;  // for mouse events: the screen cell, from 1
  int col = 0;
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Shows the screen; `cursorRow`/`cursorCol` 0 hides the text cursor.
  virtual void present(const ScreenBuffer& screen, int cursorRow, int cursorCol) = 0;
  // The next event; with `wait` false, nothing when no event is waiting.
  virtual std::optional<InputEvent> nextEvent(bool wait) = 0;
  // The PC speaker tone (the bell on a terminal).
  virtual void tone(int hertz, int hundredths) = 0;
  // Records where the program wants the mouse pointer.
  virtual void placePointer(int row, int col) = 0;
  // How many rows the terminal can show; 50-row mode uses them when it can.
  virtual int availableRows() const = 0;
};

}  // namespace tk
