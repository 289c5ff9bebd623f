// The window service around the accept step: opening and closing windows
// over the screen, the 25/50-row switch, direct drawing, sound, pauses,
// waiting keys, the fatal-error window and the scripted terminal's end.
#include <gtest/gtest.h>

#include "demo_window.h"
#include "platform/display/keys.h"

namespace tk::test {
namespace {

// Fixture for the tests below. GoogleTest builds a fresh one for each test, so windows, scripts
// and screen contents never carry over from one test to the next.
class WindowServiceTest : public ::testing::Test {
 protected:
  // A screen where every cell differs from its neighbours.
  void drawPattern() {
    // Characters stay within 33 to 122, so no cell is blank. Cell (1, 1) gets 33 + 8 = 41, its
    // right neighbour 42 and the cell below 48, so a restore shifted by one row or column would
    // show up in a comparison.
    for (int r = 1; r <= session.windows.rows(); ++r)
      for (int c = 1; c <= 80; ++c)
        session.windows.screen().put(r, c, static_cast<uint8_t>(33 + (r * 7 + c) % 90), static_cast<Attr>(r * 16 + c));
  }
  WindowLayout smallWindow() {
    WindowLayout layout;
    layout.height = 10;
    layout.width = 30;
    // With no top or left given, the position follows from the screen size: on 25 rows the top is
    // (25 - 10) / 2 + 1 = 8, on 50 rows it is 21. Items count from the window's own corner, so the
    // text at (2, 12) lands on screen row 9, column 37.
    layout.centred = true;
    layout.baseColour = 0x70;
    layout.boxes = {{1, 1, 10, 30, 0x74}};
    layout.texts = {{2, 12, "WARNING", 0x7E}};
    // The window's single field, which is why accept() returns 1 in the tests that use this
    // layout.
    layout.fields = {FieldDeclaration::makeButton({8, 11, "   Ok   ", 0x4E, 0x4E, key::kEsc})};
    return layout;
  }
  Session session;
  // The demo layout binds its fields to these variables and its list to their source, so they must
  // outlive the window. Windows are locals of the test bodies and are destroyed before the
  // fixture's members.
  DemoVariables vars;
};

TEST_F(WindowServiceTest, ClosingAWindowRestoresTheScreenCellForCell) {
  drawPattern();
  // A copy by value: the service goes on drawing into its own buffer while this one keeps the
  // earlier state.
  const ScreenBuffer pattern = session.windows.screen();
  auto demo = session.windows.open(demoLayout(vars));
  const ScreenBuffer withDemo = session.windows.screen();
  // Guards the later comparisons, which would also hold if opening a window drew nothing.
  EXPECT_FALSE(withDemo == pattern);
  {
    auto dialog = session.windows.open(smallWindow());
    // 10 x 30 centred on 25 x 80: rows 8 to 17, columns 26 to 55.
    EXPECT_EQ(session.windows.screen().text(9, 37, 7), "WARNING");
    EXPECT_EQ(session.windows.screen().at(8, 26).ch, cp437::kBoxTopLeft);
    // The cells directly above and to the left of the dialog's corner must still show the window
    // beneath.
    EXPECT_EQ(session.windows.screen().at(7, 26), withDemo.at(7, 26));
    EXPECT_EQ(session.windows.screen().at(8, 25), withDemo.at(8, 25));
    session.terminal.send("Enter");
    EXPECT_EQ(dialog->accept(), 1);
  }  // destroying the window closes it
  // The dialog goes first and uncovers the demo window, then the demo window uncovers the pattern:
  // windows are closed here in the reverse order of opening.
  EXPECT_TRUE(session.windows.screen() == withDemo);
  demo->close();
  EXPECT_TRUE(session.windows.screen() == pattern);
  demo->close();  // closing twice changes nothing
  EXPECT_TRUE(session.windows.screen() == pattern);
  // The service draws into its own buffer, and the terminal is compared after a redraw has brought
  // it up to date.
  session.windows.redraw();
  EXPECT_TRUE(session.terminal.screen() == pattern);
}

TEST_F(WindowServiceTest, SwitchingRowsRedrawsTheOpenWindows) {
  auto demo = session.windows.open(demoLayout(vars));
  auto dialog = session.windows.open(smallWindow());
  // Both windows are open here, so the switch has to redraw the lower one and place the centred
  // one anew.
  session.windows.setRows(50);
  EXPECT_EQ(session.windows.rows(), 50);
  EXPECT_EQ(session.terminal.rows(), 50);
  EXPECT_EQ(session.terminal.text(5, 10, 8), " 9/06/94");      // the full-screen window, top rows
  EXPECT_EQ(session.terminal.text(22, 37, 7), "WARNING");       // the dialog, centred in 50 rows
  EXPECT_EQ(session.terminal.attrAt(40, 1), 0x07);              // below the 25-row window
  session.terminal.send("Enter");
  EXPECT_EQ(dialog->accept(), 1);  // and still works there
  session.windows.setRows(25);
  EXPECT_EQ(session.terminal.rows(), 25);
  EXPECT_EQ(session.terminal.text(9, 37, 7), "WARNING");
  // After two switches, closing the dialog must still uncover the demo window. Its category field
  // ends at column 19, so columns 37 to 43 of row 9 are blank again.
  dialog->close();
  EXPECT_EQ(session.windows.screen().text(9, 37, 7), std::string(7, ' '));
  EXPECT_EQ(session.windows.screen().text(5, 10, 8), " 9/06/94");
}

TEST_F(WindowServiceTest, ShownTextIsClippedAtTheScreensEdges) {
  // The colour has to be set before clearing, because the blanks take the text colour current at
  // that moment.
  session.windows.setTextColour(0x0E);
  session.windows.clearScreen();
  // Columns 78 to 80 take "Bye". The fourth character would need column 81 and is dropped, not
  // wrapped to the next row.
  session.windows.showText(23, 78, "Bye!");
  session.windows.showText(26, 1, "Bye!");
  session.windows.showText(0, 1, "Bye!");
  session.windows.showText(14, 90, "Bye!");
  // "H" and "i" fall on columns -1 and 0 and are lost. The space lands on column 1 and "there!" on
  // columns 2 to 7.
  session.windows.showText(1, -1, "Hi there!");
  session.windows.showText(2, 1, "x", 0x1F);
  session.windows.redraw();
  EXPECT_EQ(session.terminal.text(23, 76, 5), "  Bye");
  EXPECT_EQ(session.terminal.text(1, 1, 8), " there! ");
  EXPECT_EQ(session.terminal.attrAt(23, 78), 0x0E);
  EXPECT_EQ(session.terminal.attrAt(25, 80), 0x0E);  // cleared in the text colour
  EXPECT_EQ(session.terminal.attrAt(2, 1), 0x1F);
  int shown = 0;
  // Counts the lines holding the word. A count of 1 shows that the texts at rows 26 and 0 and at
  // column 90 left no trace elsewhere.
  for (const std::string& line : session.terminal.lines()) shown += line.find("Bye") != std::string::npos;
  EXPECT_EQ(shown, 1);
  // Restoring the colours does not by itself recolour cells already drawn, so the screen is
  // cleared again before checking.
  session.windows.restoreDefaultColours();
  session.windows.clearScreen();
  EXPECT_EQ(session.windows.screen().at(1, 1), (Cell{' ', 0x07}));
}

TEST_F(WindowServiceTest, PausesShowTheScreenAndLeaveTypedKeysWaiting) {
  auto window = session.windows.open(smallWindow());
  // Typed ahead, the key is already waiting during the pauses. A pause that consumed it would
  // leave accept() below without input.
  session.terminal.typeAhead("Enter");
  session.windows.showText(1, 1, "frame");
  session.windows.pause(4);
  session.windows.pause(100);
  // The manual clock adds up the requested pauses: 4 + 100.
  EXPECT_EQ(session.clock.pausedHundredths(), 104);
  EXPECT_EQ(session.terminal.text(1, 1, 5), "frame");  // shown before the pause
  EXPECT_EQ(session.terminal.eventsLeft(), 1u);
  EXPECT_TRUE(session.windows.keyWaiting());
  EXPECT_EQ(window->accept(), 1);
}

TEST_F(WindowServiceTest, BeepsAndTonesAndThePointerAreRecorded) {
  session.windows.beep();
  session.windows.tone(440, 5);
  session.windows.beep();
  EXPECT_EQ(session.terminal.beepCount(), 2);
  // A beep is also recorded as a tone, so two beeps and one tone give three entries, while
  // beepCount() leaves the plain tone out.
  EXPECT_EQ(session.terminal.tones().size(), 3u);
  EXPECT_FALSE(session.terminal.pointer().has_value());
  session.windows.placePointer(13, 40);
  session.windows.placePointer(15, 41);
  // The pointer reports the latest placement; the list of placements keeps both.
  EXPECT_EQ(session.terminal.pointer(), (ScriptedTerminal::Point{15, 41}));
  EXPECT_EQ(session.terminal.pointerPlacements().size(), 2u);
}

TEST_F(WindowServiceTest, WaitingKeysAreHandledByTheFocusedField) {
  auto window = session.windows.open(demoLayout(vars));
  window->select(7);
  // With nothing typed the call returns at once instead of waiting for input.
  EXPECT_EQ(window->handleWaitingKeys(), key::kNone);
  session.terminal.typeAhead("Down Down").send("Down Enter");  // the rest comes only when the program waits
  EXPECT_EQ(window->handleWaitingKeys(), key::kDown);
  EXPECT_EQ(window->listPosition(7), 2);
  // The two sent events are still in the script but do not count as waiting keys, so handling
  // stopped after two steps, from position 0 to 2.
  EXPECT_EQ(session.terminal.eventsLeft(), 2u);
  EXPECT_FALSE(session.windows.keyWaiting());
  EXPECT_EQ(window->accept(), 7);
  EXPECT_EQ(window->listPosition(7), 3);

  // A completing key ends the handling and is not kept for the next accept.
  session.terminal.typeAhead("Esc Down");
  // Esc stops the handling, and the Down behind it stays waiting. The next accept() therefore
  // moves the list from 3 to 4 before Enter completes it.
  EXPECT_EQ(window->handleWaitingKeys(), key::kEsc);
  EXPECT_EQ(window->lastKey(), key::kEsc);
  session.terminal.send("Enter");
  EXPECT_EQ(window->accept(), 7);  // Down (typed ahead), Enter
  EXPECT_EQ(window->lastKey(), key::kEnter);
  EXPECT_EQ(window->listPosition(7), 4);
}

TEST_F(WindowServiceTest, TheFatalErrorWindowShowsEveryLineUntilDismissed) {
  drawPattern();
  const ScreenBuffer pattern = session.windows.screen();
  const std::string text = "Cause: TALLYS File could not be opened\n\rFile : TALLYS.DAT\n\rError: 2 - File not found\n\r";
  // Nothing is scripted, so the error window waits for input that never comes, and run() hands
  // back the screen as it stood then.
  const std::optional<std::string> shown = session.terminal.run([&] { session.windows.fatalError(text); });
  ASSERT_TRUE(shown.has_value());
  EXPECT_NE(shown->find("Cause: TALLYS File could not be opened"), std::string::npos);
  EXPECT_NE(shown->find("File : TALLYS.DAT"), std::string::npos);
  EXPECT_NE(shown->find("Error: 2 - File not found"), std::string::npos);
  EXPECT_NE(shown->find("Ok"), std::string::npos);

  // The first call was cut off while its window waited, so the known screen is put back before
  // testing a normal dismissal.
  session.windows.screen() = pattern;
  session.terminal.send("F10 Tab Up Esc");  // only Esc (or Enter on Ok) dismisses it
  session.windows.fatalError(text);
  // No events left means F10, Tab and Up were all taken without closing the window; an early
  // dismissal would leave some behind.
  EXPECT_EQ(session.terminal.eventsLeft(), 0u);
  EXPECT_TRUE(session.windows.screen() == pattern);
}

TEST_F(WindowServiceTest, ARunOutScriptFailsWithTheScreen) {
  auto window = session.windows.open(smallWindow());
  try {
    window->accept();
    // Reached only if accept() returns, which would mean that it completed without any input.
    FAIL() << "accept returned without input";
  } catch (const ScriptExhausted& exhausted) {
    EXPECT_NE(exhausted.screen().find("WARNING"), std::string::npos);
    EXPECT_NE(std::string(exhausted.what()).find("WARNING"), std::string::npos);
  }
  EXPECT_THROW(ScriptedTerminal::parse("Enter Bogus"), std::invalid_argument);
  EXPECT_THROW(ScriptedTerminal::parse("\"open"), std::invalid_argument);
  // Alt+F is one event, the quoted text is two, the letter and the escaped quote, and the double
  // click is the fourth.
  EXPECT_EQ(ScriptedTerminal::parse("Alt+F \"a\\\"\" DoubleClick@5,10").size(), 4u);
}

// ---- Lists ------------------------------------------------------------------------

// A million entries, counting what the list asks for.
class CountingSource final : public ListSource {
 public:
  // Large enough that walking from one end to the other would far exceed the step limit checked
  // below.
  static constexpr Position kSize = 1'000'000;
  std::optional<Position> first() override { return 0; }
  std::optional<Position> last() override { return kSize - 1; }
  std::optional<Position> next(Position from) override {
    // Counted before the bounds test, so a request past the end is a step too.
    ++steps;
    return from + 1 < kSize ? std::optional<Position>(from + 1) : std::nullopt;
  }
  std::optional<Position> previous(Position from) override {
    ++steps;
    return from > 0 ? std::optional<Position>(from - 1) : std::nullopt;
  }
  std::string line(Position at) override {
    ++reads;
    return "record " + std::to_string(at);
  }
  void highlighted(Position at) override { lastHighlighted = at; }
  int reads = 0;
  int steps = 0;
  Position lastHighlighted = -1;
};

WindowLayout browseLayout(ListSource& source) {
  WindowLayout layout;
  layout.baseColour = 0x5F;
  layout.texts = {{2, 31, "TALLYKEEPER BROWSE", 0x5F}};
  // The layout holds a pointer to the source, so the source must outlive the window. The list
  // covers rows 5 to 24 and columns 4 to 77.
  layout.fields = {FieldDeclaration::makeList({5, 4, 20, 74, &source, 0x70, 0x07})};
  return layout;
}

TEST_F(WindowServiceTest, AListReadsOnlyTheLinesItShows) {
  CountingSource source;
  auto window = session.windows.open(browseLayout(source));
  EXPECT_EQ(source.reads, 20);
  EXPECT_EQ(session.windows.screen().text(5, 4, 8), "record 0");
  EXPECT_EQ(session.windows.screen().at(5, 4).attr, 0x07);  // the highlighted first line
  EXPECT_EQ(session.windows.screen().at(6, 4).attr, 0x70);

  session.terminal.send("Ctrl+PgDn Enter");
  EXPECT_EQ(window->accept(), 1);
  EXPECT_EQ(window->listPosition(1), CountingSource::kSize - 1);
  EXPECT_EQ(source.lastHighlighted, CountingSource::kSize - 1);
  EXPECT_EQ(source.reads, 40);
  // The last page is reached from last() backwards. Stepping forward from the first entry would
  // take nearly a million steps.
  EXPECT_LE(source.steps, 40);
  EXPECT_EQ(session.windows.screen().text(24, 4, 13), "record 999999");

  session.terminal.send("PgUp Up Ctrl+PgUp Down Esc");
  EXPECT_EQ(window->accept(), 1);
  EXPECT_EQ(window->lastKey(), key::kEsc);
  EXPECT_EQ(window->listPosition(1), 1);
  // PgUp moves the highlight to the top line and scrolls one line, Up one
  // more, Ctrl+PgUp reads the first page again.
  EXPECT_EQ(source.reads, 40 + 1 + 1 + 20);
}

TEST_F(WindowServiceTest, TheMouseScrollsAList) {
  CountingSource source;
  auto window = session.windows.open(browseLayout(source));
  struct MouseCase {
    const char* script;
    ListSource::Position expected;
  };
  // The list covers rows 5 to 24; its scroll arrows stand in column 77.
  const MouseCase cases[] = {
      {"Click@9,10", 4},
      {"Click@24,77 Click@24,77", 6},         // the down arrow
      {"Click@5,77", 5},                      // the up arrow
      {"Click@20,77", 25},                    // the lower track: a page down
      {"WheelUp@10,10 WheelUp@10,10", 23},
      {"RightHeld@20,10 RightHeld@20,10 RightHeld@20,10", 26},  // right button, lower half
      {"RightHeld@6,10 LeftHeld@20,10", 26},  // the other halves do nothing
      {"LeftHeld@6,10", 25},                  // left button, upper half
      {"DoubleClick@5,20", 7},                // the top line now shows entry 7; completes
  };
  // The cases share one window and build on each other, so their order matters: 4, two down to 6,
  // one up to 5, a page of 20 to 25, and so on. Entry 7 on the top row at the end matches entry 26
  // on the bottom row, 7 + 19.
  for (const MouseCase& c : cases) {
    SCOPED_TRACE(c.script);
    session.terminal.send(c.script);
    // A double click completes accept() by itself. The other scripts need an Enter, or accept()
    // would run out of input.
    if (std::string_view(c.script).rfind("DoubleClick", 0) != 0) session.terminal.send("Enter");
    EXPECT_EQ(window->accept(), 1);
    EXPECT_EQ(window->listPosition(1), c.expected);
  }
  EXPECT_EQ(window->lastKey(), key::kMouseDoubleClick);
}

TEST_F(WindowServiceTest, AListGrowsWithItsSource) {
  std::vector<std::string> lines;
  // The source follows later changes to the vector, so the vector must be declared first and
  // outlive it.
  VectorListSource source(lines);
  WindowLayout layout;
  layout.fields = {FieldDeclaration::makeList({1, 1, 3, 80, &source, 0x70, 0x07, false})};
  auto window = session.windows.open(layout);
  // An empty list has no position, which differs from position 0.
  EXPECT_EQ(window->listPosition(1), std::nullopt);
  lines = {"a", "b"};
  window->redisplayAll();
  EXPECT_EQ(session.terminal.text(2, 1, 2), "b ");
  lines.push_back("c");
  lines.push_back("d");
  // No redisplay follows the two additions: the list finds the new entries as it steps. Three
  // steps from 0 reach 3, and as three rows are shown, the list scrolls by one and "d" stands on
  // row 3.
  session.terminal.typeAhead("Down Down Down");
  window->handleWaitingKeys();
  EXPECT_EQ(window->listPosition(1), 3);
  EXPECT_EQ(session.windows.screen().text(3, 1, 80), "d" + std::string(79, ' '));  // no scroll arrows
  // Reloading puts the highlight back on the first entry.
  window->reloadList(1);
  EXPECT_EQ(window->listPosition(1), 0);
}

}  // namespace
}  // namespace tk::test
