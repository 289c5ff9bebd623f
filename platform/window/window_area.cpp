// Drawing clipped to a window's area.
#include "platform/window/window_area.h"

namespace tk {

// Shifts window positions to screen positions, less one as both count from 1 (row 1 under top_ 5
// is screen row 5), and drops whatever falls outside the area, cell by cell.
void WindowArea::put(int row, int col, uint8_t ch, Attr attr) {
  if (inside(row, col)) screen_.put(top_ + row - 1, left_ + col - 1, ch, attr);
}

void WindowArea::put(int row, int col, std::string_view bytes, Attr attr) {
  if (row < 1 || row > height_) return;
  for (size_t i = 0; i < bytes.size(); ++i) put(row, col + static_cast<int>(i), static_cast<uint8_t>(bytes[i]), attr);
}

void WindowArea::fill(int row, int col, int height, int width, uint8_t ch, Attr attr) {
  for (int r = row; r < row + height; ++r)
    for (int c = col; c < col + width; ++c) put(r, c, ch, attr);
}

}  // namespace tk
