// The entry modes of the main window, driven through its menus: adding a
// new record or one from a picked record, changing and deleting, with the
// field checks' messages, beeps and focus, the final check, and the writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/storage/full_disk.h"
#include "support/app_session.h"

namespace tk::test {
namespace {

using Point = ScriptedTerminal::Point;

std::string blanks(size_t count) { return std::string(count, ' '); }
std::string messageLine(const Shot& shot) { return shot.text(13, 18, 45); }
std::string centred(const std::string& text) {
  const size_t left = (45 - text.size()) / 2;
  return blanks(left) + text + blanks(45 - left - text.size());
}

constexpr Point kDateField{9, 13}, kTimeField{9, 24}, kCategoryField{11, 13}, kDescriptionField{11, 26},
    kAmountField{11, 61};

// ---- Adding ------------------------------------------------------------------------

TEST(AddNewRecord, AddsTheRecordWithTodayAndNowToAnEmptyLedger) {
  AppSession app;
  app.send(menu::kFirstStep).send(menu::kAddNewRecord).snapshot();
  app.send("\"Food\" Tab \"Bread\" Tab \"12.50\" Enter");
  ASSERT_TRUE(app.runMainWindow().ranOut);

  const Shot& setUp = app.shot(0);
  EXPECT_EQ(setUp.text(9, 13, 8), " 9/06/94");
  EXPECT_EQ(setUp.text(9, 24, 8), "10:00:00");
  EXPECT_EQ(setUp.cursor, kCategoryField);
  EXPECT_TRUE(setUp.allAttr(11, 12, 1, 12, 0x4E)) << "the category field selected";
  EXPECT_TRUE(setUp.allAttr(16, 35, 1, 10, 0x2F)) << "Cancel not selected";

  const Shot done = app.screen();
  EXPECT_EQ(messageLine(done), centred("Record added to data file"));
  EXPECT_EQ(done.text(9, 13, 8), blanks(8));
  EXPECT_EQ(done.text(11, 13, 10), blanks(10));
  EXPECT_EQ(done.attrAt(16, 35), 0x4E);
  EXPECT_EQ(app.beeps(), 0);
  EXPECT_EQ(app.inOrder(TallysKey::TKK1), std::vector{expense(kToday, kNow, "Food", "Bread", 1250)});
  EXPECT_EQ(app.inOrder(TallysKey::TKK2).size(), 1u);
  for (const char* name : {"TALLYS.DAT", "TALLYS.K01", "TALLYS.K02"}) {
    EXPECT_TRUE(std::filesystem::exists(app.ledgerFile(name))) << name;
  }
}

// The date and time checks of add mode repair the fields and the record is
// added; each row changes the date or time, or lets the clock run on, before
// the category is typed. The picture is taken after the category's Tab.
TEST(AddNewRecord, RepairsAnAlteredDateOrTimeAndAddsTheRecord) {
  const struct {
    const char* name;
    int32_t startTime;
    int advance;  // hundredths the clock runs on after the set-up
    const char* keys;
    const char* message;
    const char* shownDate;
    int beeps;
    int32_t date, time;  // as written
  } cases[] = {
      {"date altered", kNow, 0, "Shift+Tab Shift+Tab \" 9/07/94\" Tab Tab",
       "Please do not alter date field in add mode!", " 9/06/94", 1, kToday, kNow},
      {"61 seconds pass", kNow, 6100, "", "Time altered or +60 seconds in add mode", " 9/06/94", 1, kToday,
       kNow + 6100},
      {"59 seconds pass", kNow, 5900, "", "", " 9/06/94", 0, kToday, kNow},
      {"time typed later", kNow, 0, "Shift+Tab \"10:05:00\" Tab", "", " 9/06/94", 0, kToday, timeOf(10, 5, 0)},
      {"time typed two minutes earlier", kNow, 0, "Shift+Tab \" 9:58:00\" Tab",
       "Time altered or +60 seconds in add mode", " 9/06/94", 1, kToday, kNow},
      // The day changes between the set-up and the date check: the date and
      // the time both come from the clock, so that no record is stamped
      // with a time still to come on its day.
      {"midnight passes", timeOf(23, 59, 50), 2000, "", "Please do not alter date field in add mode!", " 9/07/94",
       1, kToday + 1, timeOf(0, 0, 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppSession app;
    app.clock.set(kToday, c.startTime);
    app.send(menu::kFirstStep).send(menu::kAddNewRecord).later(c.advance).send(c.keys);
    app.send("\"Food\" Tab").snapshot().send("\"Bread\" Tab \"12.50\" Enter");
    ASSERT_TRUE(app.runMainWindow().ranOut);
    EXPECT_EQ(messageLine(app.shot(0)), centred(c.message));
    EXPECT_EQ(app.shot(0).text(9, 13, 8), c.shownDate);
    EXPECT_EQ(app.beeps(), c.beeps);
    EXPECT_EQ(messageLine(app.screen()), centred("Record added to data file"));
    EXPECT_EQ(app.inOrder(TallysKey::TKK1), std::vector{expense(c.date, c.time, "Food", "Bread", 1250)});
  }
}

// Enter in the amount field runs every check twice: each failure beeps in
// both passes, the last message stays, the cursor goes to the field, and
// nothing is written. A negative amount and one too large for the record
// are refused by the amount check like a zero one. The form keeps what was
// typed.
TEST(AddNewRecord, RefusesAnIncompleteRecord) {
  const struct {
    const char* name;
    const char* keys;
    const char* message;
    int beeps;
    Point cursor;
  } cases[] = {
      {"category blanked again, then a click to the amount field",
       "\"Food\" Tab \"Bread\" Tab \"12.50\" Shift+Tab Shift+Tab Delete Click@11,62 Enter",
       "Please enter a category in this field", 2, kCategoryField},
      {"blank description", "\"Food\" Tab Tab \"12.50\" Enter", "Please enter a description in this field", 2,
       kDescriptionField},
      {"zero amount", "\"Food\" Tab \"Bread\" Tab Enter", "The amount field cannot be zero", 2, kAmountField},
      {"negative amount", "\"Food\" Tab \"Bread\" Tab \"-12.50\" Enter", "The amount field cannot be negative", 2,
       kAmountField},
      {"amount too large", "\"Food\" Tab \"Bread\" Tab \"12345678\" Enter", "The amount is too large", 2,
       kAmountField},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppSession app;
    app.send(menu::kFirstStep).send(menu::kAddNewRecord).send(c.keys);
    ASSERT_TRUE(app.runMainWindow().ranOut);
    const Shot s = app.screen();
    EXPECT_EQ(messageLine(s), centred(c.message));
    EXPECT_EQ(app.beeps(), c.beeps);
    EXPECT_EQ(s.cursor, c.cursor);
    EXPECT_EQ(s.text(9, 13, 8), " 9/06/94") << "the form is kept";
    EXPECT_TRUE(app.inOrder(TallysKey::TKK1).empty());
  }
}

// An amount too large for the record stays in the field as typed while it
// is refused; the next amount typed there is taken, and a second Enter
// after a refusal never reaches the Cancel button.
TEST(AddNewRecord, KeepsARefusedAmountInTheFormUntilItIsCorrected) {
  AppSession app;
  app.send(menu::kFirstStep).send(menu::kAddNewRecord).send("\"Food\" Tab \"Bread\" Tab \"12345678\" Enter");
  app.snapshot().send("Enter").snapshot().send("\"-1\" Enter \"12.50\" Enter");
  ASSERT_TRUE(app.runMainWindow().ranOut);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const Shot& refused = app.shot(i);
    EXPECT_EQ(messageLine(refused), centred("The amount is too large"));
    EXPECT_EQ(refused.text(11, 61, 8), "12345678");
    EXPECT_EQ(refused.cursor, kAmountField);
  }
  EXPECT_EQ(app.beeps(), 6);
  EXPECT_EQ(messageLine(app.screen()), centred("Record added to data file"));
  EXPECT_EQ(app.inOrder(TallysKey::TKK1), std::vector{expense(kToday, kNow, "Food", "Bread", 1250)});
}

// Leaving the blank category field with Tab, Shift+Tab or the mouse runs
// only the date and time checks; Enter, Up and Down also check the category.
TEST(AddNewRecord, ChecksTheCategoryOnlyWhenLeftWithEnterUpOrDown) {
  const struct {
    const char* keys;
    int beeps;
    Point cursor;
  } cases[] = {
      {"Tab", 0, kDescriptionField},        {"Shift+Tab", 0, kTimeField},    {"Click@11,30", 0, kDescriptionField},
      {"Enter", 1, kCategoryField},         {"Down", 1, kCategoryField},     {"Up", 1, kCategoryField},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    AppSession app;
    app.send(menu::kFirstStep).send(menu::kAddNewRecord).send(c.keys);
    ASSERT_TRUE(app.runMainWindow().ranOut);
    EXPECT_EQ(app.beeps(), c.beeps);
    EXPECT_EQ(messageLine(app.screen()), centred(c.beeps ? "Please enter a category in this field" : ""));
    EXPECT_EQ(app.screen().cursor, c.cursor);
  }
}

// An add that would give TKK1 one value twice (same date, time, category
// and description, case aside) is refused with its code; nothing is written
// and the form stays as typed.
TEST(AddNewRecord, RefusesADuplicateKeyWithItsMessage) {
  AppSession app;
  const ExpenseRecord first = expense(kToday, kNow, "Food", "Bread", 250);
  app.add(first);
  app.send(menu::kFirstStep).send(menu::kAddNewRecord).send("\"food\" Tab \"BREAD\" Tab \"1.00\" Enter");
  app.snapshot().send("Enter");
  ASSERT_TRUE(app.runMainWindow().ranOut);
  const Shot& message = app.shot(0);
  EXPECT_EQ(message.text(11, 18, 45), centred("The record could not be added."));
  EXPECT_EQ(message.text(12, 18, 45), centred("Code: 40 Creates Duplicate Key"));
  EXPECT_EQ(message.text(13, 18, 45), centred("Nothing was written; the form is kept."));
  const Shot form = app.screen();
  EXPECT_EQ(form.text(11, 13, 10), "food      ");
  EXPECT_EQ(form.text(11, 61, 8), "    1.00");
  EXPECT_EQ(form.cursor, kAmountField) << "the focus stays in the form";
  EXPECT_EQ(app.inOrder(TallysKey::TKK1), std::vector{first});
}

TEST(AddExistingItems, KeepsThePickedCategoryAndDescriptionWithTodayAndNow) {
  AppSession app;
  const ExpenseRecord bread = expense(dayOf(1994, 8, 27), timeOf(9, 0, 0), "Food", "Bread", 250);
  const ExpenseRecord petrol = expense(dayOf(1994, 9, 1), timeOf(9, 0, 0), "Fuel", "Petrol", 4000);
  app.add({petrol, bread});
  app.send(menu::kFirstStep).send(menu::kAddExistingItems).send("Down Enter").snapshot().send("\"3.25\" Enter");
  ASSERT_TRUE(app.runMainWindow().ranOut);

  const Shot& form = app.shot(0);
  EXPECT_EQ(form.text(9, 13, 8), " 9/06/94");
  EXPECT_EQ(form.text(9, 24, 8), "10:00:00");
  EXPECT_EQ(form.text(11, 13, 10), "Fuel      ");
  EXPECT_EQ(form.text(11, 26, 32), "Petrol" + blanks(26));
  EXPECT_EQ(form.text(11, 61, 8), blanks(8));
  EXPECT_EQ(form.cursor, kAmountField);
  EXPECT_EQ(messageLine(app.screen()), centred("Record added to data file"));
  EXPECT_EQ(app.inOrder(TallysKey::TKK1),
            (std::vector{bread, petrol, expense(kToday, kNow, "Fuel", "Petrol", 325)}));
}

// ---- Changing ------------------------------------------------------------------------

// Records for the change and delete cases (made when used: day numbers are
// worked out at run time).
ExpenseRecord bread() { return expense(dayOf(1994, 9, 1), timeOf(9, 0, 0), "Food", "Bread", 250); }
// Another record with the same category and description, case aside.
ExpenseRecord otherBread() { return expense(dayOf(1994, 9, 2), timeOf(11, 0, 0), "FOOD", "bread", 300); }
ExpenseRecord petrol() { return expense(dayOf(1994, 9, 3), timeOf(17, 45, 0), "Fuel", "Petrol", 4000); }

TEST(ChangeRecord, RefusesABlankFieldOrAnAmountItCannotWrite) {
  const struct {
    const char* name;
    const char* keys;  // from the date field of the picked record
    const char* message;
    int beeps;
    Point cursor;
  } cases[] = {
      {"date blanked", "Delete Enter", "Please enter a valid date in this field", 1, kDateField},
      {"date the reader cannot take", "\" 9/00/94\" Enter", "Please enter a valid date in this field", 1,
       kDateField},
      {"time blanked", "Tab Delete Enter", "Please enter a valid time", 1, kTimeField},
      {"category blanked", "Tab Tab Delete Enter", "Please enter a category in this field", 1, kCategoryField},
      {"date blanked, then Enter in the amount field", "Delete Click@11,62 Enter",
       "Please enter a valid date in this field", 2, kDateField},
      {"negative amount", "Tab Tab Tab Tab \"-2.50\" Enter", "The amount field cannot be negative", 2, kAmountField},
      {"amount too large", "Tab Tab Tab Tab \"12345678\" Enter", "The amount is too large", 2, kAmountField},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppSession app;
    app.add({bread(), otherBread()});
    app.send(menu::kFirstStep).send(menu::kChangeRecord).send("Enter").send(c.keys);
    ASSERT_TRUE(app.runMainWindow().ranOut);
    EXPECT_EQ(messageLine(app.screen()), centred(c.message));
    EXPECT_EQ(app.beeps(), c.beeps);
    EXPECT_EQ(app.screen().cursor, c.cursor);
    EXPECT_EQ(app.inOrder(TallysKey::TKK1), (std::vector{bread(), otherBread()}));
  }
}

// A completed date, time or amount shows its value again as the field's
// picture writes it. A value that the picture cannot write so that it
// reads back the same stays as typed, so that the user sees what the
// refusal speaks of. Each row types into the picked record's form (the
// cursor starts in the date) and completes the field with its last key.
TEST(ChangeRecord, ShowsACompletedFieldAsItsPictureWritesTheValueRead) {
  const struct {
    const char* name;
    std::string keys;
    Point field;  // the field's first cell
    std::string shown;
    const char* message;
  } cases[] = {
      {"a day past the month's end", "\"2/30/94\" Enter", kDateField, " 3/02/94", ""},
      {"a leading zero", "\"03/15/94\" Enter", kDateField, " 3/15/94", ""},
      {"dashes", "\"3-9-94\" Tab", kDateField, " 3/09/94", ""},
      {"a year the picture cannot show", "\"3/1/1850\" Tab", kDateField, "3/1/1850", ""},
      {"a day of 0", "\" 9/00/94\" Enter", kDateField, " 9/00/94", "Please enter a valid date in this field"},
      {"hours and minutes", "Tab \"9:5\" Enter", kTimeField, " 9:05:00", ""},
      {"a time past midnight", "Tab \"24:00:00\" Enter", kTimeField, "24:00:00", "Please enter a valid time"},
      {"an amount without places", "Tab Tab Tab Tab \"7\" Tab", kAmountField, "    7.00", ""},
      {"one place", "Tab Tab Tab Tab \"12.5\" Tab", kAmountField, "   12.50", ""},
      {"a third place rounded", "Tab Tab Tab Tab \"1.005\" Tab", kAmountField, "    1.01", ""},
      {"an amount too wide for the picture", "Tab Tab Tab Tab \"1234567.\" Tab", kAmountField, "1234567.", ""},
      {"a negative amount", "Tab Tab Tab Tab \"-12.50\" Enter", kAmountField, "-12.50  ",
       "The amount field cannot be negative"},
      {"an amount that rounds to zero", "Tab Tab Tab Tab \"0.004\" Enter", kAmountField, blanks(8),
       "The amount field cannot be zero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppSession app;
    app.add(bread());
    app.send(menu::kFirstStep).send(menu::kChangeRecord).send("Enter").send(c.keys);
    ASSERT_TRUE(app.runMainWindow().ranOut);
    const Shot s = app.screen();
    EXPECT_EQ(s.text(c.field.row, c.field.col, 8), c.shown);
    EXPECT_EQ(messageLine(s), centred(c.message));
    EXPECT_EQ(app.inOrder(TallysKey::TKK1), std::vector{bread()}) << "nothing written";
  }
}

TEST(ChangeRecord, RefusesAChangeThatDuplicatesAnotherRecordsKey) {
  AppSession app;
  app.add({bread(), otherBread()});
  app.send(menu::kFirstStep).send(menu::kChangeRecord).send("Enter");
  app.send("\" 9/02/94\" Tab \"11:00:00\" Tab Tab Tab Enter").snapshot().send("Enter");
  ASSERT_TRUE(app.runMainWindow().ranOut);

  const Shot& message = app.shot(0);
  EXPECT_EQ(message.text(9, 37, 7), "WARNING");
  EXPECT_EQ(message.text(11, 18, 45), centred("The record could not be changed."));
  EXPECT_EQ(message.text(12, 18, 45), centred("Code: 40 Creates Duplicate Key"));
  EXPECT_EQ(message.text(13, 18, 45), centred("Nothing was written; the form is kept."));
  const Shot form = app.screen();
  EXPECT_EQ(form.text(9, 13, 8), " 9/02/94");
  EXPECT_EQ(form.text(9, 24, 8), "11:00:00");
  EXPECT_EQ(form.text(11, 13, 10), "Food      ");
  EXPECT_EQ(messageLine(form), blanks(45));
  EXPECT_EQ(form.cursor, kAmountField) << "the focus stays in the form";
  EXPECT_EQ(app.inOrder(TallysKey::TKK1), (std::vector{bread(), otherBread()}));
}

TEST(ChangeRecord, WritesTheChangedRecordOverThePickedOne) {
  AppSession app;
  app.add({bread(), otherBread()});
  app.send(menu::kFirstStep).send(menu::kChangeRecord).send("Down Enter");
  app.send("Tab Tab Tab \"Rolls\" Tab \"3.75\" Enter");
  ASSERT_TRUE(app.runMainWindow().ranOut);
  EXPECT_EQ(messageLine(app.screen()), centred("Record modified"));
  EXPECT_EQ(app.beeps(), 0);
  const ExpenseRecord rolls = expense(otherBread().Datefld, otherBread().Timefld, "FOOD", "Rolls", 375);
  EXPECT_EQ(app.inOrder(TallysKey::TKK1), (std::vector{bread(), rolls}));
  EXPECT_EQ(app.inOrder(TallysKey::TKK2), (std::vector{bread(), rolls}));
}

// Passing through fields without typing leaves their values whole, also
// what their pictures cannot show: the century of a date, hundredths.
TEST(ChangeRecord, KeepsWhatTheFormCannotShowInFieldsLeftAlone) {
  AppSession app;
  const ExpenseRecord old = expense(dayOf(1850, 3, 1), timeOf(12, 30, 0, 50), "Food", "Bread", 250);
  app.add(old);
  app.send(menu::kFirstStep).send(menu::kChangeRecord).send("Enter Tab Tab Tab Tab \"2.75\" Enter");
  ASSERT_TRUE(app.runMainWindow().ranOut);
  EXPECT_EQ(messageLine(app.screen()), centred("Record modified"));
  ExpenseRecord changed = old;
  changed.Amount = PackedAmount::fromCents(275).value();
  EXPECT_EQ(app.inOrder(TallysKey::TKK1), std::vector{changed});
}

// ---- Deleting ------------------------------------------------------------------------

// Enter in the amount field deletes the picked record at once and packs
// the file: earlier deletions left their space in the file, the pack gives
// it back.
TEST(DeleteRecord, EnterDeletesThePickedRecordAndPacksTheFile) {
  AppSession app;
  for (int i = 0; i < 150; ++i) app.add(expense(kToday, timeOf(6, 0, 0) + i * 100, "Old", "Entry", 100 + i));
  ASSERT_EQ(app.expenses.setToKeyStart(TallysKey::TKK1), FileCode::None);
  while (app.expenses.next() == FileCode::None) ASSERT_EQ(app.expenses.deleteRecord(), FileCode::None);
  app.add({otherBread(), bread(), petrol()});
  const auto sizeBefore = std::filesystem::file_size(app.ledgerFile("TALLYS.DAT"));

  app.send(menu::kFirstStep).send(menu::kDeleteRecord).send("Enter").snapshot().send("Enter");
  ASSERT_TRUE(app.runMainWindow().ranOut);
  const Shot& picked = app.shot(0);
  EXPECT_EQ(picked.text(9, 13, 8), " 9/01/94");
  EXPECT_EQ(picked.text(9, 24, 8), " 9:00:00");
  EXPECT_EQ(picked.text(11, 13, 10), "Food      ");
  EXPECT_EQ(picked.text(11, 26, 5), "Bread");
  EXPECT_EQ(picked.text(11, 61, 8), "    2.50");
  EXPECT_EQ(picked.cursor, kAmountField);

  EXPECT_EQ(messageLine(app.screen()), centred("RECORD DELETED AND DATA FILE PACKED"));
  EXPECT_EQ(app.beeps(), 0);
  EXPECT_EQ(app.inOrder(TallysKey::TKK1), (std::vector{otherBread(), petrol()}));
  EXPECT_EQ(app.inOrder(TallysKey::TKK2), (std::vector{otherBread(), petrol()}));
  EXPECT_LT(std::filesystem::file_size(app.ledgerFile("TALLYS.DAT")), sizeBefore);
}

// While another process reads the ledger the pack cannot have it alone:
// the record is deleted all the same, the user is told, and the file is
// open for work again.
TEST(DeleteRecord, TellsWhenThePackFails) {
  AppSession app;
  app.add({petrol(), bread()});
  app.closeLedger();  // no connection may be open across the fork
  LedgerHolder reader(app.folder.path(), AccessMode::Reader);
  ASSERT_EQ(reader.openCode(), 0);
  app.send(menu::kFirstStep).send(menu::kDeleteRecord).send("Enter Enter").snapshot().send("Enter");
  ASSERT_TRUE(app.runMainWindow().ranOut);
  const Shot& message = app.shot(0);
  EXPECT_EQ(message.text(11, 18, 45), centred("The record was deleted, but the data file"));
  EXPECT_EQ(message.text(12, 18, 45), centred("could not be packed."));
  EXPECT_EQ(message.text(13, 18, 45), centred("Code: 64 Sharing Violation"));
  EXPECT_EQ(messageLine(app.screen()), blanks(45));
  EXPECT_EQ(app.screen().text(9, 13, 8), blanks(8)) << "the form is cleared";
  EXPECT_TRUE(app.expenses.isOpen());
  EXPECT_EQ(app.inOrder(TallysKey::TKK1), std::vector{petrol()});
}

// In delete mode a changed field gets the picked record's value back with a
// beep and the cursor goes to the amount field; Enter there deletes.
TEST(DeleteRecord, PutsBackEveryChangedField) {
  const struct {
    const char* name;
    const char* keys;  // from the amount field
    int row, col, width;
    std::string restored;
  } cases[] = {
      {"date", "Shift+Tab Shift+Tab Shift+Tab Shift+Tab \" 1/01/95\" Enter", 9, 13, 8, " 9/01/94"},
      {"time", "Shift+Tab Shift+Tab Shift+Tab \"12:00:00\" Enter", 9, 24, 8, " 9:00:00"},
      {"category", "Shift+Tab Shift+Tab \"Other\" Enter", 11, 13, 10, "Food      "},
      {"description", "Shift+Tab \"Other\" Enter", 11, 26, 32, "Bread" + blanks(27)},
      {"amount, put back by the Enter that deletes", "\"5.00\"", 0, 0, 0, ""},
      {"amount too large, put back by the Enter that deletes", "\"12345678\"", 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppSession app;
    app.add({petrol(), bread()});
    app.send(menu::kFirstStep).send(menu::kDeleteRecord).send("Enter").send(c.keys).snapshot().send("Enter");
    ASSERT_TRUE(app.runMainWindow().ranOut);
    if (c.row != 0) {
      EXPECT_EQ(app.shot(0).text(c.row, c.col, c.width), c.restored);
      EXPECT_EQ(app.shot(0).cursor, kAmountField);
      EXPECT_EQ(app.shot(0).beeps, 1);
    }
    EXPECT_EQ(app.beeps(), 1);
    EXPECT_EQ(messageLine(app.screen()), centred("RECORD DELETED AND DATA FILE PACKED"));
    EXPECT_EQ(app.inOrder(TallysKey::TKK1), std::vector{petrol()});
  }
}

// A picked record whose time has hundredths, or whose date lies outside the
// two-digit years around today, does not read back from its saved text
// unchanged: the checks beep once for each such field and put the read-back
// value in, and Enter in the amount field deletes the record all the same.
TEST(DeleteRecord, DeletesARecordThatDoesNotReadBackUnchanged) {
  const struct {
    const char* name;
    int32_t date, time;
    int beeps;
  } cases[] = {
      {"hundredths in the time", dayOf(1994, 9, 1), timeOf(12, 30, 0, 50), 1},
      {"a date of 1850", dayOf(1850, 3, 1), timeOf(12, 30, 0), 1},
      {"a date of 2050", dayOf(2050, 1, 1), timeOf(12, 30, 0), 1},
      {"both", dayOf(1850, 3, 1), timeOf(7, 15, 30, 99), 2},
      {"neither", dayOf(1994, 9, 1), timeOf(12, 30, 0), 0},
  };
  const ExpenseRecord later = expense(dayOf(2060, 1, 1), kNow, "Fuel", "Petrol", 100);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppSession app;
    app.add({later, expense(c.date, c.time, "Food", "Bread", 250)});
    app.send(menu::kFirstStep).send(menu::kDeleteRecord).send("Enter Enter");
    ASSERT_TRUE(app.runMainWindow().ranOut);
    EXPECT_EQ(app.beeps(), c.beeps);
    EXPECT_EQ(messageLine(app.screen()), centred("RECORD DELETED AND DATA FILE PACKED"));
    EXPECT_EQ(app.inOrder(TallysKey::TKK1), std::vector{later});
  }
}

// On a full disk an addition and a deletion are told as such, never as a
// damaged file, and the ledger keeps what it held.
TEST(EntryModes, AFullDiskIsToldAsSuchAndTheLedgerKeepsItsRecords) {
  const struct {
    const char* name;
    const char* mode;
    const char* keys;
    const char* what;
  } cases[] = {
      {"add", menu::kAddNewRecord, "\"Food\" Tab \"Bread\" Tab \"12.50\" Enter", "The record could not be added."},
      {"delete", menu::kDeleteRecord, "Enter Enter", "The record could not be deleted."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppSession app;
    app.add({petrol()});
    app.send(menu::kFirstStep).send(c.mode).send(c.keys).snapshot().send("Enter");
    {
      testing::FullDisk full;
      ASSERT_TRUE(app.runMainWindow().ranOut);
      EXPECT_GT(full.refusedWrites(), 0);
    }
    const Shot& message = app.shot(0);
    EXPECT_EQ(message.text(11, 18, 45), centred(c.what));
    EXPECT_EQ(message.text(12, 18, 45), centred("Code: 39 Disk Full"));
    EXPECT_EQ(app.inOrder(TallysKey::TKK1), std::vector{petrol()});
    EXPECT_EQ(app.inOrder(TallysKey::TKK2), std::vector{petrol()});
  }
}

}  // namespace
}  // namespace tk::test
