// The screen buffer: cells written with clipping at the screen's edges.
#include "platform/display/screen.h"

namespace tk {

// Keeps the screen as one row-major vector of cells, so row 2, column 1 is index 80. Drawing goes
// through the put overloads, which drop what lies outside, while at() computes its index unchecked
// and needs a position that inside() accepts. Resizing discards the old picture.
ScreenBuffer::ScreenBuffer(int rows) : rows_(rows), cells_(static_cast<size_t>(rows * kColumns)) {}

void ScreenBuffer::resize(int rows, Attr attr) {
  rows_ = rows;
  cells_.assign(static_cast<size_t>(rows * kColumns), Cell{' ', attr});
}

const Cell& ScreenBuffer::at(int row, int col) const {
  return cells_[static_cast<size_t>((row - 1) * kColumns + (col - 1))];
}

Cell& ScreenBuffer::at(int row, int col) { return cells_[static_cast<size_t>((row - 1) * kColumns + (col - 1))]; }

// Bytes left of column 1 are skipped, not shifted: "ABCD" at column -1 shows C in column 1 and D
// in column 2.
void ScreenBuffer::put(int row, int col, std::string_view bytes, Attr attr) {
  if (row < 1 || row > rows_) return;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int c = col + static_cast<int>(i);
    if (c > kColumns) break;
    if (c >= 1) at(row, c) = Cell{static_cast<uint8_t>(bytes[i]), attr};
  }
}

void ScreenBuffer::put(int row, int col, uint8_t ch, Attr attr) {
  if (inside(row, col)) at(row, col) = Cell{ch, attr};
}

void ScreenBuffer::fill(int top, int left, int height, int width, uint8_t ch, Attr attr) {
  for (int r = top; r < top + height; ++r)
    for (int c = left; c < left + width; ++c) put(r, c, ch, attr);
}

void ScreenBuffer::clear(Attr attr) { cells_.assign(cells_.size(), Cell{' ', attr}); }

std::string ScreenBuffer::rowText(int row) const { return text(row, 1, kColumns); }

std::string ScreenBuffer::text(int row, int col, int width) const {
  std::string out;
  // A negative width counts as 0, since cast to size_t it would ask for an enormous reserve.
  out.reserve(static_cast<size_t>(width > 0 ? width : 0));
  for (int c = col; c < col + width; ++c)
    out += inside(row, c) ? static_cast<char>(at(row, c).ch) : ' ';
  return out;
}

}  // namespace tk
