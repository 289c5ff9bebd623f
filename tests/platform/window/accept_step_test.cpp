// The accept step of a window: which number and key each completion
// returns, where the focus goes, the menu bar and its numbering, hot keys,
// and editing entry fields through their pictures.
#include <gtest/gtest.h>

#include "demo_window.h"
#include "platform/values/day_number.h"
#include "platform/display/keys.h"
#include "platform/window/acting_menu.h"

namespace tk::test {
namespace {

struct Case {
  const char* script;
  int expectedNumber;
  int expectedKey;
};

class AcceptStep : public ::testing::Test {
 protected:
  std::unique_ptr<Window> openDemo() { return session.windows.open(demoLayout(vars)); }
  Session session;
  DemoVariables vars;
};

TEST_F(AcceptStep, MenuItemsAreNumberedDepthFirstCountingSeparators) {
  const Case cases[] = {
      {"F10 Enter", -2, key::kEnter},                      // File > New
      {"F10 Down Enter Enter", -4, key::kEnter},           // Open's submenu > Recent
      {"F10 Down Right Down Enter", -5, key::kEnter},      // Open's submenu > Other
      {"F10 Down Down Enter", -7, key::kEnter},            // the separator is skipped: Exit
      {"F10 Up Enter", -7, key::kEnter},                   // wraps to the last entry
      {"F10 Down Enter Left Down Enter", -7, key::kEnter},  // Left closes the submenu
      {"F10 Right Enter", -8, key::kEnter},                // a title without entries
      {"F10 Left Enter", -10, key::kEnter},                // Help > About
      {"Alt+H Enter", -10, key::kEnter},
      {"Alt+V", -8, key::altLetter('V')},                  // acts at once
      {"F10 Esc F10 Down Enter Esc Esc Alt+F Enter", -2, key::kEnter},  // Esc chooses nothing
      {"Click@1,9", -8, key::kMouseLeft},                  // " Viewer " spans columns 7 to 14
      {"Click@1,2 Click@6,4", -7, key::kMouseLeft},        // File, then Exit in its drop-down
      {"Click@1,2 Click@4,4 Click@5,12", -5, key::kMouseLeft},  // Open's submenu opens beside it
      {"Click@1,2 Click@15,70 Alt+H Enter", -10, key::kEnter},  // a click elsewhere closes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    auto window = openDemo();
    window->select(5);
    const ScreenBuffer before = session.windows.screen();
    session.terminal.send(c.script);
    EXPECT_EQ(window->accept(), c.expectedNumber);
    EXPECT_EQ(window->lastKey(), c.expectedKey);
    EXPECT_EQ(window->currentField(), 0);
    EXPECT_EQ(window->focusedField(), 5);  // the form keeps its focus
    EXPECT_TRUE(session.windows.screen() == before) << "the drop-downs were not cleared away";
    EXPECT_EQ(session.terminal.eventsLeft(), 0u);
  }
}

// The demonstration's menu declared with actions: each item chosen gives
// its own action back, whatever stands before it (submenus, a separator);
// a title with entries, a field and Esc give none.
TEST_F(AcceptStep, AnActingMenuAnswersTheActionOfTheItemChosen) {
  using Menu = ActingMenu<std::string>;
  const Menu menu({Menu::sub("File", {Menu::item("New", "new"),
                                      Menu::sub("Open", {Menu::item("Recent", "recent"), Menu::item("Other", "other")}),
                                      Menu::line(), Menu::item("Exit", "exit")}),
                   Menu::item("Viewer", "viewer"), Menu::sub("Help", {Menu::item("About", "about")})});
  const struct {
    const char* script;
    const char* action;  // nullptr: none
  } cases[] = {
      {"F10 Enter", "new"},      {"F10 Down Right Down Enter", "other"}, {"F10 Up Enter", "exit"},
      {"Alt+V", "viewer"},       {"Alt+H Enter", "about"},               {"Tab", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    WindowLayout layout = demoLayout(vars);
    layout.menuBar->menus = menu.entries();
    auto window = session.windows.open(layout);
    window->select(5);
    session.terminal.send(c.script);
    const std::string* chosen = menu.actionOf(window->accept());
    if (c.action == nullptr) {
      EXPECT_EQ(chosen, nullptr);
    } else {
      ASSERT_NE(chosen, nullptr);
      EXPECT_EQ(*chosen, c.action);
    }
  }
  EXPECT_EQ(menu.actionOf(-1), nullptr) << "File, a title with entries";
  EXPECT_EQ(menu.actionOf(-6), nullptr) << "the separator";
}

TEST_F(AcceptStep, ADoubleClickOnAMenuChoosesOnce) {
  auto window = openDemo();
  window->select(7);
  // The terminal reports a double click as a click and then the double
  // click; the list under the drop-down must not see the second half.
  session.terminal.send("Click@1,2 DoubleClick@1,2 Click@3,4 DoubleClick@3,4 Click@1,9 DoubleClick@1,9 Tab");
  EXPECT_EQ(window->accept(), -2);
  EXPECT_EQ(window->accept(), -8);
  EXPECT_EQ(window->accept(), 7);
  EXPECT_EQ(window->lastKey(), key::kTab);
}

TEST_F(AcceptStep, DropDownsOpenUnderTheirTitles) {
  auto window = openDemo();
  session.terminal.send("Alt+H");
  EXPECT_TRUE(session.terminal.run([&] { window->accept(); }).has_value());
  // " File " and " Viewer " take columns 1 to 14; Help's drop-down starts at column 15.
  EXPECT_EQ(session.terminal.text(2, 15, 9), "┌───────┐");
  EXPECT_EQ(session.terminal.text(3, 15, 9), "│ About │");
  EXPECT_EQ(session.terminal.attrAt(3, 16), 0x0F);  // the highlighted entry
  EXPECT_EQ(session.terminal.attrAt(1, 16), 0x0F);  // and its title
  EXPECT_EQ(session.terminal.attrAt(1, 2), 0x70);
}

struct FocusCase {
  int start;
  const char* script;
  int expectedNumber;
  int expectedKey;
  int focusAfter;
};

TEST_F(AcceptStep, FieldsCompleteAndTheFocusMovesOn) {
  const FocusCase cases[] = {
      {2, "Enter", 2, key::kEnter, 3},
      {2, "Tab", 2, key::kTab, 3},
      {2, "Down", 2, key::kDown, 3},
      {3, "Shift+Tab", 3, key::kShiftTab, 2},
      {3, "Up", 3, key::kUp, 2},
      {3, "Esc", 3, key::kEsc, 3},                       // Esc leaves the focus to the program
      {3, "Tab", 3, key::kTab, 5},                       // the display field is skipped
      {5, "Shift+Tab", 5, key::kShiftTab, 3},
      {2, "Click@9,12", 2, key::kMouseLeft, 5},          // a click on another field
      {1, "Enter", 1, key::kEnter, 1},
      {1, "Space", 1, ' ', 1},
      {1, "Click@20,12", 1, key::kMouseLeft, 1},
      {1, "Tab Tab", 2, key::kTab, 3},                   // Tab moves off a button without completing it
      {6, "Right Space", 6, ' ', 6},                     // a radio button chosen
      {6, "Tab Esc", 7, key::kEsc, 7},                   // leaving a radio group completes nothing
      {7, "Down Down Enter", 7, key::kEnter, 7},
      {7, "Esc", 7, key::kEsc, 7},
      {7, "DoubleClick@16,45", 7, key::kMouseDoubleClick, 7},
      {7, "Tab", 7, key::kTab, 8},                       // leaving a list completes it
      {8, "Tab Enter", 1, key::kEnter, 1},               // Tab wraps round to the first field
  };
  for (const FocusCase& c : cases) {
    SCOPED_TRACE(c.script);
    auto window = openDemo();
    window->select(c.start);
    session.terminal.send(c.script);
    EXPECT_EQ(window->accept(), c.expectedNumber);
    EXPECT_EQ(window->lastKey(), c.expectedKey);
    EXPECT_EQ(window->currentField(), c.expectedNumber);
    EXPECT_EQ(window->focusedField(), c.focusAfter);
    EXPECT_EQ(session.terminal.eventsLeft(), 0u);
  }
}

TEST_F(AcceptStep, ClickThatLeavesAFieldActsOnItsTargetNext) {
  auto window = openDemo();
  window->select(5);
  session.terminal.send("Click@20,32");  // the Next button
  EXPECT_EQ(window->accept(), 5);
  EXPECT_EQ(window->lastKey(), key::kMouseLeft);
  EXPECT_EQ(window->accept(), 8);  // the same click, now on the button
  EXPECT_EQ(window->lastKey(), key::kMouseLeft);

  // When the program selects a field in between, the click is dropped.
  window->select(5);
  session.terminal.send("Click@20,32");
  EXPECT_EQ(window->accept(), 5);
  window->select(5);
  session.terminal.send("Tab");
  EXPECT_EQ(window->accept(), 5);
  EXPECT_EQ(window->lastKey(), key::kTab);
}

TEST_F(AcceptStep, DisabledFieldsAreSkippedAndCannotBeClicked) {
  auto window = openDemo();
  window->enable(6, false);
  window->enable(7, false);
  EXPECT_FALSE(window->enabled(6));
  window->select(5);
  session.terminal.send("Tab");
  EXPECT_EQ(window->accept(), 5);
  EXPECT_EQ(window->focusedField(), 8);
  session.terminal.send("Click@12,12 Click@16,45 Shift+Tab Shift+Tab");
  EXPECT_EQ(window->accept(), 5);  // the clicks did nothing; Shift+Tab went 8 -> 5, then 5 completed
  EXPECT_EQ(window->focusedField(), 3);

  // Disabling the focused field moves the focus on; selecting a disabled field does nothing.
  window->select(3);
  window->enable(3, false);
  EXPECT_EQ(window->focusedField(), 5);
  window->select(3);
  EXPECT_EQ(window->focusedField(), 5);
  window->enable(6, true);
  window->select(6);
  EXPECT_EQ(window->focusedField(), 6);
}

TEST_F(AcceptStep, RadioGroupVariableTakesTheChosenButtonsText) {
  vars.port = "FILE";
  auto window = openDemo();
  EXPECT_EQ(session.windows.screen().text(12, 20, 8), "(\x07) FILE");
  EXPECT_EQ(session.windows.screen().text(12, 30, 10), "( ) SCREEN");
  window->select(6);
  session.terminal.send("Click@12,33");
  EXPECT_EQ(window->accept(), 6);
  EXPECT_EQ(vars.port, "SCREEN");
  session.terminal.send("Left Left Enter");  // the cursor starts on the chosen button
  EXPECT_EQ(window->accept(), 6);
  EXPECT_EQ(vars.port, "LPT1");
  EXPECT_EQ(session.windows.screen().text(12, 10, 8), "(\x07) LPT1");
  EXPECT_EQ(session.windows.screen().text(12, 30, 10), "( ) SCREEN");
}

TEST_F(AcceptStep, EscAndEnterPressTheirHotKeyButtons) {
  FixedText<64> name;
  FixedText<6> choice;
  WindowLayout dialog;
  dialog.height = 8;
  dialog.width = 50;
  dialog.centred = true;
  dialog.baseColour = 0x70;
  dialog.fields = {
      FieldDeclaration::makeEntry({2, 5, "s32", bindText(name), 0x1F, 0x4E}),
      FieldDeclaration::makeButton({5, 10, "   Ok   ", 0x2F, 0x4E, key::kEnter}),
      FieldDeclaration::makeButton({5, 30, " Cancel ", 0x2F, 0x4E, key::kEsc}),
      FieldDeclaration::makeRadioGroup({{{7, 5, "LPT1"}, {7, 15, "FILE"}}, bindText(choice), 0x70, 0x4E}),
  };
  auto window = session.windows.open(dialog);

  // Enter completes the entry first, then presses Ok.
  session.terminal.send("\"report.txt\" Enter");
  EXPECT_EQ(window->accept(), 1);
  EXPECT_EQ(window->lastKey(), key::kEnter);
  window->takeContents();
  EXPECT_EQ(name, "report.txt");
  EXPECT_EQ(window->accept(), 2);
  EXPECT_EQ(window->lastKey(), key::kEnter);

  // Esc presses Cancel whatever has the focus.
  window->select(1);
  session.terminal.send("Esc");
  EXPECT_EQ(window->accept(), 3);
  EXPECT_EQ(window->lastKey(), key::kEsc);
  EXPECT_EQ(window->focusedField(), 1);

  // Enter on a button presses that button.
  window->select(3);
  session.terminal.send("Enter");
  EXPECT_EQ(window->accept(), 3);

  // In the radio group Enter presses Ok without choosing; Space chooses.
  window->select(4);
  session.terminal.send("Down Enter Space");
  EXPECT_EQ(window->accept(), 2);
  EXPECT_TRUE(choice.blank());
  EXPECT_EQ(window->accept(), 4);
  EXPECT_EQ(choice, "FILE");

  // Selecting a field cancels the pending press of Ok.
  window->select(1);
  session.terminal.send("Enter");
  EXPECT_EQ(window->accept(), 1);
  window->select(1);
  session.terminal.send("Tab");
  EXPECT_EQ(window->accept(), 1);
  EXPECT_EQ(window->lastKey(), key::kTab);
}

TEST_F(AcceptStep, EscOnALoneButtonCompletesItWithEsc) {
  WindowLayout screen;
  screen.baseColour = 0x70;
  screen.fields = {FieldDeclaration::makeButton({24, 36, "   Exit   ", 0x2F, 0x2F})};
  auto window = session.windows.open(screen);
  session.terminal.send("Esc Click@24,40");
  EXPECT_EQ(window->accept(), 1);
  EXPECT_EQ(window->lastKey(), key::kEsc);  // a help screen stays open on this
  EXPECT_EQ(window->accept(), 1);
  EXPECT_EQ(window->lastKey(), key::kMouseLeft);
}

TEST_F(AcceptStep, PressedKeysComeBeforeTheScript) {
  auto window = openDemo();
  window->select(8);
  session.terminal.send("Tab");
  session.windows.pressKey(key::kEnter);
  EXPECT_EQ(window->accept(), 8);
  EXPECT_EQ(window->lastKey(), key::kEnter);
  EXPECT_EQ(session.terminal.eventsLeft(), 1u);
}

// ---- Entry fields and their pictures ---------------------------------------------

TEST_F(AcceptStep, EntryFieldsShowTheirVariablesThroughTheirPictures) {
  vars.amount = 12.5;
  auto window = openDemo();
  const ScreenBuffer& screen = session.windows.screen();
  EXPECT_EQ(screen.text(5, 10, 8), " 9/06/94");
  EXPECT_EQ(screen.text(5, 30, 8), "   12.50");
  EXPECT_EQ(screen.text(7, 10, 20), "read only           ");
  EXPECT_EQ(screen.text(9, 10, 10), "Food      ");
  // Each entry field has one cell of its colour on either side.
  EXPECT_EQ(screen.at(5, 29).attr, 0x5F);
  EXPECT_EQ(screen.at(5, 38).attr, 0x5F);
  EXPECT_EQ(screen.at(5, 39).attr, 0x3F);
  EXPECT_EQ(screen.at(20, 10).attr, 0x4E);  // the first field has the focus: selected colour

  vars.day = 0;
  vars.amount = 0;
  window->redisplay(2);
  EXPECT_EQ(screen.text(5, 10, 8), "        ");
  EXPECT_EQ(screen.text(5, 30, 8), "   12.50") << "only field 2 was redisplayed";
  window->redisplayAll();
  EXPECT_EQ(screen.text(5, 30, 8), "        ");
}

TEST_F(AcceptStep, EditedTextIsReadBackThroughThePicture) {
  auto window = openDemo();
  window->select(2);
  session.terminal.send("\"3/15/94\" Tab \"-12.5\" Tab \"Rent\" Enter");
  EXPECT_EQ(window->accept(), 2);
  EXPECT_EQ(window->accept(), 3);
  EXPECT_EQ(window->accept(), 5);
  EXPECT_EQ(vars.day, 70744) << "variables change only when the contents are taken";
  window->takeContents();
  EXPECT_EQ(vars.day, dayNumberFromDate({1994, 3, 15}).value());
  EXPECT_DOUBLE_EQ(vars.amount, -12.5);
  EXPECT_EQ(vars.category, "Rent");
  EXPECT_EQ(vars.note, "read only");
  // The date as its picture writes it; the negative amount, which its
  // picture would show as a magnitude, as typed while the variable holds it.
  const ScreenBuffer& screen = session.windows.screen();
  EXPECT_EQ(screen.text(5, 10, 8), " 3/15/94");
  EXPECT_EQ(screen.text(5, 30, 8), "-12.5   ");
  window->redisplayAll();
  EXPECT_EQ(screen.text(5, 30, 8), "-12.5   ");
  vars.amount = 12.5;
  window->redisplay(3);
  EXPECT_EQ(screen.text(5, 30, 8), "   12.50");
}

TEST_F(AcceptStep, FieldsLeftAsShownKeepTheirVariables) {
  // The clock says 1994: 1 January 1850 shows as 1/01/50, which would read
  // back as 1950; 123456.78 is too wide for its picture and shows as
  // asterisks, which would read back as zero.
  vars.day = dayNumberFromDate({1850, 1, 1}).value();
  vars.amount = 123456.78;
  auto window = openDemo();
  window->select(2);
  session.terminal.send("Tab Tab");
  EXPECT_EQ(window->accept(), 2);
  EXPECT_EQ(window->accept(), 3);
  window->takeContents();
  EXPECT_EQ(vars.day, dayNumberFromDate({1850, 1, 1}).value());
  EXPECT_DOUBLE_EQ(vars.amount, 123456.78);
}

TEST_F(AcceptStep, EditingKeys) {
  struct EditCase {
    const char* script;
    const char* expected;
  };
  const EditCase cases[] = {
      {"\"x\"", "x"},                           // the first key replaces the selected text
      {"End \"s\"", "Foods"},
      {"End Backspace", "Foo"},
      {"Home Delete", "ood"},
      {"End Left Left \"x\"", "Foxod"},
      {"Right Insert \"ee\"", "Feed"},          // Insert switches to overwriting
      {"Backspace \"Rent\"", "Rent"},           // Backspace on the selected text blanks it
      {"End \"1234567\"", "Food123456"},        // a full field refuses the last key
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.script);
    vars.category = "Food";
    auto window = openDemo();
    window->select(5);
    session.terminal.send(c.script).send("Enter");
    EXPECT_EQ(window->accept(), 5);
    window->takeContents();
    EXPECT_EQ(vars.category, c.expected);
    EXPECT_TRUE(window->changed(5));
  }
  EXPECT_EQ(session.terminal.beepCount(), 1);  // the refused key
}

TEST_F(AcceptStep, UnmappableCharactersAreRefusedWithABeep) {
  auto window = openDemo();
  window->select(5);
  session.terminal.send("End Unmappable Tab");
  EXPECT_EQ(window->accept(), 5);
  EXPECT_FALSE(window->changed(5));
  EXPECT_EQ(session.terminal.beepCount(), 1);
  EXPECT_EQ(session.terminal.tones(), (std::vector<ScriptedTerminal::Tone>{{150, 16}}));
}

TEST_F(AcceptStep, TheCursorStandsInTheFocusedEntryField) {
  auto window = openDemo();
  window->select(5);
  session.terminal.send("End");
  EXPECT_TRUE(session.terminal.run([&] { window->accept(); }).has_value());
  EXPECT_EQ(session.terminal.cursor(), (ScriptedTerminal::Point{9, 14}));
  window->select(1);
  session.terminal.send("");
  EXPECT_TRUE(session.terminal.run([&] { window->accept(); }).has_value());
  EXPECT_EQ(session.terminal.cursor(), (ScriptedTerminal::Point{0, 0}));
}

}  // namespace
}  // namespace tk::test
