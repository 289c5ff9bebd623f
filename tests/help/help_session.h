// A window service on the scripted terminal for the help and about tests,
// with the screen compared against pictures written as UTF-8 text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/display/cp437.h"
#include "platform/scripted/scripted_terminal.h"
#include "platform/values/clock.h"
#include "platform/window/window_service.h"

namespace tk::test {

struct HelpSession {
  ScriptedTerminal terminal;
  ManualClock clock{70744, 1};
  WindowService windows{terminal, clock};
};

// A picture row as the terminal shows it: UTF-8, with the help texts' step
// marker "◊◊" standing for the bytes CFh 05h, padded with blanks to `width`.
inline std::string shownText(std::string_view pictured, size_t width) {
  std::string text;
  size_t cells = 0;
  const std::string marker = "◊◊";
  for (size_t i = 0; i < pictured.size();) {
    if (pictured.substr(i, marker.size()) == marker) {
      text += cp437::toUtf8("\xCF\x05");
      i += marker.size();
      cells += 2;
      continue;
    }
    const unsigned char lead = static_cast<unsigned char>(pictured[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    text += pictured.substr(i, length);
    i += length;
    ++cells;
  }
  for (; cells < width; ++cells) text += ' ';
  return text;
}

// The number of screen cells of a picture text.
inline int cellCount(std::string_view pictured) {
  int cells = 0;
  for (unsigned char c : pictured) cells += (c & 0xC0) != 0x80;
  return cells;
}

// Compares rows `top`.. of the shown screen, from column `left`, with the
// picture's lines (missing lines are blank).
inline void expectRows(const ScriptedTerminal& terminal, int top, int left, int width,
                       const std::vector<std::string>& lines, int rowCount) {
  for (int i = 0; i < rowCount; ++i) {
    const std::string expected = shownText(i < static_cast<int>(lines.size()) ? lines[i] : "", width);
    EXPECT_EQ(terminal.text(top + i, left, width), expected) << "row " << top + i;
  }
}

// Every cell of the text at (row, col) has `attr`.
inline void expectColour(const ScriptedTerminal& terminal, int row, int col, std::string_view pictured, Attr attr) {
  const int cells = cellCount(pictured);
  EXPECT_EQ(terminal.text(row, col, cells), shownText(pictured, 0)) << "text at " << row << "," << col;
  for (int i = 0; i < cells; ++i) {
    EXPECT_EQ(terminal.attrAt(row, col + i), attr) << "colour of \"" << pictured << "\" at " << row << "," << col + i;
  }
}

}  // namespace tk::test
