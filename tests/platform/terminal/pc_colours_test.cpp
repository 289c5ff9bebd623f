// PC attributes as terminal colours: the PC colour order becomes the ANSI
// order, and terminals with fewer colours get the nearest sensible look.
#include "platform/terminal/pc_colours.h"

#include <gtest/gtest.h>

namespace tk::pc_colours {
namespace {

TEST(PcColours, PcOrderBecomesTerminalOrder) {
  // black blue green cyan red magenta brown grey, then the bright ones
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(terminalColour(pc), expected[pc]) << pc;
}

TEST(PcColours, StyleByNumberOfColours) {
  struct Case {
    Attr attr;
    int colours;
    TerminalStyle style;
  };
  const Case cases[] = {
      {0x1E, 256, {11, 4, false, false}},  // yellow on blue
      {0x4F, 16, {15, 1, false, false}},   // white on red
      {0xC0, 16, {0, 9, false, false}},    // black on light red: a bright background
      {0x07, 16, {7, 0, false, false}},
      {0x1E, 8, {3, 4, true, false}},      // yellow is bold brown
      {0xC0, 8, {0, 1, false, false}},     // the bright background is dropped
      {0x70, 0, {-1, -1, false, true}},    // black on grey: reverse video
      {0x0F, 0, {-1, -1, true, false}},
      {0x07, 0, {-1, -1, false, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(styleFor(c.attr, c.colours), c.style) << int(c.attr) << " in " << c.colours;
}

}  // namespace
}  // namespace tk::pc_colours
