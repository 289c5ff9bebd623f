// The text screen: 80 columns and 25 or 50 rows of cells, each a code page
// 437 byte and a PC text attribute (high nibble background, low nibble
// foreground). Everything the program draws goes into a ScreenBuffer; a
// terminal backend shows it. Rows and columns count from 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tk {

using Attr = uint8_t;

struct Cell {
  uint8_t ch = ' ';
  Attr attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Code page 437 bytes the program draws with.
namespace cp437 {
inline constexpr uint8_t kBoxTopLeft = 0xDA, kBoxTopRight = 0xBF, kBoxBottomLeft = 0xC0, kBoxBottomRight = 0xD9;
inline constexpr uint8_t kBoxHorizontal = 0xC4, kBoxVertical = 0xB3, kBoxTeeLeft = 0xC3, kBoxTeeRight = 0xB4;
inline constexpr uint8_t kBoxCross = 0xC5, kBoxTeeDown = 0xC2, kBoxTeeUp = 0xC1;
inline constexpr uint8_t kFullBlock = 0xDB, kLowerHalfBlock = 0xDC, kUpperHalfBlock = 0xDF;
inline constexpr uint8_t kBullet = 0x07;
}  // namespace cp437

class ScreenBuffer {
 public:
  static constexpr int kColumns = 80;

  explicit ScreenBuffer(int rows = 25);

  int rows() const { return rows_; }
  int columns() const { return kColumns; }
  // Changes the row count; the cells are cleared to blanks in `attr`.
  void resize(int rows, Attr attr = 0x07);

  bool inside(int row, int col) const { return row >= 1 && row <= rows_ && col >= 1 && col <= kColumns; }
  const Cell& at(int row, int col) const;
  Cell& at(int row, int col);

  // Writes bytes from (row, col) on; what falls outside the screen is not
  // shown, what runs past the last column is cut.
  void put(int row, int col, std::string_view bytes, Attr attr);
  void put(int row, int col, uint8_t ch, Attr attr);
  void fill(int top, int left, int height, int width, uint8_t ch, Attr attr);
  void clear(Attr attr);

  // The bytes of a row, or of `width` cells from (row, col).
  std::string rowText(int row) const;
  std::string text(int row, int col, int width) const;

  friend bool operator==(const ScreenBuffer&, const ScreenBuffer&) = default;

 private:
  int rows_;
  std::vector<Cell> cells_;
};

}  // namespace tk
