// Input queue, presenting the screen, and saved screen areas.
#include "platform/window/service_core.h"

#include "platform/display/keys.h"

namespace tk {

// Keeps screen rectangles for later restoring, and stands between the terminal and the windows for
// output and input. Events read ahead by eventWaiting() stay in the queue, which nextEvent() and
// pollEvent() empty before anything newer is read. The screen is presented before the terminal is
// asked for input, so the user sees what a key will act on.
void SavedArea::save(const ScreenBuffer& screen, int top, int left, int height, int width) {
  top_ = top;
  left_ = left;
  height_ = height;
  width_ = width;
  cells_.clear();
  cells_.reserve(static_cast<size_t>(height > 0 && width > 0 ? height * width : 0));
  for (int r = top; r < top + height; ++r)
    for (int c = left; c < left + width; ++c) cells_.push_back(screen.inside(r, c) ? screen.at(r, c) : Cell{});
}

void SavedArea::restore(ScreenBuffer& screen) const {
  size_t i = 0;
  // The index advances for cells off the screen too, matching the blank cells that save() stored
  // for them; both loops must run in the same order.
  for (int r = top_; r < top_ + height_; ++r)
    for (int c = left_; c < left_ + width_; ++c, ++i)
      if (screen.inside(r, c)) screen.at(r, c) = cells_[i];
}

void ServiceCore::present(bool force) {
  if (!force && everShown_ && shown_ == screen_ && cursorRow_ == shownCursorRow_ && cursorCol_ == shownCursorCol_)
    return;
  terminal_.present(screen_, cursorRow_, cursorCol_);
  shown_ = screen_;
  shownCursorRow_ = cursorRow_;
  shownCursorCol_ = cursorCol_;
  everShown_ = true;
}

InputEvent ServiceCore::nextEvent() {
  for (;;) {
    if (!queue_.empty()) {
      const InputEvent event = queue_.front();
      queue_.pop_front();
      return event;
    }
    present();
    const std::optional<InputEvent> event = terminal_.nextEvent(true);
    if (!event) continue;
    if (event->key == key::kResize) {
      // Forced, because the buffer itself hasn't changed and present() would otherwise skip it.
      present(true);
      continue;
    }
    return *event;
  }
}

std::optional<InputEvent> ServiceCore::pollEvent() {
  if (!eventWaiting()) return std::nullopt;
  const InputEvent event = queue_.front();
  queue_.pop_front();
  return event;
}

bool ServiceCore::eventWaiting() {
  if (!queue_.empty()) return true;
  present();
  for (;;) {
    const std::optional<InputEvent> event = terminal_.nextEvent(false);
    if (!event) return false;
    if (event->key == key::kResize) {
      present(true);
      continue;
    }
    // Only looked at, not consumed: the event must stay for the next read.
    queue_.push_back(*event);
    return true;
  }
}

void ServiceCore::beep() { terminal_.tone(150, 16); }

}  // namespace tk
