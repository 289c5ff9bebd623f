// Opening the expense file: created silently on the first run, key files
// rebuilt after one message, and the program ended with its exit code when
// the keys cannot be rebuilt, the file is not this ledger's, or the file
// cannot be opened at all.
#include "app/open_data_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/storage/owner_secret.h"
#include "support/app_session.h"

namespace tk::test {
namespace {

namespace fs = std::filesystem;

// Message lines in the "WARNING" window (screen rows 11-13, column 18).
std::string messageLine(const Shot& shot, int line) { return shot.text(10 + line, 18, 45); }

std::string centred(const std::string& text) {
  const size_t left = (45 - text.size()) / 2;
  return std::string(left, ' ') + text + std::string(45 - left - text.size(), ' ');
}

bool fatalWindowShows(const Shot& shot, const std::string& text) {
  for (int row = 1; row <= 25; ++row)
    if (shot.rowText(row).find(text) != std::string::npos) return true;
  return false;
}

const std::vector<ExpenseRecord> kRecords = {
    expense(kToday, timeOf(9, 0, 0), "Food", "Bread", 250),
    expense(kToday - 1, timeOf(18, 30, 0), "Fuel", "Petrol", 4000),
    expense(kToday, timeOf(8, 0, 0), "Books", "Atlas", 1999),
};

TEST(OpenDataFile, CreatesAMissingLedgerWithoutAWord) {
  AppSession app;
  ASSERT_FALSE(app.run([&] { OpenDataFile(app.session); }).ranOut);
  EXPECT_EQ(app.terminal.presentCount(), 0);
  for (const char* name : {"TALLYS.DAT", "TALLYS.K01", "TALLYS.K02"}) {
    EXPECT_TRUE(fs::exists(app.ledgerFile(name))) << name;
  }
  EXPECT_TRUE(app.expenses.isOpen());
  EXPECT_EQ(app.expenses.records(), 0);
  // Later calls find it open and return at once.
  const Outcome again = app.run([&] { OpenDataFile(app.session); });
  EXPECT_FALSE(again.ranOut || again.exitCode);
  EXPECT_TRUE(app.expenses.isOpen());
}

TEST(OpenDataFile, RebuildsAMissingKeyFileAfterOneMessage) {
  for (const char* keyFile : {"TALLYS.K02", "TALLYS.K01"}) {
    SCOPED_TRACE(keyFile);
    AppSession app;
    app.add(kRecords);
    const std::vector<ExpenseRecord> byDate = app.inOrder(TallysKey::TKK1);
    const std::vector<ExpenseRecord> byCategory = app.inOrder(TallysKey::TKK2);
    app.closeLedger();
    ASSERT_TRUE(fs::remove(app.ledgerFile(keyFile)));

    app.snapshot().send("Enter");
    const Outcome outcome = app.run([&] { OpenDataFile(app.session); });
    ASSERT_FALSE(outcome.ranOut) << *outcome.ranOut;
    ASSERT_FALSE(outcome.exitCode);
    ASSERT_EQ(app.shotCount(), 1u);
    EXPECT_EQ(messageLine(app.shot(0), 1), centred("TALLYS Key file is invalid"));
    EXPECT_EQ(messageLine(app.shot(0), 2), centred(""));
    EXPECT_EQ(messageLine(app.shot(0), 3), centred("Press OK to rebuild keyfile"));

    // Both keys complete, and work goes on without another message.
    EXPECT_TRUE(fs::exists(app.ledgerFile(keyFile)));
    EXPECT_EQ(app.inOrder(TallysKey::TKK1), byDate);
    EXPECT_EQ(app.inOrder(TallysKey::TKK2), byCategory);
    app.add(expense(kToday, kNow, "Food", "Milk", 120));
    EXPECT_EQ(app.inOrder(TallysKey::TKK2).size(), 4u);
    const Outcome again = app.run([&] { OpenDataFile(app.session); });
    EXPECT_FALSE(again.ranOut || again.exitCode);
  }
}

// Another process holds the ledger while its keys must be rebuilt. A reader
// that denies nothing lets this program open it shared, but the rebuild
// needs it alone: the keys cannot be repaired (exit code 46). A holder of
// the shared mode denies writing, so this program cannot even open it: the
// fatal-error window, then exit code 0.
TEST(OpenDataFile, EndsTheProgramWhenAnotherProcessHoldsTheLedger) {
  const struct {
    const char* name;
    AccessMode holderAccess;
    int exitCode;
  } cases[] = {
      {"a reader", AccessMode::Reader, 46},
      {"a shared holder", AccessMode::Shared, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppSession app;
    app.add(kRecords);
    app.closeLedger();  // no connection may be open across the fork
    ASSERT_TRUE(fs::remove(app.ledgerFile("TALLYS.K02")));

    Outcome outcome;
    {
      LedgerHolder holder(app.folder.path(), c.holderAccess);
      EXPECT_EQ(holder.openCode(), 46) << "the holder opens the file with its keys to rebuild";
      app.snapshot().send("Enter").snapshot().send("Enter");
      outcome = app.run([&] { OpenDataFile(app.session); });
    }
    ASSERT_TRUE(outcome.exitCode) << (outcome.ranOut ? *outcome.ranOut : "");
    EXPECT_EQ(*outcome.exitCode, c.exitCode);
    if (c.exitCode == 46) {
      ASSERT_EQ(app.shotCount(), 2u);
      EXPECT_EQ(messageLine(app.shot(0), 1), centred("TALLYS Key file is invalid"));
      EXPECT_EQ(messageLine(app.shot(1), 1), centred("TALLYS The file cannot be repaired"));
      EXPECT_EQ(messageLine(app.shot(1), 2), centred("while other stations are using it"));
      EXPECT_EQ(messageLine(app.shot(1), 3), centred("Press OK to return to DOS"));
    } else {
      ASSERT_EQ(app.shotCount(), 1u);
      EXPECT_TRUE(fatalWindowShows(app.shot(0), "Cause: TALLYS File could not be opened")) << app.shot(0).dump();
      EXPECT_TRUE(fatalWindowShows(app.shot(0), "Error: 64 - Sharing Violation")) << app.shot(0).dump();
    }
  }
}

// A rebuild that fails for another reason than sharing (here a key file
// that is a folder) shows the real code and its text instead of blaming
// other stations.
TEST(OpenDataFile, ShowsTheRealCauseWhenTheKeysCannotBeRebuilt) {
  AppSession app;
  app.add(kRecords);
  app.closeLedger();
  ASSERT_TRUE(fs::remove(app.ledgerFile("TALLYS.K02")));
  fs::create_directory(app.ledgerFile("TALLYS.K02"));
  fs::create_directory(app.ledgerFile("TALLYS.K02") + "/inside");  // a folder that is not empty

  app.snapshot().send("Enter").snapshot().send("Enter");
  const Outcome outcome = app.run([&] { OpenDataFile(app.session); });
  ASSERT_TRUE(outcome.exitCode) << (outcome.ranOut ? *outcome.ranOut : "");
  EXPECT_EQ(*outcome.exitCode, 46);
  ASSERT_EQ(app.shotCount(), 2u);
  EXPECT_EQ(messageLine(app.shot(0), 1), centred("TALLYS Key file is invalid"));
  EXPECT_EQ(messageLine(app.shot(1), 1), centred("TALLYS The file cannot be repaired"));
  const std::string cause = messageLine(app.shot(1), 2);
  EXPECT_EQ(cause.find("other stations"), std::string::npos) << cause;
  EXPECT_NE(cause.find("Code: "), std::string::npos) << cause;
  EXPECT_EQ(cause.find("Code: 63"), std::string::npos) << cause;
  EXPECT_EQ(cause.find("Code: 64"), std::string::npos) << cause;
  EXPECT_EQ(messageLine(app.shot(1), 3), centred("Press OK to return to DOS"));
}

// A file that is not this ledger's (the common case: another owner
// identifier) is named with code 47 and nothing more.
TEST(OpenDataFile, EndsWithCode47WhenTheFileIsNotThisLedgers) {
  const struct {
    const char* name;
    std::function<void(AppSession&)> spoil;
  } cases[] = {
      {"another owner identifier", [](AppSession&) { ASSERT_TRUE(installOwnerSecret("Other12").ok()); }},
      {"a data file of another kind",
       [](AppSession& app) {
         writeFile(app.ledgerFile("TALLYS.DAT"), std::string(8192, 'z'));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppSession app;
    app.add(kRecords);
    app.closeLedger();
    c.spoil(app);

    app.snapshot().send("Enter");
    const Outcome outcome = app.run([&] { OpenDataFile(app.session); });
    ASSERT_TRUE(outcome.exitCode) << (outcome.ranOut ? *outcome.ranOut : "");
    EXPECT_EQ(*outcome.exitCode, 47);
    ASSERT_EQ(app.shotCount(), 1u);
    EXPECT_EQ(messageLine(app.shot(0), 1), centred("Error accessing: TALLYS"));
    EXPECT_EQ(messageLine(app.shot(0), 2), centred("Code: 47 Invalid Record Declaration"));
    EXPECT_EQ(messageLine(app.shot(0), 3), centred("Press OK to return to DOS"));
  }
  // The ledger itself is untouched by the attempt under another identifier.
  AppSession app;
  app.add(kRecords);
  app.closeLedger();
  ASSERT_TRUE(installOwnerSecret("Other12").ok());
  app.send("Enter");
  EXPECT_EQ(app.run([&] { OpenDataFile(app.session); }).exitCode, 47);
  ASSERT_TRUE(installOwnerSecret(kTestOwner).ok());
  EXPECT_EQ(app.inOrder(TallysKey::TKK1).size(), kRecords.size());
}

TEST(OpenDataFile, ShowsTheFileErrorAndEndsWithCode0OnAnyOtherFailure) {
  AppSession app;
  ExpenseFile nowhere(app.folder.file("no-such-folder"));
  Session session(app.windows, nowhere, app.options);
  session.endProgram = [](int code) { throw ProgramEnded{code}; };
  app.snapshot().send("Enter");
  const Outcome outcome = app.run([&] { OpenDataFile(session); });
  ASSERT_TRUE(outcome.exitCode) << (outcome.ranOut ? *outcome.ranOut : "");
  EXPECT_EQ(*outcome.exitCode, 0);
  ASSERT_EQ(app.shotCount(), 1u);
  EXPECT_TRUE(fatalWindowShows(app.shot(0), "Cause: TALLYS File could not be opened")) << app.shot(0).dump();
  EXPECT_TRUE(fatalWindowShows(app.shot(0), "Error: 3 - Path Not Found")) << app.shot(0).dump();
}

}  // namespace
}  // namespace tk::test
