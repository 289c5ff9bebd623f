// `tallykeeper export`, run as the built program: the CSV of a small
// ledger exactly, the round trip through import into an empty folder, the
// characters of control bytes written but not taken back, the journal
// exactly, the journal read by the plain-text accounting tools (their
// strict checks, the totals, and the awkward descriptions given back by
// their print), a range of days, reading while the program holds the
// ledger, and the refusals. scripts/install-deps installs both tools; a
// test of a tool that is missing is skipped, saying so.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_runs.h"
#include "platform/storage/indexed_file.h"
#include "support/app_session.h"

namespace tk::test {
namespace {

// Every record of the ledger in `folder`, in the order of `key`.
std::vector<ExpenseRecord> recordsOf(const std::string& folder, TallysKey key) {
  ExpenseFile file(folder);
  EXPECT_EQ(file.open(AccessMode::Shared), FileCode::None);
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
  EXPECT_EQ(imported.out, "5 added\n");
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
    "commodity $\n"
    "    format $1,000.00\n"
    "tag time\n"
    "account Assets:Cash\n"
    "account Expenses:Books\n"
    "account Expenses:Groceries\n"
    "account Expenses:Out-T x\n"
    "\n"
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

TEST_F(ExportCommand, WritesTheJournalWithItsDeclarationsFirst) {
  ledgerOf({
      expense(dayOf(2026, 12, 22), timeOf(7, 49, 45), "Groceries", "Weekly shop", 8745),
      expense(dayOf(2026, 12, 22), timeOf(18, 5, 10, 50), "Out:T  x", "Caf\x82 \"Le Mans\"", 1200),
      expense(dayOf(2026, 12, 23), timeOf(9, 0, 0), "  Books", "Atlas", 123450),
  });
  const CommandRun run = runProgram(app.folder.path(), "export --format journal --output ledger.journal");
  ASSERT_EQ(run.exitCode, 0) << run;
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(readFile(app.folder.file("ledger.journal")), kJournal);

  // A range declares the accounts of its own records only.
  const CommandRun range =
      runProgram(app.folder.path(), "export --format journal --currency EUR --from 2026-12-23 --to 2026-12-23");
  ASSERT_EQ(range.exitCode, 0) << range;
  EXPECT_EQ(range.out,
            "commodity EUR\n"
            "    format EUR 1,000.00\n"
            "tag time\n"
            "account Assets:Cash\n"
            "account Expenses:Books\n"
            "\n"
            "2026-12-23 Atlas\n"
            "    ; time: 09:00:00\n"
            "    Expenses:Books    EUR 1,234.50\n"
            "    Assets:Cash\n");
}

// A plain-text accounting tool as the tests drive it: each command is the
// words after "TOOL -f FILE".
struct AccountingTool {
  const char* name;
  const char* strictCheck;    // complains of anything undeclared
  const char* descriptions;   // the description of every transaction, a line each
  const char* expensesTotal;  // the total of the expense accounts, one line
};

std::ostream& operator<<(std::ostream& stream, const AccountingTool& tool) { return stream << tool.name; }

const AccountingTool kTools[] = {
    {"hledger", "check --strict", "descriptions", "balance ^Expenses --depth 1 -N --format '%(total)'"},
    {"ledger", "--strict --pedantic balance", "register ^Expenses --format '%(payee)\\n'",
     "balance ^Expenses --depth 1 --no-total --format '%(display_total)\\n'"},
};

// Descriptions that a tool would read as a cleared or pending mark, a
// transaction code or the start of a comment if they were written as they
// are (code page 437 bytes: 0x82 e acute, 0xFF the no-break space, 0x09
// the circle on the tab's byte), and what the tools give back: the same
// text, blanks at either end aside, with U+037E for each ";".
const struct {
  const char* description;
  const char* readBack;
} kAwkwardPayees[] = {
    {"(Cash) Market", "(Cash) Market"},
    {"(no closing bracket", "(no closing bracket"},
    {"* Starred shop", "* Starred shop"},
    {"*Star", "*Star"},
    {"! Urgent repair", "! Urgent repair"},
    {"( ) Blank code", "( ) Blank code"},
    {"Lunch; with Sam", "Lunch\u037E with Sam"},
    {"Lunch  ; two blanks", "Lunch  \u037E two blanks"},
    {"; Only a comment", "\u037E Only a comment"},
    {"Tab\x09then ;", "Tab\u25CBthen \u037E"},
    {"Two  blanks  inside", "Two  blanks  inside"},
    {"| Pipe first", "| Pipe first"},
    {"Payee | note", "Payee | note"},
    {"=2026-12-24 Equals first", "=2026-12-24 Equals first"},
    {"2026-12-24 Date first", "2026-12-24 Date first"},
    {"\xFF No-break edges \xFF", "No-break edges"},
    {"  Blank edges  ", "Blank edges"},
    {"Caf\x82 \"Le Mans\" @ 50% #1", "Caf\u00E9 \"Le Mans\" @ 50% #1"},
};

class JournalReaders : public ExportCommand, public ::testing::WithParamInterface<AccountingTool> {
 protected:
  void SetUp() override {
    ExportCommand::SetUp();
    if (IsSkipped()) return;
    if (std::system(("command -v " + std::string(GetParam().name) + " >/dev/null 2>&1").c_str()) != 0) {
      GTEST_SKIP() << GetParam().name << " is not installed here (scripts/install-deps installs it)";
    }
  }
  // The journal is UTF-8, which one tool reads only under a UTF-8 locale.
  CommandRun tool(const std::string& file, const std::string& words) {
    return runShell(app.folder.path(),
                    "LC_ALL=C.UTF-8 " + std::string(GetParam().name) + " -f '" + file + "' " + words);
  }
  // The lines of a run that passed without a word on standard error.
  std::vector<std::string> linesOf(const CommandRun& run) {
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_EQ(run.error, "") << run;
    std::vector<std::string> lines;
    std::istringstream text(run.out);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }
};

// Every awkward payee under a category of its own kind, a record without a
// time and one without a valid date (kept as comments) beside them.
TEST_P(JournalReaders, PassTheStrictChecksAndGiveBackEveryDescription) {
  const char* const categories[] = {"Out:T  x", "\xFF" "Caf\x82", "a \xFF b", "a;b (c)", "",
                                    "  Books",  "*",                "Home"};
  std::vector<ExpenseRecord> records;
  std::set<std::string> readBack;
  int64_t cents = 100;
  for (const auto& payee : kAwkwardPayees) {
    records.push_back(expense(dayOf(2026, 12, 1 + static_cast<int>(records.size())), timeOf(12, 0, 0),
                              categories[records.size() % std::size(categories)], payee.description, cents));
    readBack.insert(payee.readBack);
    cents += 123457;
  }
  records.push_back(expense(dayOf(2026, 12, 30), kNoTime, "Home", "No time", 100));
  records.push_back(expense(-1, timeOf(9, 0, 0), "Lost", "No date", 999));
  readBack.insert("No time");
  ledgerOf(records);

  const struct {
    const char* option;
    const char* total;
  } currencies[] = {
      {"", "$188,908.21"}, {"--currency EUR", "EUR 188,908.21"}, {"--currency \u20AC", "\u20AC188,908.21"}};
  for (const auto& currency : currencies) {
    SCOPED_TRACE(currency.option);
    const std::string arguments = "export --format journal --output ledger.journal " + std::string(currency.option);
    const CommandRun run = runProgram(app.folder.path(), arguments);
    ASSERT_EQ(run.exitCode, 0) << run;
    EXPECT_EQ(run.error,
              "tallykeeper: export: 1 records without a valid date are written as comments of the journal\n");
    linesOf(tool("ledger.journal", GetParam().strictCheck));
    EXPECT_EQ(linesOf(tool("ledger.journal", GetParam().expensesTotal)), std::vector<std::string>{currency.total});
  }

  // The tools' print writes the journal again in its own layout; what it
  // wrote, read again, holds the same descriptions.
  writeFile(app.folder.file("printed.journal"), tool("ledger.journal", "print").out);
  const std::vector<std::string> printed = linesOf(tool("printed.journal", GetParam().descriptions));
  EXPECT_EQ(std::set<std::string>(printed.begin(), printed.end()), readBack);
  EXPECT_EQ(printed.size(), readBack.size());  // the descriptions are distinct
}

INSTANTIATE_TEST_SUITE_P(Tools, JournalReaders, ::testing::ValuesIn(kTools),
                         [](const ::testing::TestParamInfo<AccountingTool>& info) {
                           return std::string(info.param.name);
                         });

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
  LedgerHolder holder(app.folder.path(), AccessMode::Shared);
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
      {"export --currency EUR", 2, "tallykeeper: export: --currency goes with --format journal"},
      {"export --format journal --currency 'U S'", 2,
       "tallykeeper: export: --currency is 1 to 8 letters, \"$\" or signs outside ASCII (EUR, \u20AC, R$), not U S"},
      {"export --format journal --currency s", 2,
       "tallykeeper: export: --currency cannot be s: h, m and s are units of time to accounting tools"},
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
