// `tallykeeper add`, run as the built program: the entry form's checks, a
// key that the ledger holds already, the ledger held by the screen, a
// back-dated expense in its place, a new ledger announced.
#include <gtest/gtest.h>

#include <string>

#include "support/program_runs.h"
#include "platform/storage/indexed_file.h"
#include "support/app_session.h"

namespace tk::test {
namespace {

// These tests run the built program as a process of its own in a scratch folder and judge it by
// exit code, output and error text. Where the stored result matters, they read the ledger back
// through the in-process session. The folder starts with one expense, Bread on 2 March 2026, which
// the tests use as a neighbour in date order and as the key to clash with. The session has to let
// go of the ledger before the program is started, since both open the same files.
class AddCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_PROGRAM();
    writeOwnerFile(app.folder.path(), kTestOwner);
    app.add(expense(dayOf(2026, 3, 2), timeOf(8, 15, 0), "Food", "Bread", 250));
    // Left open here, the ledger could be refused to the program: the clash test shows a holder in
    // shared mode ending a run with code 64.
    app.closeLedger();
  }

  AppSession app;
};

TEST_F(AddCommand, ChecksTheWordsAsTheEntryFormDoes) {
  // Exit code 1 means that a value was refused, an unreadable amount included; 2 means a bad
  // --date or --time or a missing word. The rows share one ledger, so what the accepted ones add
  // stays for the checks after the loop.
  const struct {
    const char* words;
    int exitCode;
    const char* error;  // the first line of standard error
  } cases[] = {
      {"--date 2026-03-01 --time 12:30 Food Milk 1.20", 0, ""},
      {"--date 03/01/26 --time 12:30:15.50 Food Butter 3", 0, ""},
      {"--date 2026-03-01 --time 12:30 '' Milk 1.20", 1, "tallykeeper: add: nothing added: category is blank"},
      {"--date 2026-03-01 --time 12:30 Food ' ' 1.20", 1, "tallykeeper: add: nothing added: description is blank"},
      {"--date 2026-03-01 --time 12:30 Groceries12 Milk 1.20", 1,
       "tallykeeper: add: nothing added: category \"Groceries12\" is 11 characters, longer than 10"},
      {"--date 2026-03-01 --time 12:30 Food Milk 0", 1, "tallykeeper: add: nothing added: amount \"0\" is not above 0"},
      {"--date 2026-03-01 --time 12:30 Food Milk -1.00", 1,
       "tallykeeper: add: nothing added: amount \"-1.00\" is not above 0"},
      {"--date 2026-03-01 --time 12:30 Food Milk 10000000.00", 1,
       "tallykeeper: add: nothing added: amount \"10000000.00\" is above the largest amount, 9999999.99"},
      {"--date 2026-03-01 --time 12:30 Food Milk 12,50", 1,
       "tallykeeper: add: nothing added: amount \"12,50\" is not an amount (digits with \".\" and at most two "
       "places)"},
      {"--date 2026-02-30 Food Milk 1.20", 2, "tallykeeper: add: --date: not a date: 2026-02-30"},
      {"--time 24:00 Food Milk 1.20", 2, "tallykeeper: add: --time: not a time of day (HH:MM[:SS[.cc]]): 24:00"},
      {"--time 12 Food Milk 1.20", 2, "tallykeeper: add: --time: not a time of day (HH:MM[:SS[.cc]]): 12"},
      {"Food Milk", 2, "tallykeeper: add: add takes CATEGORY DESCRIPTION AMOUNT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    const CommandRun run = runProgram(app.folder.path(), std::string("add ") + c.words);
    EXPECT_EQ(run.exitCode, c.exitCode) << run;
    // On success the error text is empty: find gives npos, substr then takes the whole string, and
    // "" equals "".
    EXPECT_EQ(run.error.substr(0, run.error.find('\n')), c.error);
  }
  const std::vector<ExpenseRecord> records = app.inOrder(TallysKey::TKK1);
  // Bread and the two accepted rows make three, so the refused rows left no record behind.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], expense(dayOf(2026, 3, 1), timeOf(12, 30, 0), "Food", "Milk", 120));
  EXPECT_EQ(records[1], expense(dayOf(2026, 3, 1), timeOf(12, 30, 15, 50), "Food", "Butter", 300));
}

// Back-dated, the record takes its place in date order (as the browse list
// shows it); today and now by default; it says what it added.
TEST_F(AddCommand, AddsOneRecordInItsPlaceAndSaysWhichOne) {
  const CommandRun back = runProgram(app.folder.path(), "add --date 1999-12-31 --time 23:59 Caf\u00E9 'Cr\u00E8me br\u00FBl\u00E9e' 4.50");
  ASSERT_EQ(back.exitCode, 0) << back;
  EXPECT_EQ(back.out, "added to TALLYS.DAT: 1999-12-31,23:59:00,Caf\u00E9,Cr\u00E8me br\u00FBl\u00E9e,4.50\n");
  EXPECT_EQ(back.error, "");
  const CommandRun now = runProgram(app.folder.path(), "add Fuel Station 40");
  ASSERT_EQ(now.exitCode, 0) << now;
  const std::vector<ExpenseRecord> records = app.inOrder(TallysKey::TKK1);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].Catagory, "Caf\x82");
  EXPECT_EQ(records[1].Description, "Bread");
  EXPECT_EQ(records[2].Datefld, SystemClock().today());
}

TEST_F(AddCommand, RefusesAKeyTheLedgerHoldsAndALedgerHeldElsewhere) {
  // Letter case and amount both differ from the stored Food, Bread, 2.50, yet the key is the same:
  // case is ignored and the amount is no part of it.
  const CommandRun clash = runProgram(app.folder.path(), "add --date 2026-03-02 --time 08:15 FOOD bread 9.99");
  EXPECT_EQ(clash.exitCode, 1) << clash;
  EXPECT_EQ(clash.error,
            "tallykeeper: add: nothing added: the ledger holds a record of the same date, time, category and "
            "description: Code: 40 Creates Duplicate Key\n");

  // The holder lives to the end of the test, so the ledger is still held while the program runs.
  LedgerHolder holder(app.folder.path(), AccessMode::Shared);
  ASSERT_EQ(holder.openCode(), 0);
  const CommandRun held = runProgram(app.folder.path(), "add Fuel Station 40");
  EXPECT_EQ(held.exitCode, 1) << held;
  EXPECT_EQ(held.error, "tallykeeper: TALLYS could not be opened: Code: 64 Sharing Violation\n");
}

TEST_F(AddCommand, ANewLedgerIsAnnounced) {
  ScratchFolder empty;
  writeOwnerFile(empty.path(), kTestOwner);
  const CommandRun run = runProgram(empty.path(), "add --date 2026-03-01 Food Milk 1.20");
  ASSERT_EQ(run.exitCode, 0) << run;
  char resolved[PATH_MAX];
  // The message names the folder with symbolic links resolved, so the expected path is resolved
  // too; a temporary folder may be reached through a link.
  ASSERT_NE(::realpath(empty.path().c_str(), resolved), nullptr);
  EXPECT_EQ(run.error, std::string("tallykeeper: created a new ledger in ") + resolved + "\n");
}

}  // namespace
}  // namespace tk::test
