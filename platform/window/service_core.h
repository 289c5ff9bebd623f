// What the open windows share: the screen, the terminal, the clock, the
// queue of input events (keys pressed for the user come first) and the
// stack of open windows. Internal to the window service.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "platform/display/terminal.h"
#include "platform/values/clock.h"
#include "platform/display/screen.h"

namespace tk {

class OpenWindow;

// A rectangle of the screen kept to be put back later.
class SavedArea {
 public:
  void save(const ScreenBuffer& screen, int top, int left, int height, int width);
  void restore(ScreenBuffer& screen) const;

 private:
  int top_ = 1, left_ = 1, height_ = 0, width_ = 0;
  std::vector<Cell> cells_;
};

class ServiceCore {
 public:
  ServiceCore(Terminal& terminal, Clock& clock) : terminal_(terminal), clock_(clock) {}

  Terminal& terminal() { return terminal_; }
  Clock& clock() { return clock_; }
  ScreenBuffer& screen() { return screen_; }

  // Input. `nextEvent` shows the screen and waits; `pollEvent` returns
  // nothing when no event is waiting. Resize events are handled here.
  InputEvent nextEvent();
  std::optional<InputEvent> pollEvent();
  bool eventWaiting();
  void pushFront(InputEvent event) { queue_.push_front(event); }

  // Output: shows the screen when it differs from what was shown last.
  void present(bool force = false);
  void showCursor(int row, int col) {
    cursorRow_ = row;
    cursorCol_ = col;
  }
  void hideCursor() { showCursor(0, 0); }
  void beep();

  std::vector<OpenWindow*>& windows() { return windows_; }

 private:
  Terminal& terminal_;
  Clock& clock_;
  ScreenBuffer screen_{25};
  ScreenBuffer shown_{0};
  bool everShown_ = false;
  int cursorRow_ = 0, cursorCol_ = 0;
  int shownCursorRow_ = -1, shownCursorCol_ = -1;
  std::deque<InputEvent> queue_;
  std::vector<OpenWindow*> windows_;
};

}  // namespace tk
