// The fixed items of a layout, drawn with the box and block characters of
// code page 437.
#include "platform/window/layout_items.h"

#include <algorithm>

namespace tk {

void drawItem(WindowArea& area, const FillItem& fill) {
  area.fill(fill.row, fill.col, fill.height, fill.width, fill.ch, fill.attr);
}

void drawItem(WindowArea& area, const TextItem& text) { area.put(text.row, text.col, text.text, text.attr); }

// Later steps overwrite earlier ones: sides and corners first, then divider rows with their tees
// on the sides, and the column dividers last, since their joints depend on all the horizontal
// lines.
void drawItem(WindowArea& area, const BoxItem& box) {
  // The cells strictly between the sides: left 1 and right 10 leave 8, so the horizontal fills
  // never touch the corners.
  const int inner = box.right - box.left - 1;
  const auto at = [&](int row, int col, uint8_t ch) { area.put(row, col, ch, box.attr); };
  area.fill(box.top, box.left + 1, 1, inner, cp437::kBoxHorizontal, box.attr);
  area.fill(box.bottom, box.left + 1, 1, inner, cp437::kBoxHorizontal, box.attr);
  area.fill(box.top + 1, box.left, box.bottom - box.top - 1, 1, cp437::kBoxVertical, box.attr);
  area.fill(box.top + 1, box.right, box.bottom - box.top - 1, 1, cp437::kBoxVertical, box.attr);
  at(box.top, box.left, cp437::kBoxTopLeft);
  at(box.top, box.right, cp437::kBoxTopRight);
  at(box.bottom, box.left, cp437::kBoxBottomLeft);
  at(box.bottom, box.right, cp437::kBoxBottomRight);
  for (const int row : box.dividerRows) {
    area.fill(row, box.left + 1, 1, inner, cp437::kBoxHorizontal, box.attr);
    // Replaces the side's vertical character where the divider row meets it.
    at(row, box.left, cp437::kBoxTeeLeft);
    at(row, box.right, cp437::kBoxTeeRight);
  }
  const auto crossesRow = [&](int row) {
    return row == box.top || row == box.bottom ||
           std::find(box.dividerRows.begin(), box.dividerRows.end(), row) != box.dividerRows.end();
  };
  // Whether a divider line leaves the cell (row, col) upwards or downwards:
  // two dividers of one column that meet at a row join there as one line.
  const auto lineGoes = [&](int row, int col, int step) {
    return std::any_of(box.dividerColumns.begin(), box.dividerColumns.end(), [&](const BoxColumnDivider& d) {
      // One divider must cover both the cell and its neighbour. With dividers over rows 1 to 5 and
      // 5 to 9 of one column, row 5 goes up through the first and down through the second, which
      // makes a cross.
      return d.col == col && row >= d.fromRow && row <= d.toRow && row + step >= d.fromRow && row + step <= d.toRow;
    });
  };
  for (const BoxColumnDivider& divider : box.dividerColumns) {
    for (int row = divider.fromRow; row <= divider.toRow; ++row) {
      uint8_t ch = cp437::kBoxVertical;
      // Only a row with a horizontal line needs a joint. In a box from row 1 to 9, a divider over
      // the same rows gets a tee down at 1 and a tee up at 9.
      if (crossesRow(row)) {
        const bool up = lineGoes(row, divider.col, -1), down = lineGoes(row, divider.col, 1);
        ch = up && down ? cp437::kBoxCross : down ? cp437::kBoxTeeDown : cp437::kBoxTeeUp;
      }
      at(row, divider.col, ch);
    }
  }
}

void drawItem(WindowArea& area, const BlockFrameItem& frame) {
  const int inner = frame.right - frame.left - 1;
  const int height = frame.bottom - frame.top + 1;
  area.fill(frame.top, frame.left + 1, 1, inner, cp437::kUpperHalfBlock, frame.attr);
  area.fill(frame.bottom, frame.left + 1, 1, inner, cp437::kLowerHalfBlock, frame.attr);
  // Runs over the full height, so the left corners are full blocks whichever form the right side
  // takes.
  area.fill(frame.top, frame.left, height, 1, cp437::kFullBlock, frame.attr);
  if (frame.halfRightCorners) {
    area.put(frame.top, frame.right, cp437::kUpperHalfBlock, frame.attr);
    // The corners have their own characters here, so two rows fewer are filled: a frame from row 1
    // to 5 has height 5 and fills rows 2 to 4.
    area.fill(frame.top + 1, frame.right, height - 2, 1, cp437::kFullBlock, frame.attr);
    area.put(frame.bottom, frame.right, cp437::kLowerHalfBlock, frame.attr);
  } else {
    area.fill(frame.top, frame.right, height, 1, cp437::kFullBlock, frame.attr);
  }
}

// The shadow lies outside the rectangle, one column to the right and one row below. For rows 2 to
// 5 and columns 3 to 10, column 11 gets a lower half at row 2 and full blocks at rows 3 to 5, and
// row 6 gets upper halves from column 4 to 11.
void drawItem(WindowArea& area, const ShadowItem& shadow) {
  const int col = shadow.right + 1;
  area.put(shadow.top, col, cp437::kLowerHalfBlock, shadow.attr);
  area.fill(shadow.top + 1, col, shadow.bottom - shadow.top, 1, cp437::kFullBlock, shadow.attr);
  area.fill(shadow.bottom + 1, shadow.left + 1, 1, shadow.right - shadow.left + 1, cp437::kUpperHalfBlock, shadow.attr);
}

}  // namespace tk
