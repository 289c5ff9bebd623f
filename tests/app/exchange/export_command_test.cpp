// `tallykeeper export`, run as the built program: the CSV of a small
// ledger exactly, the round trip through import into an empty folder, the
// characters of control bytes written but not taken back, the
// journal exactly (and, where a plain-text accounting tool is installed,
// read by it to the same total), a range of days, reading while the
// program holds the ledger, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_runs.h"
#include "platform/storage/sharing_lock.h"
#include "support/app_session.h"

namespace tk::test {
namespace {

// Every record of the ledger in `folder`, in the order of `key`.
std::vector<ExpenseRecord> recordsOf(const std::string& folder, TallysKey key) {
  ExpenseFile file(folder);
  EXPECT_EQ(file.open(kAccessShared), FileCode::None);
  std::vector<ExpenseRecord> records;
  EXPECT_EQ(file.setToKeyStart(key), FileCode::None);
  while (file.next() == FileCode::None) records.push_back(file.record);
  file.close();
  return records;
}

class ExportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_PROGRAM();
    writeOwnerFile(app.folder.path(), kTestOwner);
  }
  void ledgerOf(const std::vector<ExpenseRecord>& records) {
    app.add(records);
    app.closeLedger();
  }

  AppSession app;
};

TEST_F(ExportCommand, WritesCsvThatImportsIntoAnEmptyLedgerAndExportsTheSame) {
  // Code page 437 bytes: 0x82 e acute, 0xFE the square, 0xC4 a box line.
  ledgerOf({
      expense(dayOf(2026, 12, 22), timeOf(7, 49, 45), "Groceries", "Weekly shop", 8745),
      expense(dayOf(2026, 12, 22), timeOf(7, 49, 45), "groceries", "Milk, \"fresh\"", 199),
      expense(dayOf(2026, 12, 22), timeOf(18, 5, 10, 50), "Caf\x82", " Lunch \xFE \xC4\xC4", 1),
      expense(4, 2, "Oldest", "First day, first hundredth", 999999999),
      expense(109211, kLastTimeNumber, "Newest", "Last day, last hundredth", 123450),
  });
  const CommandRun first = runProgram(app.folder.path(), "export");
  ASSERT_EQ(first.exitCode, 0) << first;
  EXPECT_EQ(first.error, "");
  EXPECT_EQ(first.out,
            "date,time,category,description,amount\n"
            "1801-01-01,00:00:00.01,Oldest,\"First day, first hundredth\",9999999.99\n"
            "2026-12-22,07:49:45,groceries,\"Milk, \"\"fresh\"\"\",1.99\n"
            "2026-12-22,07:49:45,Groceries,Weekly shop,87.45\n"
            "2026-12-22,18:05:10.50,Caf\u00E9, Lunch \u25A0 \u2500\u2500,0.01\n"
            "2099-12-31,23:59:59.99,Newest,\"Last day, last hundredth\",1234.50\n");

  ScratchFolder second;
  writeOwnerFile(second.path(), kTestOwner);
  writeFile(second.file("in.csv"), first.out);
  const CommandRun imported = runProgram(second.path(), "import in.csv");
  ASSERT_EQ(imported.exitCode, 0) << imported;
  EXPECT_EQ(imported.out, "5 records added to TALLYS.DAT\n");
  const CommandRun again = runProgram(second.path(), "export --output again.csv");
  ASSERT_EQ(again.exitCode, 0) << again;
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(readFile(second.file("again.csv")), first.out);

  for (TallysKey key : {TallysKey::TKK1, TallysKey::TKK2}) {
    EXPECT_EQ(recordsOf(second.path(), key), app.inOrder(key));
    app.closeLedger();
  }
}

// A record of an earlier import may hold control bytes (0x01 the smiling
// face, 0x1B the arrow left): export writes them as their characters, as
// they came in, and import no longer takes them back.
TEST_F(ExportCommand, WritesTheCharactersOfControlBytesThatImportRefuses) {
  ledgerOf({
      expense(dayOf(2026, 12, 22), timeOf(7, 49, 45), "Groceries", "Weekly shop", 8745),
      expense(dayOf(2026, 12, 22), timeOf(18, 5, 10, 50), "Caf\x82", " Lunch \x01 \x1B\xC4", 1),
  });
  const CommandRun exported = runProgram(app.folder.path(), "export");
  ASSERT_EQ(exported.exitCode, 0) << exported;
  EXPECT_EQ(exported.out,
            "date,time,category,description,amount\n"
            "2026-12-22,07:49:45,Groceries,Weekly shop,87.45\n"
            "2026-12-22,18:05:10.50,Caf\u00E9, Lunch \u263A \u2190\u2500,0.01\n");

  ScratchFolder second;
  writeOwnerFile(second.path(), kTestOwner);
  writeFile(second.file("in.csv"), exported.out);
  const CommandRun imported = runProgram(second.path(), "import in.csv");
  EXPECT_EQ(imported.exitCode, 1) << imported;
  EXPECT_EQ(imported.error,
            "in.csv:3: description holds \"\u263A\" (U+263A), which code page 437 has only as the control byte 0x01\n"
            "tallykeeper: import: nothing added: 1 row of in.csv fails\n");
  EXPECT_EQ(imported.out, "");
}

const char* const kJournal =
    "2026-12-22 Weekly shop\n"
    "    ; time: 07:49:45\n"
    "    Expenses:Groceries    $87.45\n"
    "    Assets:Cash\n"
    "\n"
    "2026-12-22 Caf\u00E9 \"Le Mans\"\n"
    "    ; time: 18:05:10.50\n"
    "    Expenses:Out-T x    $12.00\n"
    "    Assets:Cash\n"
    "\n"
    "2026-12-23 Atlas\n"
    "    ; time: 09:00:00\n"
    "    Expenses:Books    $1,234.50\n"
    "    Assets:Cash\n";

TEST_F(ExportCommand, WritesTheJournalThatAccountingToolsRead) {
  ledgerOf({
      expense(dayOf(2026, 12, 22), timeOf(7, 49, 45), "Groceries", "Weekly shop", 8745),
      expense(dayOf(2026, 12, 22), timeOf(18, 5, 10, 50), "Out:T  x", "Caf\x82 \"Le Mans\"", 1200),
      expense(dayOf(2026, 12, 23), timeOf(9, 0, 0), "  Books", "Atlas", 123450),
  });
  const CommandRun run = runProgram(app.folder.path(), "export --format journal --output ledger.journal");
  ASSERT_EQ(run.exitCode, 0) << run;
  EXPECT_EQ(readFile(app.folder.file("ledger.journal")), kJournal);

  if (std::system("command -v ledger >/dev/null 2>&1") != 0) GTEST_SKIP() << "no plain-text accounting tool here";
  const std::string total = app.folder.file("total"), problems = app.folder.file("problems");
  const std::string query = "ledger -f '" + app.folder.file("ledger.journal") +
                            "' balance --depth 1 --no-total --format '%(display_total)\\n' ";
  ASSERT_EQ(std::system((query + "^Expenses >'" + total + "' 2>'" + problems + "'").c_str()), 0);
  EXPECT_EQ(readFile(total), "$1,333.95\n");
  EXPECT_EQ(readFile(problems), "");
  ASSERT_EQ(std::system((query + "^Assets >'" + total + "' 2>'" + problems + "'").c_str()), 0);
  EXPECT_EQ(readFile(total), "$-1,333.95\n");
}

TEST_F(ExportCommand, WritesTheRecordsOfARangeOfDays) {
  ledgerOf({
      expense(dayOf(2026, 12, 20), timeOf(9, 0, 0), "Fuel", "Station", 4000),
      expense(dayOf(2026, 12, 21), timeOf(9, 0, 0), "Fuel", "Station", 4100),
      expense(dayOf(2026, 12, 22), timeOf(23, 0, 0), "Fuel", "Station", 4200),
      expense(dayOf(2026, 12, 23), timeOf(0, 0, 1), "Fuel", "Station", 4300),
  });
  const CommandRun run = runProgram(app.folder.path(), "export --from 12/21/2026 --to 2026-12-22");
  ASSERT_EQ(run.exitCode, 0) << run;
  EXPECT_EQ(run.out,
            "date,time,category,description,amount\n"
            "2026-12-21,09:00:00,Fuel,Station,41.00\n"
            "2026-12-22,23:00:00,Fuel,Station,42.00\n");
}

TEST_F(ExportCommand, ReadsTheLedgerWhileTheProgramHoldsIt) {
  ledgerOf({expense(dayOf(2026, 12, 20), timeOf(9, 0, 0), "Fuel", "Station", 4000)});
  LedgerHolder holder(app.folder.path(), kAccessShared);
  ASSERT_EQ(holder.openCode(), 0);
  const CommandRun run = runProgram(app.folder.path(), "export");
  EXPECT_EQ(run.exitCode, 0) << run;
  EXPECT_EQ(run.out, "date,time,category,description,amount\n2026-12-20,09:00:00,Fuel,Station,40.00\n");
}

TEST_F(ExportCommand, RefusesWrongWordsAnotherOwnerAndWritingOverTheLedger) {
  ledgerOf({expense(dayOf(2026, 12, 20), timeOf(9, 0, 0), "Fuel", "Station", 4000)});
  const struct {
    const char* arguments;
    int exitCode;
    const char* firstLine;
  } cases[] = {
      {"export extra", 2, "tallykeeper: export: unexpected argument: extra"},
      {"export --format xml", 2, "tallykeeper: export: --format is csv or journal, not xml"},
      {"export --colour", 2, "tallykeeper: export: unknown option: --colour"},
      {"export --from 2026-01-01", 2, "tallykeeper: export: --from and --to go together"},
      {"export --from 2026-02-30 --to 2026-03-01", 2, "tallykeeper: export: --from: not a date: 2026-02-30"},
      {"export --from 2026-03-01 --to 2026-02-01", 2,
       "tallykeeper: export: --from 2026-03-01 is after --to 2026-02-01"},
      {"export --output TALLYS.K01", 1,
       "tallykeeper: export: TALLYS.K01 is a file of the ledger; choose another --output"},
      {"export --output missing/out.csv", 1,
       "tallykeeper: export: missing/out.csv cannot be written: Error: 2 - File Not Found"},
  };
  const auto ledger = testing::folderContents(app.folder.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const CommandRun run = runProgram(app.folder.path(), c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run;
    EXPECT_EQ(run.error.substr(0, run.error.find('\n')), c.firstLine);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_TRUE(testing::folderContents(app.folder.path()) == ledger) << "the folder changed";

  writeOwnerFile(app.folder.path(), "Other12");
  const CommandRun other = runProgram(app.folder.path(), "export");
  EXPECT_EQ(other.exitCode, 47) << other;
  EXPECT_EQ(other.error, "tallykeeper: the owner identifier does not open the ledger in this folder\n");
  EXPECT_EQ(other.out, "");

  ScratchFolder empty;
  writeOwnerFile(empty.path(), kTestOwner);
  const CommandRun none = runProgram(empty.path(), "export");
  EXPECT_EQ(none.exitCode, 1) << none;
  EXPECT_EQ(none.error, "tallykeeper: No ledger in this folder\n");
}

}  // namespace
}  // namespace tk::test
