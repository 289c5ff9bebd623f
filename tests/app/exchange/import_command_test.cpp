// `tallykeeper import FILE`, run as the built program: bad rows refused
// with their lines and reasons (what they quote escaped and cut, never
// acting on the terminal) and the ledger untouched, repeated keys
// within the file and against the ledger, the count of failing rows past
// twenty, the ledger held elsewhere or under another owner identifier,
// the usage, and an import killed half way.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "app/exchange/exchange_values.h"
#include "support/program_runs.h"
#include "platform/storage/indexed_file.h"
#include "support/app_session.h"

namespace tk::test {
namespace {

// Import finds its columns by the names in this line, so the cases that are to get past the header
// start their file with it.
constexpr const char* kHeader = "date,time,category,description,amount\n";

using namespace std::string_literals;

// Builds the expected text of a long refused field, where one escape such as \x1B stands many
// times in a row.
std::string repeated(std::string_view text, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

// The ledger's own files, each with a digest of its bytes.
std::map<std::string, size_t> ledgerFiles(const std::string& folder) {
  // Keyed by file name, so two maps differ when a file's bytes change and also when a file appears
  // or goes. The prefix takes in names such as TALLYS.K01-journal, so a journal left behind shows
  // as well.
  std::map<std::string, size_t> files;
  for (const auto& [name, bytes] : testing::folderContents(folder)) {
    if (name.rfind("TALLYS.", 0) == 0) files[name] = std::hash<std::string>()(bytes);
  }
  return files;
}

// A CSV of `rows` good rows, four a day from 1 January 2000.
std::string manyRows(int rows) {
  // The item number makes each description, and so each row, different: no row is skipped as a
  // repeat, and a whole import adds exactly `rows` records. Hours run from 10 to 21 and minutes
  // from 10 to 56, so they need no padding. Row 0 is 2000-01-01,10:10:30,Cat0,Item 0,1.25. With
  // 100,000 rows the last date is 24,999 days on, in 2068, still inside the accepted range that
  // ends with 2099.
  std::string csv = kHeader;
  for (int i = 0; i < rows; ++i) {
    csv += isoDateText(dayOf(2000, 1, 1) + i / 4) + "," + std::to_string(10 + i % 12) + ":" +
           std::to_string(10 + i % 47) + ":30,Cat" + std::to_string(i % 9) + ",Item " + std::to_string(i) + ",1.25\n";
  }
  return csv;
}

// Each test starts from a ledger with exactly one record, Fuel at Station for 40.00, which the
// expected record counts and key orders below include.
class ImportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_PROGRAM();
    writeOwnerFile(app.folder.path(), kTestOwner);
    app.add(expense(dayOf(2026, 12, 20), timeOf(9, 0, 0), "Fuel", "Station", 4000));
    // The program runs as another process and refuses a ledger that is held elsewhere, so the
    // session lets go of it before a test starts an import.
    app.closeLedger();
  }
  // Writes the text over in.csv and imports it from inside the folder by its bare name, which is
  // why the expected messages begin with "in.csv:" and no path.
  CommandRun import(const std::string& csv) {
    writeFile(app.folder.file("in.csv"), csv);
    return runProgram(app.folder.path(), "import in.csv");
  }

  AppSession app;
};

TEST_F(ImportCommand, ABadRowIsReportedWithItsLineAndNothingIsAdded) {
  const std::string good = "2026-12-22,07:49:45,Groceries,Weekly shop,87.45\n";
  const std::string lastGood = "2026-12-23,10:00:00,Groceries,Bread,2.10\n";
  // `reason` is only what follows "in.csv:3: ". Rows are std::string because one holds a NUL: its
  // literal ends in s to keep its full length, and the octal escape stops after three digits, so
  // \0005 is a NUL and then the digit 5. The 5000-byte field is quoted as 60 escapes and "...",
  // while its true length is still told. A row with several faults gives one line, the faults
  // joined by "; " with the amount first, and counts as one failing row.
  const struct {
    const char* name;
    std::string row;
    std::string reason;
  } cases[] = {
      {"bad date", "2026-13-01,07:49:45,Food,Bread,1.00",
       "date \"2026-13-01\" is not a date from 1801-01-01 to 2099-12-31 (YYYY-MM-DD)"},
      {"February 30", "2026-02-30,07:49:45,Food,Bread,1.00",
       "date \"2026-02-30\" is not a date from 1801-01-01 to 2099-12-31 (YYYY-MM-DD)"},
      {"bad time", "2026-12-22,25:00,Food,Bread,1.00",
       "time \"25:00\" is not a time of day (HH:MM, HH:MM:SS or HH:MM:SS.cc)"},
      {"blank category", "2026-12-22,07:49:45,   ,Bread,1.00",
       "category is missing: give it by a rule of --rules, or to every such row with --category"},
      {"blank description", "2026-12-22,07:49:45,Food,,1.00", "description is blank"},
      {"category of 11 characters", "2026-12-22,07:49:45,Restaurants,Dinner,1.00",
       "category \"Restaurants\" is 11 characters, longer than 10"},
      {"amount above the largest", "2026-12-22,07:49:45,Food,Bread,10000000.00",
       "amount \"10000000.00\" is above the largest amount, 9999999.99"},
      {"decimal comma", "2026-12-22,07:49:45,Food,Bread,\"12,50\"",
       "amount \"12,50\" is not an amount (digits with \".\" and at most two places)"},
      {"negative amount", "2026-12-22,07:49:45,Food,Bread,-1.00",
       "amount \"-1.00\" is not above 0 (for negative debits, give --debits negative)"},
      {"outside code page 437", "2026-12-22,07:49:45,Food,Caf\u20AC,1.00",
       "description holds \"\u20AC\" (U+20AC), which code page 437 does not have"},
      {"terminal controls in the date", "\x1B]0;x\x07\x1B[2J,07:49:45,Food,Bread,1.00",
       "date \"\\x1B]0;x\\x07\\x1B[2J\" is not a date from 1801-01-01 to 2099-12-31 (YYYY-MM-DD)"},
      {"NUL in the amount", "2026-12-22,07:49:45,Food,Bread,1.0\0005"s,
       "amount \"1.0\\x005\" is not an amount (digits with \".\" and at most two places)"},
      {"field over 4 KiB", "2026-12-22,07:49:45,Food," + std::string(5000, '\x1B') + ",1.00",
       "field 4 \"" + repeated("\\x1B", 60) + "...\" is 5000 bytes, longer than 4096"},
      {"too few fields", "2026-12-22,07:49:45,Food,Bread", "4 fields, but the amount is in column 5"},
      {"several faults at once", "2026-02-30,07:49:45,,Bread,1.2.3",
       "amount \"1.2.3\" is not an amount (digits with \".\" and at most two places); date \"2026-02-30\" is not a "
       "date from 1801-01-01 to 2099-12-31 (YYYY-MM-DD); category is missing: give it by a rule of --rules, or to "
       "every such row with --category"},
  };
  // Taken once for all the cases, since none of them may change the ledger.
  const auto before = ledgerFiles(app.folder.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRun run = import(kHeader + good + c.row + "\n" + lastGood);
    EXPECT_EQ(run.exitCode, 1) << run;
    // The whole error output is compared, so a message too many, or one for either good row, fails
    // the case too.
    EXPECT_EQ(run.error, "in.csv:3: " + c.reason + "\ntallykeeper: import: nothing added: 1 row of in.csv fails\n");
    // The cast matters where char is signed: the bytes of the euro sign quoted in one case are
    // above 0x7F and would otherwise compare as negative, below 0x20.
    EXPECT_TRUE(std::ranges::all_of(run.error, [](char b) { return b == '\n' || static_cast<uint8_t>(b) >= 0x20; }))
        << "a message holds no control byte but the line feeds that end its lines";
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ledgerFiles(app.folder.path()), before);
  }

  // An unclosed quote takes the rest of the file with it.
  const CommandRun run = import(kHeader + good + "2026-12-22,07:49:45,Food,\"Bread,1.00\n" + lastGood);
  // The last good row is swallowed by the open field, so it is no row of its own: the count stays
  // at 1 and the line named is the one where the record starts.
  EXPECT_EQ(run.exitCode, 1) << run;
  EXPECT_EQ(run.error,
            "in.csv:3: a quoted field is not closed: its quote runs to the end of the file\n"
            "tallykeeper: import: nothing added: 1 row of in.csv fails\n");
  EXPECT_EQ(ledgerFiles(app.folder.path()), before);
}

// Uses a session of its own because the ImportCommand fixture has already put a ledger in its
// folder.
TEST(ImportIntoAnEmptyFolder, BadRowsCreateNoLedger) {
  SKIP_WITHOUT_PROGRAM();
  AppSession app;
  writeOwnerFile(app.folder.path(), kTestOwner);
  writeFile(app.folder.file("in.csv"), std::string(kHeader) + "2026-12-22,07:49:45,Food,,1.00\n");
  const CommandRun run = runProgram(app.folder.path(), "import in.csv");
  EXPECT_EQ(run.exitCode, 1) << run;
  EXPECT_TRUE(ledgerFiles(app.folder.path()).empty()) << "no ledger where there was none";
}

TEST_F(ImportCommand, RefusesAFileWithoutItsColumnsAndAnEmptyFile) {
  // The only line is a data row, so it is read as the header. Just the first column not found, the
  // date, is reported, though none of the others is there either.
  CommandRun run = import("2026-12-22,07:49:45,Groceries,Weekly shop,87.45\n");
  EXPECT_EQ(run.exitCode, 1) << run;
  EXPECT_EQ(run.error,
            "in.csv:1: the header has no column \"date\"; name the column of date with --columns date=COLUMN\n"
            "tallykeeper: import: nothing added: 1 row of in.csv fails\n");
  // A file without even a header counts as one failing row, not as an import of nothing that
  // succeeds.
  run = import("");
  EXPECT_EQ(run.exitCode, 1) << run;
  EXPECT_EQ(run.error, "in.csv:1: the file is empty: it has no header line\n"
                       "tallykeeper: import: nothing added: 1 row of in.csv fails\n");
}

// Keys stay unique: a row whose key a record or an earlier row holds takes
// the next free hundredth of its second; a repeat of a record is skipped.
TEST_F(ImportCommand, ATakenKeyMovesOnByHundredthsAndARepeatIsSkipped) {
  const CommandRun run = import(std::string(kHeader) +
                                "2026-12-22,07:49:45,Groceries,Weekly shop,87.45\n"
                                "2026-12-20,09:00:00,FUEL,station,1.00\n"  // the ledger's key, another amount
                                "2026-12-22,07:49:45,GROCERIES,weekly SHOP,3.00\n"
                                "2026-12-20,09:00:00,Fuel,Station,40.00\n"  // the ledger's record: a repeat
                                "2026-12-22,,Groceries,Bread,2.10\n");      // no time: midnight
  // Row 2 matches the ledger's key when case is ignored but has another amount, so it is added at
  // 09:00:00.01. Row 3 meets the key of row 1 in the same way and goes to 07:49:45.01. Row 4
  // equals the ledger's record, amount included, and is skipped. That makes 4 added and 1 already
  // there.
  ASSERT_EQ(run.exitCode, 0) << run;
  EXPECT_EQ(run.out, "4 added, 1 already in the ledger\n");
  // The order is by date and then time. The row without a time is stored as time 1, so it comes
  // first on its day; 0 would mean no valid time.
  EXPECT_EQ(app.inOrder(TallysKey::TKK1),
            (std::vector<ExpenseRecord>{expense(dayOf(2026, 12, 20), timeOf(9, 0, 0), "Fuel", "Station", 4000),
                                        expense(dayOf(2026, 12, 20), timeOf(9, 0, 0, 1), "FUEL", "station", 100),
                                        expense(dayOf(2026, 12, 22), 1, "Groceries", "Bread", 210),
                                        expense(dayOf(2026, 12, 22), timeOf(7, 49, 45), "Groceries", "Weekly shop", 8745),
                                        expense(dayOf(2026, 12, 22), timeOf(7, 49, 45, 1), "GROCERIES", "weekly SHOP",
                                                300)}));
}

TEST_F(ImportCommand, NamesTwentyFailingRowsAndCountsTheRest) {
  std::string csv = kHeader;
  for (int i = 0; i < 25; ++i) csv += "2026-12-22,07:49:45,Food,Bread,-1\n";
  const CommandRun run = import(csv);
  EXPECT_EQ(run.exitCode, 1) << run;
  std::string expected;
  for (int line = 2; line <= 21; ++line) {
    expected += "in.csv:" + std::to_string(line) + ": amount \"-1\" is not above 0 (for negative debits, give --debits negative)\n";
  }
  // The last line counts all 25 rows, not just those named, and takes the plural "rows ... fail"
  // where the other tests have "1 row ... fails".
  expected += "in.csv: and 5 more rows\ntallykeeper: import: nothing added: 25 rows of in.csv fail\n";
  EXPECT_EQ(run.error, expected);
}

TEST_F(ImportCommand, IsRefusedWhileAnotherProgramHoldsTheLedger) {
  const auto before = ledgerFiles(app.folder.path());
  {
    // Even a shared opening by another process is enough to turn the import away. The holder lives
    // only in this block, so the ledger is free again when its files are compared.
    LedgerHolder holder(app.folder.path(), AccessMode::Shared);
    // Without this a holder that failed to open would leave nothing to refuse, and the checks
    // below would mislead.
    ASSERT_EQ(holder.openCode(), 0);
    const CommandRun run = import(std::string(kHeader) + "2026-12-22,07:49:45,Groceries,Weekly shop,87.45\n");
    EXPECT_EQ(run.exitCode, 1) << run;
    // Only the end is compared; what the message calls the file is left open.
    EXPECT_TRUE(run.error.ends_with(" could not be opened: Code: 64 Sharing Violation\n")) << run;
  }
  EXPECT_EQ(ledgerFiles(app.folder.path()), before);
}

TEST_F(ImportCommand, AnotherOwnerIdentifierEndsWith47AndChangesNothing) {
  const auto before = ledgerFiles(app.folder.path());
  // Replaces the owner file under which the fixture created the ledger, so the identifier given no
  // longer fits the files.
  writeOwnerFile(app.folder.path(), "Other12");
  const CommandRun run = import(std::string(kHeader) + "2026-12-22,07:49:45,Groceries,Weekly shop,87.45\n");
  // A code of its own, apart from 1 for refused input and 2 for wrong usage.
  EXPECT_EQ(run.exitCode, 47) << run;
  EXPECT_EQ(run.error, "tallykeeper: the owner identifier does not open the ledger in this folder\n") << run;
  EXPECT_EQ(ledgerFiles(app.folder.path()), before);
}

TEST_F(ImportCommand, WrongWordsAreUsageErrorsAndAMissingFileIsRefused) {
  const struct {
    const char* arguments;
    int exitCode;
    const char* firstLine;
  } cases[] = {
      {"import", 2, "tallykeeper: import: import takes one FILE, the CSV file to read"},
      {"import a.csv b.csv", 2, "tallykeeper: import: import takes one FILE, the CSV file to read"},
      {"import in.csv --colour", 2, "tallykeeper: import: unknown option: --colour"},
      {"import none.csv", 1, "tallykeeper: import: none.csv cannot be read: Error: 2 - File Not Found"},
  };
  // The file exists, so the case with the unknown option can fail only for that option.
  writeFile(app.folder.file("in.csv"), kHeader);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const CommandRun run = runProgram(app.folder.path(), c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run;
    // Only the first line is compared, so more text may follow it. If there is no line feed, find
    // gives npos and substr takes the whole text.
    EXPECT_EQ(run.error.substr(0, run.error.find('\n')), c.firstLine);
  }
}

// Killed while it adds 100,000 rows, the import leaves the ledger as it was
// or with every row, and its keys agree with it either way. The kills are
// spread over the time the program spends adding: after the time it takes
// to refuse the same rows with one bad row more, and before the time a
// whole import takes.
TEST_F(ImportCommand, KilledWhileAddingItLeavesAllOrNone) {
  constexpr int kRows = 100000;
  const std::string csv = manyRows(kRows);
  writeFile(app.folder.file("in.csv"), csv);
  // inOrder opens the ledger in this process, so it is closed again before the importer is
  // started.
  const std::vector<ExpenseRecord> before = app.inOrder(TallysKey::TKK1);
  app.closeLedger();

  ScratchFolder timing;
  writeOwnerFile(timing.path(), kTestOwner);
  // The input is written before the clock starts, so only the program's run is timed.
  auto timed = [&](const std::string& text, int exitCode) {
    writeFile(timing.file("in.csv"), text);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(runProgram(timing.path(), "import in.csv").exitCode, exitCode);
    return std::chrono::steady_clock::now() - start;
  };
  // The bad row comes last, so every good row is read and checked before the refusal. A refused
  // import makes no ledger, so the next run still starts without one.
  const auto checking = timed(csv + "2026-12-22,07:49:45,Food,Bread,-1\n", 1);
  const auto whole = timed(csv, 0);
  // Timing noise could make the refused run the slower one; half the whole time then stands in, so
  // the span stays above zero. With 400 ms of checking and 1400 ms for the whole, adding is 1000
  // ms and the kills come at 600, 900 and 1200 ms.
  const auto adding = whole > checking ? whole - checking : whole / 2;

  for (int tenths : {2, 5, 8}) {
    SCOPED_TRACE(tenths);
    // The child changes folder first because in.csv and the owner file are given by relative
    // names. execl returns only when it fails, so 3 and 4 tell a failed chdir from a failed start.
    testing::ChildProcess importer([&](testing::Pipe&, testing::Pipe&) {
      if (::chdir(app.folder.path().c_str()) != 0) return 3;
      ::execl(programPath().c_str(), "tallykeeper", "import", "in.csv", "--owner-file", kOwnerFileName,
              static_cast<char*>(nullptr));
      return 4;
    });
    std::this_thread::sleep_for(checking + adding * tenths / 10);
    importer.kill();
    // Waits until the child is gone before the ledger is opened here. The status goes into the
    // failure messages to tell a killed import from one that had finished.
    const int status = importer.wait();

    ExpenseFile ledger(app.folder.path());
    // The ledger must open straight after the kill, with no repair step by the user.
    ASSERT_EQ(ledger.open(AccessMode::Shared), FileCode::None) << "after exit status " << status;
    const int32_t records = ledger.records();
    ledger.close();
    // One record is the fixture's own; the other count allowed is that record and all the rows.
    ASSERT_TRUE(records == 1 || records == kRows + 1) << records << " records, exit status " << status;
    // Walking each key must reach as many records as the file counts, so an index that fell behind
    // the data is noticed.
    EXPECT_EQ(app.inOrder(TallysKey::TKK1).size(), static_cast<size_t>(records));
    EXPECT_EQ(app.inOrder(TallysKey::TKK2).size(), static_cast<size_t>(records));
    app.closeLedger();
    // Another import would find every row already in the ledger and skip it.
    if (records == kRows + 1) break;  // nothing more to kill
    EXPECT_EQ(app.inOrder(TallysKey::TKK1), before);
    app.closeLedger();
  }
}

// Killed while it creates a ledger in an empty folder, the import leaves no
// ledger (nothing, or only what opens as none) or the ledger with every
// row; never an empty ledger, never a journal beside the ledger's files.
TEST_F(ImportCommand, KilledWhileCreatingTheLedgerLeavesNoneOrAll) {
  constexpr int kRows = 100000;
  const std::string csv = manyRows(kRows);
  ScratchFolder timing;
  writeOwnerFile(timing.path(), kTestOwner);
  writeFile(timing.file("in.csv"), csv);
  const auto start = std::chrono::steady_clock::now();
  // Measures a whole import that also creates the ledger, in a folder apart from those of the
  // kills.
  ASSERT_EQ(runProgram(timing.path(), "import in.csv").exitCode, 0);
  const auto whole = std::chrono::steady_clock::now() - start;

  // The shares are of the whole run, checking included, so most of them lie late, where the ledger
  // is being written. For a run of 2 s the kills come at 0.6, 1.2, 1.6 and 1.8 s.
  for (int tenths : {3, 6, 8, 9}) {
    SCOPED_TRACE(tenths);
    // A new folder each round, so every import starts with no ledger, whatever the last kill left.
    ScratchFolder empty;
    writeOwnerFile(empty.path(), kTestOwner);
    writeFile(empty.file("in.csv"), csv);
    testing::ChildProcess importer([&](testing::Pipe&, testing::Pipe&) {
      if (::chdir(empty.path().c_str()) != 0) return 3;
      ::execl(programPath().c_str(), "tallykeeper", "import", "in.csv", "--owner-file", kOwnerFileName,
              static_cast<char*>(nullptr));
      return 4;
    });
    std::this_thread::sleep_for(whole * tenths / 10);
    importer.kill();
    const int status = importer.wait();
    // Looked for before the ledger is opened here, so the answer is what the kill left and not
    // what opening did.
    for (const char* journal : {"TALLYS.DAT-journal", "TALLYS.K01-journal", "TALLYS.K02-journal"}) {
      EXPECT_FALSE(std::filesystem::exists(empty.file(journal))) << journal << ", exit status " << status;
    }
    ExpenseFile ledger(empty.path());
    const FileCode opened = ledger.open(AccessMode::Shared);
    if (opened == FileCode::FileNotFound) continue;  // no ledger
    ASSERT_EQ(opened, FileCode::None) << "exit status " << status;
    // Exactly kRows, without the one more of the test above, because the fixture's record is in
    // another folder.
    EXPECT_EQ(ledger.records(), kRows) << "exit status " << status;
    ledger.close();
  }
}

}  // namespace
}  // namespace tk::test
