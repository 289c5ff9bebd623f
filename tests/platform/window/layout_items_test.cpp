// The fixed items of a layout as they come out on the screen: boxes with
// divider rows and columns and their junctions, shadows, block frames, the
// order they are drawn in, and clipping at the window's edges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo_window.h"

namespace tk::test {
namespace {

constexpr Attr kPanel = colour(PcColour::Black, PcColour::LightGrey);
constexpr Attr kLines = colour(PcColour::Red, PcColour::LightGrey);
constexpr Attr kShadow = colour(PcColour::Black, PcColour::Cyan);

// A window of 12 rows and 30 columns standing at screen row 3, column 5,
// over a screen of dots, so that what a layout draws outside it shows.
class LayoutItems : public ::testing::Test {
 protected:
  void open(WindowLayout layout) {
    session.windows.screen().fill(1, 1, 25, 80, '.', 0x07);
    layout.top = 3;
    layout.left = 5;
    layout.height = 12;
    layout.width = 30;
    layout.baseColour = kPanel;
    window = session.windows.open(std::move(layout));
    session.windows.redraw();
  }
  // Rows of the window from its row `first`, its columns 1 to `width`.
  std::vector<std::string> rows(int first, int count, int width) const {
    return session.terminal.rectangle(first + 2, 5, count, width);
  }
  Session session;
  std::unique_ptr<Window> window;
};

TEST_F(LayoutItems, ABoxJoinsItsDividerRowsAndColumnsAtEveryCrossing) {
  WindowLayout layout;
  // Columns: one from a divider row to the bottom, one from the top to a
  // divider row, one across the whole box.
  layout.boxes = {BoxItem{1, 1, 7, 20, kLines, {3, 5}, {{6, 3, 7}, {11, 1, 5}, {16, 1, 7}}}};
  open(std::move(layout));
  const std::vector<std::string> expected = {
      "┌─────────┬────┬───┐",
      "│         │    │   │",
      "├────┬────┼────┼───┤",
      "│    │    │    │   │",
      "├────┼────┴────┼───┤",
      "│    │         │   │",
      "└────┴─────────┴───┘",
  };
  EXPECT_EQ(rows(1, 7, 20), expected);
  EXPECT_EQ(session.terminal.attrAt(3, 5), kLines);
  EXPECT_EQ(session.terminal.attrAt(5, 15), kLines);  // a junction
  EXPECT_EQ(session.terminal.attrAt(4, 6), kPanel);   // inside: the window's own colour
}

TEST_F(LayoutItems, TwoDividersOfOneColumnMeetingAtARowJoinAsOneLine) {
  WindowLayout layout;
  layout.boxes = {BoxItem{1, 1, 5, 9, kLines, {3}, {{5, 1, 3}, {5, 3, 5}}}};
  open(std::move(layout));
  const std::vector<std::string> expected = {
      "┌───┬───┐", "│   │   │", "├───┼───┤", "│   │   │", "└───┴───┘",
  };
  EXPECT_EQ(rows(1, 5, 9), expected);
}

TEST_F(LayoutItems, AShadowFallsRightAndBelowOffsetByHalfACell) {
  WindowLayout layout;
  layout.fills = {FillItem{2, 3, 4, 8, ' ', kLines}};
  layout.shadows = {ShadowItem{2, 3, 5, 10, kShadow}};
  open(std::move(layout));
  const std::vector<std::string> expected = {
      "            ",
      "          ▄ ",
      "          █ ",
      "          █ ",
      "          █ ",
      "   ▀▀▀▀▀▀▀▀ ",
  };
  EXPECT_EQ(rows(1, 6, 12), expected);
  for (int col = 4; col <= 11; ++col) EXPECT_EQ(session.terminal.attrAt(8, col + 4), kShadow) << col;
  EXPECT_EQ(session.terminal.attrAt(8, 3 + 4), kPanel);   // under the panel's first column: no shadow
  EXPECT_EQ(session.terminal.attrAt(7, 10 + 4), kLines);  // the panel itself is left alone
}

TEST_F(LayoutItems, BlockFramesHaveFullOrHalfRightCorners) {
  WindowLayout layout;
  layout.blockFrames = {BlockFrameItem{1, 1, 4, 8, kLines}, BlockFrameItem{6, 1, 9, 8, kLines, true}};
  open(std::move(layout));
  const std::vector<std::string> expected = {
      "█▀▀▀▀▀▀█", "█      █", "█      █", "█▄▄▄▄▄▄█", "        ",
      "█▀▀▀▀▀▀▀", "█      █", "█      █", "█▄▄▄▄▄▄▄",
  };
  EXPECT_EQ(rows(1, 9, 8), expected);
}

TEST_F(LayoutItems, TextsGoOverBoxesAndNothingLeavesTheWindow) {
  WindowLayout layout;
  // A box on the window's edges with its shadow, which falls outside, and
  // a title on the top line that runs past the right edge.
  layout.boxes = {BoxItem{1, 1, 12, 30, kLines}};
  layout.shadows = {ShadowItem{1, 1, 12, 30, kShadow}};
  layout.texts = {TextItem{1, 25, " TITLE ", kPanel}};
  open(std::move(layout));
  EXPECT_EQ(session.terminal.text(3, 28, 7), "─ TITLE");
  EXPECT_EQ(session.terminal.text(3, 35, 1), ".");                    // right of the window
  EXPECT_EQ(session.terminal.text(15, 5, 31), std::string(31, '.'));  // below it
  std::string bottom = ".└";
  for (int i = 0; i < 28; ++i) bottom += "─";
  EXPECT_EQ(session.terminal.text(14, 4, 32), bottom + "┘.");
}

}  // namespace
}  // namespace tk::test
