// The record browse list: its window, its lines in TKK1 order with the
// amount column, the keys and mouse that move the highlight, and the picked
// record left in the buffer as the file's current record.
#include "app/browse_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/app_session.h"

namespace tk::test {
namespace {

std::string padded(const std::string& text, size_t width) {
  return text.size() >= width ? text.substr(0, width) : text + std::string(width - text.size(), ' ');
}

// A list line as shown from column 4: the texts are those of the pictures.
std::string line(const char* date, const char* time, const char* category, const char* description,
                 const char* amount) {
  return padded(std::string(" ") + date + " " + time + " " + padded(category, 10) + " " + padded(description, 32) +
                    " " + amount,
                73);
}

// The record now current in the file gets `cents`, through a put.
void markCurrent(AppSession& app, int64_t cents) {
  app.expenses.record.Amount = PackedAmount::fromCents(cents).value();
  ASSERT_EQ(app.expenses.put(), FileCode::None) << app.expenses.errorText();
}

TEST(BrowseRecords, ListsEveryRecordInDateTimeCategoryDescriptionOrder) {
  AppSession app;
  const ExpenseRecord earlier = expense(dayOf(1994, 9, 5), timeOf(23, 59, 59), "Zeta", "Earlier", 1250);
  const ExpenseRecord later = expense(kToday, timeOf(10, 0, 1), "Apple", "Later", 12345600);
  // Equal dates and times: category, then description, case ignored.
  app.add({later, expense(kToday, kNow, "food", "Bread", 123450), expense(kToday, kNow, "FOOD", "cake", 5),
           expense(kToday, kNow, "drinks", "Tea", 1234550), earlier, expense(kToday, kNow, "Food", "apple", 99)});
  app.snapshot().send("Esc");
  ASSERT_FALSE(app.run([&] { BrowseRecords(app.session); }).ranOut);
  const Shot& s = app.shot(0);

  const std::vector<std::string> lines = {
      line(" 9/05/94", "23:59:59", "Zeta", "Earlier", "   12.50"),
      line(" 9/06/94", "10:00:00", "drinks", "Tea", "12345.50"),
      line(" 9/06/94", "10:00:00", "Food", "apple", "    0.99"),
      line(" 9/06/94", "10:00:00", "food", "Bread", "1,234.50"),
      line(" 9/06/94", "10:00:00", "FOOD", "cake", "    0.05"),
      line(" 9/06/94", "10:00:01", "Apple", "Later", "********"),
  };
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s.text(5 + i, 4, 73), i < 6 ? lines[static_cast<size_t>(i)] : padded("", 73));
    EXPECT_TRUE(s.allAttr(5 + i, 4, 1, 73, i == 0 ? 0x07 : 0x70));
  }
  EXPECT_EQ(s.text(2, 31, 18), "TALLYKEEPER BROWSE");
  EXPECT_TRUE(s.allAttr(2, 31, 1, 18, 0x5F));
  EXPECT_EQ(s.text(4, 7, 67), "Date     Time    Catagory           Description              Amount");
  EXPECT_TRUE(s.allAttr(4, 7, 1, 67, 0x5B));
  EXPECT_EQ(s.text(5, 78, 1), "▄");
  for (int row = 6; row <= 24; ++row) EXPECT_EQ(s.text(row, 78, 1), "█") << row;
  EXPECT_TRUE(s.allAttr(5, 78, 20, 1, 0x50));
  std::string upperHalves;
  for (int i = 0; i < 74; ++i) upperHalves += "▀";
  EXPECT_EQ(s.text(25, 5, 74), upperHalves);
  EXPECT_TRUE(s.allAttr(25, 5, 1, 74, 0x50));
  EXPECT_TRUE(s.allAttr(1, 1, 1, 80, 0x5F));
  EXPECT_TRUE(s.allAttr(5, 1, 20, 3, 0x5F));
  EXPECT_EQ(s.attrAt(25, 4), 0x5F);
  EXPECT_EQ(s.attrAt(25, 79), 0x5F);
  EXPECT_EQ(app.terminal.pointer(), (ScriptedTerminal::Point{13, 40}));

  // Esc at once picks the first record, in the buffer and as the current one.
  EXPECT_EQ(app.expenses.record, earlier);
  markCurrent(app, 777);
  EXPECT_EQ(app.inOrder(TallysKey::TKK1).front().Amount.cents(), 777);
}

// Forty-five records, "Item 00" to "Item 44". Each row moves the highlight,
// then picks; the highlighted line and the picked record agree.
TEST(BrowseRecords, KeysAndMouseMoveTheHighlight) {
  const struct {
    const char* moves;
    const char* pick;
    int picked;
  } cases[] = {
      {"", "Enter", 0},
      {"Down", "Enter", 1},
      {"Down Down Up", "Esc", 1},
      {"PgDn", "Enter", 20},
      {"PgDn PgDn PgUp", "Enter", 20},
      {"PgDn PgDn PgDn", "Enter", 44},
      {"Ctrl+PgDn", "Enter", 44},
      {"Ctrl+PgDn Ctrl+PgUp", "Esc", 0},
      {"Ctrl+PgDn Up", "Enter", 43},
      {"Click@7,20", "DoubleClick@7,20", 2},
      {"Click@24,77", "Enter", 1},       // the scroll arrow down
      {"Down Down Click@5,77", "Enter", 1},  // the scroll arrow up
      {"RightHeld@20,30", "Enter", 1},   // the right button held in the lower half
      {"Down Down LeftHeld@6,30", "Enter", 1},  // the left button held in the upper half
      {"WheelDown@10,20", "Enter", 1},
  };
  std::vector<ExpenseRecord> records;
  for (int i = 0; i < 45; ++i) {
    records.push_back(expense(kToday, timeOf(8, i, 0), "Shop", "Item " + std::string(i < 10 ? "0" : "") +
                                                                      std::to_string(i), 100 + i));
  }
  AppSession app;
  app.add(records);
  for (size_t n = 0; n < std::size(cases); ++n) {
    const auto& c = cases[n];
    SCOPED_TRACE(std::string(c.moves) + " then " + c.pick);
    app.send(c.moves).snapshot().send(c.pick);
    ASSERT_FALSE(app.run([&] { BrowseRecords(app.session); }).ranOut);
    const ExpenseRecord& expected = records[static_cast<size_t>(c.picked)];
    EXPECT_EQ(app.expenses.record, expected);

    int highlighted = 0;
    for (int row = 5; row <= 24; ++row)
      if (app.shot(n).attrAt(row, 4) == 0x07) highlighted = row;
    ASSERT_NE(highlighted, 0);
    EXPECT_EQ(app.shot(n).text(highlighted, 4, 73).substr(30, 7), expected.Description.str().substr(0, 7));

    markCurrent(app, 99999);
    const std::vector<ExpenseRecord> after = app.inOrder(TallysKey::TKK1);
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].Amount.cents(), static_cast<int>(i) == c.picked ? 99999 : 100 + static_cast<int>(i)) << i;
    }
    // The picked record gets its amount back for the next row.
    ASSERT_EQ(app.expenses.setToKeyStart(TallysKey::TKK1), FileCode::None);
    for (int i = 0; i <= c.picked; ++i) ASSERT_EQ(app.expenses.next(), FileCode::None);
    markCurrent(app, expected.Amount.cents());
  }
}

// "Browse Record" only looks: the form is empty and idle afterwards.
TEST(BrowseRecords, FromTheMenuOnlyLooks) {
  AppSession app;
  const ExpenseRecord bread = expense(kToday, kNow, "Food", "Bread", 250);
  app.add(bread);
  app.send(menu::kFirstStep).send(menu::kBrowseRecord).snapshot().send("Enter");
  ASSERT_TRUE(app.runMainWindow().ranOut);
  EXPECT_EQ(app.shot(0).text(2, 31, 18), "TALLYKEEPER BROWSE");
  const Shot s = app.screen();
  EXPECT_EQ(s.text(1, 18, 11), "TALLYKEEPER");
  EXPECT_EQ(s.text(11, 13, 10), std::string(10, ' '));
  EXPECT_EQ(s.text(13, 18, 45), std::string(45, ' '));
  EXPECT_EQ(s.attrAt(16, 35), 0x4E);
  EXPECT_EQ(app.inOrder(TallysKey::TKK1), std::vector{bread});
}

}  // namespace
}  // namespace tk::test
