// The "WARNING" message window and the file error report: the window's
// cells, centring and cutting of the three lines, the ways to close it, the
// screen restored under it, and the report text of the fatal-error window.
#include <gtest/gtest.h>

#include <string>

#include "app/file_error_window.h"
#include "app/message_window.h"
#include "support/app_session.h"

namespace tk::test {
namespace {

// The window is 10 x 54, centred: screen rows 8-17, columns 14-67.
constexpr int kTop = 8;
// Window row r and column c sit at kTop + r - 1 and kLeft + c - 1 on the screen, so the checks
// below add offsets counted from zero: window column 5 is kLeft + 4, screen column 18.
constexpr int kLeft = 14;

std::string blanks(size_t count) { return std::string(count, ' '); }

// A screen with something in every cell, in many colours.
void drawBackground(WindowService& windows) {
  // Each row starts 7 letters further on and has its own colour, so a cell restored from the wrong
  // row or column shows up in a comparison. Row 1 starts with 'I' (8 % 26), row 2 with 'P' (15 %
  // 26).
  for (int row = 1; row <= 25; ++row) {
    std::string text;
    for (int col = 1; col <= 80; ++col) text += static_cast<char>('A' + (row * 7 + col) % 26);
    windows.showText(row, 1, text, static_cast<Attr>(row * 9));
  }
  windows.redraw();
}

TEST(ShowMessage, DrawsTheWarningWindowCellForCell) {
  AppSession app;
  app.session.messageText.set("Disk is full", "", "Press OK");
  app.snapshot().send("Enter");
  // ranOut stays empty only if the call returned before the script was used up; the snapshot
  // queued ahead of Enter catches the window while it is still open.
  ASSERT_FALSE(app.run([&] { ShowMessage(app.windows, app.session.messageText); }).ranOut);
  const Shot& shown = app.shot(0);

  const std::string full = "█";
  std::string top = full, bottom = full, side = full + blanks(52) + full;
  // One full block plus 53 half blocks makes the 54 columns, so the right corner is a half block
  // while the left one is full.
  for (int i = 0; i < 53; ++i) top += "▀", bottom += "▄";
  EXPECT_EQ(shown.text(kTop, kLeft, 54), top);
  EXPECT_EQ(shown.text(kTop + 9, kLeft, 54), bottom);
  EXPECT_TRUE(shown.allAttr(kTop, kLeft, 1, 54, 0x74));
  EXPECT_TRUE(shown.allAttr(kTop + 9, kLeft, 1, 54, 0x74));
  for (int row = kTop + 1; row <= kTop + 8; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(shown.text(row, kLeft, 1), full);
    EXPECT_EQ(shown.text(row, kLeft + 53, 1), full);
    EXPECT_EQ(shown.attrAt(row, kLeft), 0x74);
    EXPECT_EQ(shown.attrAt(row, kLeft + 53), 0x74);
  }
  // The cells add up as 1 + 22 + 7 + 23 + 1 = 54; the odd blank goes to the right, as it does in
  // the message lines.
  EXPECT_EQ(shown.text(kTop + 1, kLeft, 54), full + blanks(22) + "WARNING" + blanks(23) + full);
  EXPECT_TRUE(shown.allAttr(kTop + 1, kLeft + 23, 1, 7, 0x7E));
  // The three lines, 45 characters each from column 5, centred.
  EXPECT_EQ(shown.text(kTop + 3, kLeft + 4, 45), blanks(16) + "Disk is full" + blanks(17));
  EXPECT_EQ(shown.text(kTop + 4, kLeft + 4, 45), blanks(45));
  EXPECT_EQ(shown.text(kTop + 5, kLeft + 4, 45), blanks(18) + "Press OK" + blanks(19));
  EXPECT_TRUE(shown.allAttr(kTop + 2, kLeft + 1, 5, 52, 0x70));  // rows 3-7 inside the borders
  EXPECT_EQ(shown.text(kTop + 6, kLeft, 54), side);
  // The button covers screen row 15, columns 36-43. The two colour checks below look at columns 35
  // and 44 to prove that it ends there, and the click cases of the next test rely on the same
  // cells.
  EXPECT_EQ(shown.text(kTop + 7, kLeft + 22, 8), "   Ok   ");
  EXPECT_TRUE(shown.allAttr(kTop + 7, kLeft + 22, 1, 8, 0x4E));
  EXPECT_EQ(shown.attrAt(kTop + 7, kLeft + 21), 0x70);
  EXPECT_EQ(shown.attrAt(kTop + 7, kLeft + 30), 0x70);
}

// Each way out: the screen under the window comes back cell for cell, the
// three lines are blank, the pointer is at row 15, column 41.
TEST(ShowMessage, ClosesOnOkOrEscAndRestoresTheScreen) {
  const struct {
    const char* name;
    const char* keys;
  } cases[] = {
      {"Enter on the button", "Enter"},
      {"Space on the button", "Space"},
      {"Esc", "Esc"},
      {"a click on the button", "Click@15,36"},
      {"a click on the button's last cell", "Click@15,43"},
      {"a click beside the button, then Esc", "Click@15,35 Click@11,20 Esc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppSession app;
    drawBackground(app.windows);
    // A copy taken before the window opens, to compare with the live screen after it has closed.
    const ScreenBuffer before = app.windows.screen();
    app.session.messageText.set("one", "two", "three");
    app.send(c.keys);
    const Outcome outcome = app.run([&] { ShowMessage(app.windows, app.session.messageText); });
    ASSERT_FALSE(outcome.ranOut) << *outcome.ranOut;
    // Nothing may be left over: in the last case, a window that closed on either click outside the
    // button would leave at least the Esc unread.
    EXPECT_EQ(app.terminal.eventsLeft(), 0u);
    EXPECT_TRUE(app.windows.screen() == before);
    EXPECT_TRUE(app.session.messageText.blank());
    EXPECT_EQ(app.terminal.pointer(), (ScriptedTerminal::Point{15, 41}));
  }
}

// Blanks at both ends of a line don't count when it is centred: "   Tea   " becomes 3 letters with
// (45 - 3) / 2 = 21 blanks on each side. Centring the 40 letters before the cut would keep them
// all, with 2 blanks in front instead of 5.
TEST(ShowMessage, ShowsLinesCentredAfterCuttingThemAt45) {
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const struct {
    const char* name;
    std::string line1, line2, line3;
    std::string shown1, shown2, shown3;
  } cases[] = {
      {"only line 3", "", "", "Press OK to return to DOS", blanks(45), blanks(45),
       blanks(10) + "Press OK to return to DOS" + blanks(10)},
      {"50 letters: the first 45 fill the line", letters.substr(0, 50), "", "", letters.substr(0, 45), blanks(45),
       blanks(45)},
      // Cut first (10 blanks and 35 letters are left), then centred.
      {"10 blanks and 40 letters", blanks(10) + letters.substr(0, 40), "", "",
       blanks(5) + letters.substr(0, 35) + blanks(5), blanks(45), blanks(45)},
      {"blanks around a word", "", "   Tea   ", "", blanks(45), blanks(21) + "Tea" + blanks(21), blanks(45)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppSession app;
    app.session.messageText.set(c.line1, c.line2, c.line3);
    app.snapshot().send("Enter");
    ASSERT_FALSE(app.run([&] { ShowMessage(app.windows, app.session.messageText); }).ranOut);
    EXPECT_EQ(app.shot(0).text(kTop + 3, kLeft + 4, 45), c.shown1);
    EXPECT_EQ(app.shot(0).text(kTop + 4, kLeft + 4, 45), c.shown2);
    EXPECT_EQ(app.shot(0).text(kTop + 5, kLeft + 4, 45), c.shown3);
    EXPECT_TRUE(app.session.messageText.blank());
  }
}

// The "File :" line is left out when the error names no file, and the "Error:" line then follows
// the cause directly.
TEST(FileErrorReport, HasCauseFileAndErrorLinesEndedByLineFeedCarriageReturn) {
  const struct {
    const char* name;
    FileErrorReport error;
    std::string cause;
    std::string text;
  } cases[] = {
      {"with the file", {FileCode::SharingViolation, "TALLYS.DAT"}, "TALLYS File could not be opened",
       "Cause: TALLYS File could not be opened\n\rFile : TALLYS.DAT\n\rError: 64 - Sharing Violation\n\r"},
      {"no file named, trailing blanks of the cause dropped", {FileCode::PathNotFound, ""},
       "TALLYS File could not be opened     ", "Cause: TALLYS File could not be opened\n\rError: 3 - Path Not Found\n\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fileErrorText(c.error, c.cause), c.text);
  }
  // The whole report is cut at 180 characters: "Cause: " takes 7 and leaves 173 for the cause, so
  // a cause this long pushes out the file and error lines.
  const std::string longCause(200, 'x');
  const std::string report = fileErrorText({FileCode::InvalidDataFile, "TALLYS.DAT"}, longCause);
  EXPECT_EQ(report, "Cause: " + std::string(173, 'x'));
}

TEST(ShowFileError, ShowsNothingAndReturnsFalseForCodeZero) {
  AppSession app;
  drawBackground(app.windows);
  // Counted after the background is drawn, so that only drawing done by the call itself could
  // change the number.
  const int presents = app.terminal.presentCount();
  // This key is there to be left unread; a window opened by mistake would consume it.
  app.send("Enter");
  // Starts as true so that the false checked below can only come from the call.
  bool shown = true;
  ASSERT_FALSE(app.run([&] { shown = ShowFileError(app.windows, {FileCode::None, "TALLYS.DAT"}, "TALLYS"); }).ranOut);
  EXPECT_FALSE(shown);
  EXPECT_EQ(app.terminal.presentCount(), presents);
  EXPECT_EQ(app.terminal.eventsLeft(), 1u);  // it waited for nothing
}

TEST(ShowFileError, ShowsTheReportUntilDismissedAndRestoresTheScreen) {
  AppSession app;
  drawBackground(app.windows);
  const ScreenBuffer before = app.windows.screen();
  app.snapshot().send("Enter");
  bool shown = false;
  ASSERT_FALSE(app.run([&] {
                   shown = ShowFileError(app.windows, {FileCode::SharingViolation, "TALLYS.DAT"},
                                         "TALLYS File could not be opened");
                 }).ranOut);
  EXPECT_TRUE(shown);
  const std::string lines[] = {"Cause: TALLYS File could not be opened", "File : TALLYS.DAT",
                               "Error: 64 - Sharing Violation"};
  // Zero means not found, since screen rows count from 1. The background holds only capital
  // letters, so it can't match the mixed-case report text by chance.
  int first = 0;
  for (int row = 1; row <= 25 && first == 0; ++row)
    if (app.shot(0).rowText(row).find(lines[0]) != std::string::npos) first = row;
  ASSERT_NE(first, 0) << app.shot(0).dump();
  // The cause line is already found; the other two must follow on the next rows, which shows that
  // each line ending moves down exactly one row.
  for (int i = 1; i < 3; ++i) {
    EXPECT_NE(app.shot(0).rowText(first + i).find(lines[i]), std::string::npos) << app.shot(0).dump();
  }
  EXPECT_TRUE(app.windows.screen() == before);
}

}  // namespace
}  // namespace tk::test
