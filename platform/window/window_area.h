// The part of the screen a window (or a drop-down menu) stands on, in its
// own rows and columns counted from 1: what is drawn there is clipped to it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/display/screen.h"

namespace tk {

class WindowArea {
 public:
  WindowArea(ScreenBuffer& screen, int top, int left, int height, int width)
      : screen_(screen), top_(top), left_(left), height_(height), width_(width) {}
  // The whole screen as one area.
  explicit WindowArea(ScreenBuffer& screen) : WindowArea(screen, 1, 1, screen.rows(), ScreenBuffer::kColumns) {}

  int height() const { return height_; }
  int width() const { return width_; }
  bool inside(int row, int col) const { return row >= 1 && row <= height_ && col >= 1 && col <= width_; }

  // Writes from (row, col) on; what falls outside the area is not shown.
  void put(int row, int col, std::string_view bytes, Attr attr);
  void put(int row, int col, uint8_t ch, Attr attr);
  // A rectangle of one character; nothing when `height` or `width` is not positive.
  void fill(int row, int col, int height, int width, uint8_t ch, Attr attr);

 private:
  ScreenBuffer& screen_;
  int top_, left_, height_, width_;
};

}  // namespace tk
