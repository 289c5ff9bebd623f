// The main window: its form cell for cell, its menus, the welcome and the
// status line of the waiting pass, the record-count guard, the procedures
// its menu entries call, Esc and the Cancel button.
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/app_session.h"

namespace tk::test {
namespace {

std::string blanks(size_t count) { return std::string(count, ' '); }
std::string repeated(const std::string& ch, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += ch;
  return out;
}
// The message line: columns 18-62 of row 13.
std::string messageLine(const Shot& shot) { return shot.text(13, 18, 45); }
std::string centredMessage(const std::string& text) {
  const size_t left = (45 - text.size()) / 2;
  return blanks(left) + text + blanks(45 - left - text.size());
}

TEST(MainWindow, DrawsItsFormCellForCell) {
  AppSession app;
  ASSERT_TRUE(app.runMainWindow().ranOut);  // waiting in its first accept step
  const Shot s = app.screen();

  // Row 1: the bands and the title line.
  EXPECT_TRUE(s.allAttr(1, 1, 1, 17, 0x1B));
  EXPECT_TRUE(s.allAttr(1, 18, 1, 46, 0x1F));
  EXPECT_TRUE(s.allAttr(1, 64, 1, 17, 0x1B));
  EXPECT_EQ(s.text(1, 18, 11), "TALLYKEEPER");
  EXPECT_EQ(s.text(1, 1, 17), blanks(17));
  EXPECT_EQ(s.text(1, 64, 17), blanks(17));
  // Row 2: the menu bar.
  EXPECT_EQ(s.text(2, 1, 29), " File  Reports  Viewer  Help ");
  EXPECT_EQ(s.text(2, 30, 51), blanks(51));
  EXPECT_TRUE(s.allAttr(2, 1, 1, 80, 0x70));
  // The entry box, its dividers and its shadow.
  EXPECT_EQ(s.text(6, 9, 64), "┌" + repeated("─", 62) + "┐");
  EXPECT_EQ(s.text(12, 9, 64), "├" + repeated("─", 62) + "┤");
  EXPECT_EQ(s.text(14, 9, 64), "├" + repeated("─", 62) + "┤");
  EXPECT_EQ(s.text(18, 9, 64), "└" + repeated("─", 62) + "┘");
  for (int row : {7, 8, 9, 10, 11, 13, 15, 16, 17}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(s.text(row, 9, 1), "│");
    EXPECT_EQ(s.text(row, 72, 1), "│");
  }
  for (int row : {6, 12, 14, 18}) EXPECT_TRUE(s.allAttr(row, 9, 1, 64, 0x70)) << row;
  EXPECT_EQ(s.text(6, 73, 1), "▄");
  EXPECT_EQ(s.text(7, 73, 1), "█");
  EXPECT_EQ(s.text(18, 73, 1), "█");
  EXPECT_TRUE(s.allBytes(7, 73, 12, 1, 0xDB));
  EXPECT_EQ(s.text(19, 10, 64), repeated("▀", 64));
  EXPECT_TRUE(s.allAttr(6, 73, 13, 1, 0x30));
  EXPECT_TRUE(s.allAttr(19, 10, 1, 64, 0x30));
  EXPECT_EQ(s.attrAt(19, 9), 0x3F);
  EXPECT_EQ(s.attrAt(5, 73), 0x3F);
  // Column heads.
  EXPECT_EQ(s.text(7, 14, 16), "Entry      Entry");
  EXPECT_EQ(s.text(8, 15, 15), "Date       Time");
  EXPECT_EQ(s.text(10, 14, 54), "Category              Description               Amount");
  EXPECT_TRUE(s.allAttr(7, 10, 2, 62, 0x70));
  EXPECT_TRUE(s.allAttr(10, 10, 1, 62, 0x70));
  // The five entry fields, each with one cell of its colour on either side.
  EXPECT_TRUE(s.allAttr(9, 12, 1, 10, 0x5B));   // date, columns 13-20
  EXPECT_TRUE(s.allAttr(9, 23, 1, 10, 0x5B));   // time, columns 24-31
  EXPECT_TRUE(s.allAttr(11, 12, 1, 12, 0x5F));  // category, columns 13-22
  EXPECT_TRUE(s.allAttr(11, 25, 1, 34, 0x5F));  // description, columns 26-57
  EXPECT_TRUE(s.allAttr(11, 60, 1, 10, 0x5F));  // amount, columns 61-68
  for (auto [row, col] : {std::pair{9, 11}, {9, 22}, {11, 11}, {11, 24}, {11, 59}, {11, 70}}) {
    EXPECT_EQ(s.attrAt(row, col), 0x70) << row << "," << col;
  }
  // The message band with the welcome from its first column; the box around it.
  EXPECT_TRUE(s.allAttr(13, 17, 1, 47, 0x6E));
  EXPECT_EQ(s.text(13, 17, 47), " Welcome to Tallykeeper!" + blanks(23));
  EXPECT_TRUE(s.allAttr(13, 10, 1, 7, 0x70));
  EXPECT_TRUE(s.allAttr(13, 64, 1, 8, 0x70));
  // The Cancel button, selected; the rest of the box interior.
  EXPECT_EQ(s.text(16, 35, 10), "  Cancel  ");
  EXPECT_TRUE(s.allAttr(16, 35, 1, 10, 0x4E));
  EXPECT_TRUE(s.allAttr(15, 10, 1, 62, 0x70));
  EXPECT_TRUE(s.allAttr(16, 10, 1, 25, 0x70));
  EXPECT_TRUE(s.allAttr(16, 45, 1, 27, 0x70));
  EXPECT_TRUE(s.allAttr(17, 10, 1, 62, 0x70));
  // The status band (blank before the first waiting pass) and the blank band.
  EXPECT_EQ(s.rowText(24), blanks(80));
  EXPECT_TRUE(s.allAttr(24, 1, 1, 80, 0x78));
  EXPECT_EQ(s.rowText(25), blanks(80));
  EXPECT_TRUE(s.allAttr(25, 1, 1, 80, 0x1F));
  // The form's own colour around the box.
  EXPECT_TRUE(s.allAttr(3, 1, 3, 80, 0x3F));
  EXPECT_TRUE(s.allAttr(20, 1, 4, 80, 0x3F));
  EXPECT_TRUE(s.allAttr(6, 1, 13, 8, 0x3F));
}

// The first accept step's result is not acted on (here "Add New Record");
// the next pass shows the welcome centred and the status date and time.
TEST(MainWindow, IgnoresItsFirstStepThenCentresTheWelcome) {
  AppSession app;
  app.send(menu::kAddNewRecord);
  ASSERT_TRUE(app.runMainWindow().ranOut);
  const Shot s = app.screen();
  EXPECT_EQ(messageLine(s), centredMessage("Welcome to Tallykeeper!"));
  EXPECT_EQ(s.text(9, 13, 8), blanks(8)) << "no add mode";
  EXPECT_EQ(s.attrAt(16, 35), 0x4E);
  EXPECT_EQ(s.text(24, 32, 8), " 9/06/94");
  EXPECT_EQ(s.text(24, 42, 7), "10:00AM");
  EXPECT_TRUE(s.allAttr(24, 1, 1, 80, 0x78));
}

// The status line is refreshed before each accept step, not while the user
// works in the form.
TEST(MainWindow, RefreshesTheStatusOnlyWhenItWaitsAgain) {
  AppSession app;
  app.send(menu::kFirstStep).later(6000).send("Tab").snapshot().send("Enter");
  ASSERT_TRUE(app.runMainWindow().ranOut);
  EXPECT_EQ(app.shot(0).text(24, 42, 7), "10:00AM");
  EXPECT_EQ(app.screen().text(24, 42, 7), "10:01AM");
}

TEST(MainWindow, MenusHoldTheirEntriesInOrder) {
  const struct {
    const char* name;
    const char* keys;
    int col;  // first column of the drop-down box
    std::vector<std::string> entries;
  } cases[] = {
      {"File",
       "F10",
       1,
       {"Add New Record", "Add Existing Items", "Change Record", "Delete Record", "Browse Record", "-", "Exit"}},
      {"Reports",
       "Alt+R",
       7,
       {"Date Range Option Screen", "Summary By Description - File", "Summary By Catagory - File"}},
      {"Help", "Alt+H", 24, {"Tallykeeper Help", "About"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppSession app;
    app.send(menu::kFirstStep).send(c.keys).snapshot().send("Esc");
    ASSERT_TRUE(app.runMainWindow().ranOut);
    const Shot& s = app.shot(0);
    EXPECT_EQ(s.text(3, c.col, 1), "┌");
    for (size_t i = 0; i < c.entries.size(); ++i) {
      const int row = 4 + static_cast<int>(i);
      if (c.entries[i] == "-") {
        EXPECT_EQ(s.text(row, c.col, 3), "├──") << row;
        continue;
      }
      EXPECT_EQ(s.text(row, c.col + 2, static_cast<int>(c.entries[i].size())), c.entries[i]) << row;
      if (i > 0) {
        EXPECT_EQ(s.attrAt(row, c.col + 2), 0x70) << row;
      }
    }
    EXPECT_EQ(s.text(4 + static_cast<int>(c.entries.size()), c.col, 1), "└");
    // Esc closed the menu: the form is whole again.
    EXPECT_EQ(app.screen().text(6, 9, 1), "┌");
    EXPECT_EQ(app.screen().text(4, 1, 20), blanks(20));
  }
}

// Each menu entry runs its procedure once and then finds the form as the
// table of follow-up steps says: back in 25 rows after the reports, the
// Cancel button focused, the form empty.
TEST(MainWindow, MenuEntriesRunTheirProcedures) {
  const struct {
    const char* name;
    const char* keys;
  } cases[] = {
      {"reportOptions", menu::kDateRangeOptionScreen},     {"summaryByDescription", menu::kSummaryByDescription},
      {"summaryByCategory", menu::kSummaryByCategory},     {"chooseFile", menu::kViewer},
      {"helpTopics", menu::kTallykeeperHelp},              {"aboutWindow", menu::kAbout},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppSession app;
    app.add(expense(kToday, kNow, "Food", "Bread", 250));
    std::vector<std::string> called;
    auto procedure = [&](const char* name) {
      return [&called, name](Session& session) {
        called.push_back(name);
        session.windows.setRows(50);  // a report shown in 50-line mode
      };
    };
    MenuProcedures procedures;
    procedures.reportOptions = procedure("reportOptions");
    procedures.summaryByDescription = procedure("summaryByDescription");
    procedures.summaryByCategory = procedure("summaryByCategory");
    procedures.chooseFile = [&](Session&) { called.push_back("chooseFile"); };
    procedures.helpTopics = [&](Session&) { called.push_back("helpTopics"); };
    procedures.aboutWindow = [&](Session&) { called.push_back("aboutWindow"); };

    app.send(menu::kFirstStep).send(menu::kAddNewRecord).send("\"Food\"").send(c.keys);
    ASSERT_TRUE(app.runMainWindow(procedures).ranOut);
    EXPECT_EQ(called, std::vector<std::string>{c.name});
    EXPECT_EQ(app.windows.rows(), 25);
    const Shot s = app.screen();
    EXPECT_EQ(s.screen.rows(), 25);
    EXPECT_EQ(s.text(1, 18, 11), "TALLYKEEPER");
    EXPECT_EQ(s.text(2, 1, 6), " File ");
    EXPECT_EQ(s.text(9, 13, 8), blanks(8));
    EXPECT_EQ(s.text(11, 13, 10), blanks(10));
    EXPECT_EQ(s.attrAt(16, 35), 0x4E);
  }
}

// With an empty ledger the guarded entries show the three lines and leave
// the form and its mode as they were: the record being added is still
// there and is added afterwards.
TEST(MainWindow, GuardsTheEntriesThatNeedRecords) {
  const struct {
    const char* name;
    const char* keys;
  } cases[] = {
      {"Add Existing Items", menu::kAddExistingItems},
      {"Change Record", menu::kChangeRecord},
      {"Delete Record", menu::kDeleteRecord},
      {"Browse Record", menu::kBrowseRecord},
      {"Date Range Option Screen", menu::kDateRangeOptionScreen},
      {"Summary By Description - File", menu::kSummaryByDescription},
      {"Summary By Catagory - File", menu::kSummaryByCategory},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppSession app;
    bool reportRan = false;
    MenuProcedures procedures;
    procedures.reportOptions = procedures.summaryByDescription = procedures.summaryByCategory =
        [&](Session&) { reportRan = true; };
    app.send(menu::kFirstStep).send(menu::kAddNewRecord).send("\"Food\"").send(c.keys).snapshot().send("Enter");
    app.snapshot().send("Tab \"Bread\" Tab \"1.00\" Enter");
    ASSERT_TRUE(app.runMainWindow(procedures).ranOut);
    EXPECT_FALSE(reportRan);
    const Shot& message = app.shot(0);
    EXPECT_EQ(message.text(9, 37, 7), "WARNING");
    EXPECT_EQ(message.text(11, 18, 45), centredMessage("THERE ARE NO RECORDS IN THE DATA FILE"));
    EXPECT_EQ(message.text(12, 18, 45), centredMessage("Add at least one record before using"));
    EXPECT_EQ(message.text(13, 18, 45), centredMessage("this option.  Thank you."));
    const Shot& form = app.shot(1);
    EXPECT_EQ(form.text(9, 13, 8), " 9/06/94");
    EXPECT_EQ(form.text(11, 13, 10), "Food      ");
    EXPECT_EQ(messageLine(app.screen()), centredMessage("Record added to data file"));
    EXPECT_EQ(app.inOrder(TallysKey::TKK1), std::vector{expense(kToday, kNow, "Food", "Bread", 100)});
  }
}

// Esc in the description field while changing a record runs the checks of
// the fields before it and puts the cursor on Cancel; the mode stays, so
// the next Enter in the amount field writes the change.
TEST(MainWindow, EscGoesToCancelAndKeepsTheMode) {
  AppSession app;
  const ExpenseRecord picked = expense(kToday, kNow, "Food", "Bread", 250);
  app.add(picked);
  app.send(menu::kFirstStep).send(menu::kChangeRecord).send("Enter Tab Tab Tab Esc").snapshot();
  app.send("Shift+Tab \"7.00\" Enter");
  ASSERT_TRUE(app.runMainWindow().ranOut);
  const Shot& afterEsc = app.shot(0);
  EXPECT_EQ(afterEsc.cursor, (ScriptedTerminal::Point{0, 0}));
  EXPECT_EQ(afterEsc.attrAt(16, 35), 0x4E);
  EXPECT_EQ(afterEsc.beeps, 0);
  EXPECT_EQ(afterEsc.text(11, 13, 10), "Food      ");
  EXPECT_EQ(messageLine(app.screen()), centredMessage("Record modified"));
  ExpenseRecord changed = picked;
  changed.Amount = PackedAmount::fromCents(700).value();
  EXPECT_EQ(app.inOrder(TallysKey::TKK1), std::vector{changed});
}

// The Cancel button, here clicked while the description is typed, drops
// the record being entered and clears the form.
TEST(MainWindow, CancelDropsTheRecordBeingEntered) {
  AppSession app;
  app.send(menu::kFirstStep).send(menu::kAddNewRecord).send("\"Food\" Tab \"Bread\" Click@16,38");
  ASSERT_TRUE(app.runMainWindow().ranOut);
  const Shot s = app.screen();
  EXPECT_EQ(s.text(9, 13, 8), blanks(8));
  EXPECT_EQ(s.text(11, 13, 10), blanks(10));
  EXPECT_EQ(s.text(11, 26, 32), blanks(32));
  EXPECT_EQ(messageLine(s), blanks(45));
  EXPECT_EQ(s.attrAt(16, 35), 0x4E);
  EXPECT_EQ(app.beeps(), 0);
  EXPECT_TRUE(app.inOrder(TallysKey::TKK1).empty());
}

}  // namespace
}  // namespace tk::test
