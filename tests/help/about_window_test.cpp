// The about window and the closing window, driven through the scripted
// terminal: their cells against their layouts, and their one way out.
#include <gtest/gtest.h>

#include <sstream>

#include "help/about_window.h"
#include "help_session.h"

namespace tk::test {
namespace {

// The about window, 16 rows by 70 columns from screen row 5, column 6.
constexpr const char* kAboutPicture = R"pic(
█▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█
█                                                                    █
█                                                                    █
█                                                                    █
█               ┌───────────────────────────────────┐                █
█               │            Tallykeeper            │                █
█               │                                   │                █
█               │         Compiled 09/06/94         │                █
█               │                                   │                █
█               │                                   │                █
█               └───────────────────────────────────┘                █
█                                                                    █
█                                Ok                                  █
█                                                                    █
█                                                                    █
█▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█)pic";

// The closing window below its menu bar; each line: the row number, one
// blank, the row from column 1.
constexpr const char* kClosingPicture = R"pic(
 1 
 2 
 3 
 4       Thank you for using Tallykeeper!                                        ▄
 5   ─────────────────────────────────────────────────────────────────────────── █
 6                                                                               █
 7                                                                               █
 8   ─────────────────────────────────────────────────────────────────────────── █
 9                                                                               █
10                                                                               █
11                                                                               █
12                                                                               █
13   ─────────────────────────────────────────────────────────────────────────── █
14                                                                               █
15   ─────────────────────────────────────────────────────────────────────────── █
16       Every effort has been made by the author to ensure data integrity and   █
17    hardware compatibility.  However, the author is NOT liable for any loss of █
18    data or hardware as a result of using this program.                        █
19   ─────────────────────────────────────────────────────────────────────────── █
20       The author certifies the ORIGINAL COMPILED PROGRAM 100% VIRUS FREE      █
21   ─────────────────────────────────────────────────────────────────────────── █
22                                                                               █
23                                                                               █
24   ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀
25 
)pic";

// Splits a picture into rows, entry 0 being its top row. With numbered set, the first three bytes,
// a two-character row number and a blank, are cut off; they are plain ASCII, so no box character
// is split. A line of three bytes or fewer becomes an empty entry instead of being dropped, which
// keeps entry n - 1 on screen row n.
std::vector<std::string> linesOf(const char* picture, bool numbered) {
  std::vector<std::string> lines;
  std::istringstream in(picture);
  std::string line;
  std::getline(in, line);  // the picture starts on the line after its opening
  while (std::getline(in, line)) lines.push_back(numbered ? (line.size() > 3 ? line.substr(3) : "") : line);
  return lines;
}

// Takes the text of all 25 screen rows, so two moments can be compared with one EXPECT_EQ. It
// holds characters only; colours need their own checks.
std::vector<std::string> shownRows(const ScriptedTerminal& terminal) {
  std::vector<std::string> rows;
  for (int row = 1; row <= 25; ++row) rows.push_back(terminal.rowText(row));
  return rows;
}

// With nothing sent, run() yields a value because the window is still waiting when the script is
// used up, and the screen can be inspected as it was drawn.
TEST(AboutWindow, ShowsItsFrameBoxAndTextsCentred) {
  HelpSession session;
  EXPECT_TRUE(session.terminal.run([&] { AboutWindow(session.windows); }).has_value());
  const ScriptedTerminal& shown = session.terminal;
  // Picture row n lands on screen row n + 4: the "Ok" of picture row 13 is expected on screen row
  // 17.
  expectRows(shown, 5, 6, 70, linesOf(kAboutPicture, false), 16);
  // The button is wider than its word: ten cells, columns 35 to 44, share one colour.
  expectColour(shown, 17, 35, "    Ok    ", 0x2F);
  expectColour(shown, 5, 6, "█▀▀", 0x71);
  expectColour(shown, 10, 35, "Tallykeeper", 0x71);
  expectColour(shown, 12, 32, "Compiled 09/06/94", 0x70);
  expectColour(shown, 9, 22, "┌─", 0x70);
  // A blank cell inside the box, where the text checks say nothing about the colour.
  EXPECT_EQ(shown.attrAt(14, 40), 0x70);
  EXPECT_EQ(shown.rowText(4), std::string(80, ' ')) << "the window stands on rows 5 to 20";
  EXPECT_EQ(shown.text(21, 1, 80), std::string(80, ' '));
  // Exactly one placement, on the button, so opening the window does not move the pointer a second
  // time.
  EXPECT_EQ(shown.pointerPlacements(), std::vector<ScriptedTerminal::Point>({{17, 40}}));
}

// A run() that has a value means the window still waited at the end of the script; an empty one
// means AboutWindow returned. The two halves test these outcomes in turn.
TEST(AboutWindow, OnlyItsOkButtonClosesIt) {
  {
    HelpSession session;
    // Column 34 is the cell just left of the button, so this click pins the button's left edge.
    session.terminal.send("Esc Tab Space F1 \"q\" Click@17,34 Click@3,40 Alt+X");
    EXPECT_TRUE(session.terminal.run([&] { AboutWindow(session.windows); }).has_value()) << "the window closed";
    EXPECT_EQ(session.terminal.text(10, 35, 11), "Tallykeeper");
  }
  // Column 44 is the button's last cell (35 + 10 - 1). The Esc ahead of that click shows that an
  // ignored key leaves the button working.
  for (const char* way : {"Enter", "Click@17,40", "Esc Click@17,44"}) {
    SCOPED_TRACE(way);
    HelpSession session;
    const std::vector<std::string> before = shownRows(session.terminal);
    session.terminal.send(way);
    EXPECT_FALSE(session.terminal.run([&] { AboutWindow(session.windows); }).has_value()) << "the window stayed open";
    // The snapshot is compared after a redraw, so the test does not demand that closing alone
    // repaints the terminal.
    session.windows.redraw();
    EXPECT_EQ(shownRows(session.terminal), before) << "the screen under it was not restored";
  }
}

// The picture checks characters from row 3 down; the menu bar and the colours are checked one by
// one.
TEST(ClosingWindow, ShowsItsTextsLinesAndShadow) {
  HelpSession session;
  EXPECT_TRUE(session.terminal.run([&] { ClosingWindow(session.windows); }).has_value());
  const ScriptedTerminal& shown = session.terminal;
  const std::vector<std::string> rows = linesOf(kClosingPicture, true);
  // Entry 2 is screen row 3, and 25 - 2 leaves 23 rows. Rows 1 and 2 are blank in the picture
  // although row 2 shows the menu title, so they are left out here.
  expectRows(shown, 3, 1, 80, std::vector<std::string>(rows.begin() + 2, rows.end()), 23);
  EXPECT_EQ(shown.rowText(1), std::string(80, ' '));
  EXPECT_EQ(shown.text(2, 1, 18), " Quit Tallykeeper ");
  expectColour(shown, 4, 7, "Thank you for using Tallykeeper!", 0x71);
  expectColour(shown, 17, 52, "NOT", 0x74);
  expectColour(shown, 20, 58, "100% VIRUS FREE", 0x74);
  expectColour(shown, 16, 7, "Every effort", 0x70);
  expectColour(shown, 13, 3, "───", 0x70);
  // The shadow's three pieces: its top end, its right side in column 79 and its bottom edge on row
  // 24, all in one colour.
  expectColour(shown, 4, 79, "▄", 0x30);
  expectColour(shown, 23, 79, "█", 0x30);
  expectColour(shown, 24, 3, "▀▀▀", 0x30);
  // Column 15 lies within the 18 cells of the menu title, the way to the exit entry.
  EXPECT_EQ(shown.pointerPlacements(), std::vector<ScriptedTerminal::Point>({{2, 15}}));
}

TEST(ClosingWindow, OnlyItsExitEntryClosesIt) {
  {
    HelpSession session;
    // Enter alone does nothing here, and a menu opened by F10 or Alt+Q and left by Esc must not
    // count as a choice.
    session.terminal.send("Esc Enter Tab F1 \"x\" Click@12,40 F10 Esc Alt+Q Esc");
    EXPECT_TRUE(session.terminal.run([&] { ClosingWindow(session.windows); }).has_value()) << "the window closed";
    EXPECT_EQ(session.terminal.text(4, 7, 32), "Thank you for using Tallykeeper!");
  }
  // Each way first opens the menu and then picks its entry; with the mouse, the entry is clicked
  // on row 4, below the title on row 2.
  for (const char* way : {"F10 Enter", "Alt+Q Enter", "Click@2,15 Click@4,4"}) {
    SCOPED_TRACE(way);
    HelpSession session;
    const std::vector<std::string> before = shownRows(session.terminal);
    session.terminal.send(way);
    EXPECT_FALSE(session.terminal.run([&] { ClosingWindow(session.windows); }).has_value()) << "the window stayed open";
    session.windows.redraw();
    EXPECT_EQ(shownRows(session.terminal), before) << "the screen under it was not restored";
  }
}

}  // namespace
}  // namespace tk::test
