// `tallykeeper import` of bank files, run as the built program: one small
// fixture per shape of file, imported with its options or its profile and
// exported back to the exact records; category rules; re-imports that skip
// what is there already; dry runs; fitted texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/app_session.h"
#include "support/program_runs.h"

namespace tk::test {
namespace {

// Bank files are written byte for byte into a folder, imported by the built program and exported
// again, and the exported text is compared whole with this header and the expected rows. The
// export thus stands in for a look into the ledger and also fixes the order of the records. The
// table test gives each case a folder of its own; the other tests stay in the fixture's folder,
// where later imports meet what earlier ones added.
constexpr const char* kExportHeader = "date,time,category,description,amount\n";

// No ledger is made at setup, just the owner file, so the first import that adds something also
// creates the ledger.
class BankImport : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_PROGRAM();
    writeOwnerFile(folder(), kTestOwner);
  }
  const std::string& folder() const { return app.folder.path(); }
  // The options are pasted into the command line as they stand, so values with spaces need their
  // own quotes. A second call with the same file name replaces the earlier bytes, which the tests
  // use to import a changed file.
  CommandRun import(const std::string& file, const std::string& bytes, const std::string& options) {
    writeFile(app.folder.file(file), bytes);
    return runProgram(folder(), "import " + file + " " + options);
  }
  std::string exported() {
    const CommandRun run = runProgram(folder(), "export");
    // An ASSERT would not compile here, as it returns without a value; a failed export is noted
    // and the caller's comparison goes on.
    EXPECT_EQ(run.exitCode, 0) << run;
    return run.out;
  }

  AppSession app;
};

TEST_F(BankImport, EveryShapeOfFileComesInAsItsRecords) {
  const struct {
    const char* name;
    // The bytes are in the bank's own encoding: \xE4 and \xFC in the first case are Windows-1252
    // letters, while the expected records are UTF-8. The fourth case opens with a byte-order mark,
    // which must not become part of the first column's name.
    std::string bytes;
    // Columns are named by header text or, without a header, by number from 1, as in
    // date=1,description=3. In the last case --skip 2 drops the two lines above the header and
    // --skip-footer 1 the Total line.
    std::string options;
    std::string profile;  // written as profile.txt and named by --profile when not empty
    // Credits are counted but not added. With --debits negative, -3,50 becomes an expense of 3.50
    // and 2.500,00 is the skipped credit. With separate columns, Refund is the credit, and Rent,
    // empty in both, is the row without an amount.
    std::string summary;
    // A row without a time is stored at 00:00:00. With --fit a category is cut to 10 characters,
    // so "Food & Drink" becomes "Food & Dri".
    std::string records;
  } cases[] = {
      {"a European bank: semicolons, decimal comma, DD.MM.YYYY, negative debits, Windows-1252",
       "Buchungstag;Empf\xE4nger;Verwendungszweck;Betrag;W\xE4hrung\r\n"
       "05.01.2026;Caf\xE9 M\xFCller;Kaffee;-3,50;EUR\r\n"
       "06.01.2026;Arbeitgeber;Lohn;2.500,00;EUR\r\n"
       "07.01.2026;Supermarkt;Einkauf;-1.234,56 EUR;EUR\r\n",
       "--encoding windows-1252 --decimal-mark , --date-format DD.MM.YYYY --debits negative --category Bank "
       "--columns 'date=Buchungstag,description=Empf\u00E4nger,amount=Betrag'",
       "", "2 added, 1 credit skipped\n",
       "2026-01-05,00:00:00,Bank,Caf\u00E9 M\u00FCller,3.50\n2026-01-07,00:00:00,Bank,Supermarkt,1234.56\n"},
      {"a US card: MM/DD/YYYY, dollars with thousands, an extra column, a long category fitted",
       "Transaction Date,Post Date,Description,Category,Amount,Memo\n"
       "01/05/2026,01/06/2026,AMAZON MKTPL,Shopping,\"$1,200.00\",\n"
       "01/07/2026,01/08/2026,STARBUCKS #123,Food & Drink,$4.75,x\n",
       "--date-format MM/DD/YYYY --fit "
       "--columns 'date=Transaction Date,description=Description,category=Category,amount=Amount'",
       "", "2 added, 1 text cut\n",
       "2026-01-05,00:00:00,Shopping,AMAZON MKTPL,1200.00\n2026-01-07,00:00:00,Food & Dri,STARBUCKS #123,4.75\n"},
      {"tabs and no header, from a profile",
       "5/1/26\tcard\tBakery\t2.50\n6/1/26\tcard\tButcher\t12.00\n",
       "",
       "# the bank's tab-separated download\ndelimiter = tab\nno-header = yes\ncolumns = date=1,description=3,amount=4\n"
       "date-format = D/M/YY\ncategory = Food\n",
       "2 added\n",
       "2026-01-05,00:00:00,Food,Bakery,2.50\n2026-01-06,00:00:00,Food,Butcher,12.00\n"},
      {"a byte-order mark, HH:MM times, a date and time in one field, columns in another order",
       "\xEF\xBB\xBF" "amount,description,category,date,time\n"
       "12.00,Lunch,Food,2026-01-05,12:30\n"
       "30.00,Dinner,Food,2026-01-05T18:30:15,\n"
       "1.00,Snack,Food,2026-01-06 08:05,\n",
       "", "", "3 added\n",
       "2026-01-05,12:30:00,Food,Lunch,12.00\n2026-01-05,18:30:15,Food,Dinner,30.00\n"
       "2026-01-06,08:05:00,Food,Snack,1.00\n"},
      {"skipped lines around the rows, debit and credit columns",
       "Account 12345\nStatement of January\nDate|Payee|Debit|Credit\n"
       "2026-01-05|Rent||\n2026-01-06|Shop|19.99|\n2026-01-07|Refund||5.00\nTotal|||\n",
       "--skip 2 --skip-footer 1 --category House --columns 'date=Date,description=Payee,debit=Debit,credit=Credit'",
       "", "1 added, 1 credit skipped, 1 row without an amount skipped\n",
       "2026-01-06,00:00:00,House,Shop,19.99\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh ledger for each case keeps the summaries exact: records of an earlier case could
    // otherwise count as already there or show up in the export.
    ScratchFolder ledger;
    writeOwnerFile(ledger.path(), kTestOwner);
    std::string options = c.options;
    if (!c.profile.empty()) {
      writeFile(ledger.file("profile.txt"), c.profile);
      // Here the profile is given as a path; the next test gives a bare name, which is looked up
      // in the configuration folder.
      options += " --profile ./profile.txt";
    }
    writeFile(ledger.file("bank.csv"), c.bytes);
    const CommandRun run = runProgram(ledger.path(), "import bank.csv " + options);
    ASSERT_EQ(run.exitCode, 0) << run;
    EXPECT_EQ(run.out, c.summary);
    const CommandRun back = runProgram(ledger.path(), "export");
    EXPECT_EQ(back.out, kExportHeader + c.records);
  }
}

TEST_F(BankImport, AProfileIsFoundByNameAndOptionsWinOverIt) {
  ScratchFolder config;
  std::filesystem::create_directories(config.file("tallykeeper/profiles"));
  writeFile(config.file("tallykeeper/profiles/mybank"), "delimiter = ;\ndecimal-mark = ,\ncategory = Bank\n");
  writeFile(app.folder.file("in.csv"), "date;description;amount\n2026-01-05;Shop;2,50\n");
  // A shell line is needed to set XDG_CONFIG_HOME for this one command; the bare name mybank is
  // then found in tallykeeper/profiles below it.
  const CommandRun run = runShell(folder(), "XDG_CONFIG_HOME='" + config.path() +
                                                "' \"$TK\" import in.csv --profile mybank --category Other $OWNER");
  ASSERT_EQ(run.exitCode, 0) << run;
  // Both sources are at work: the profile's semicolon and decimal comma turn 2,50 into 2.50, while
  // the category is Other from the option and not the profile's Bank.
  EXPECT_EQ(exported(), std::string(kExportHeader) + "2026-01-05,00:00:00,Other,Shop,2.50\n");
  const CommandRun missing = runShell(folder(), "XDG_CONFIG_HOME='" + config.path() + "' \"$TK\" import in.csv "
                                                                                      "--profile nobank $OWNER");
  // A profile that cannot be read is an error of the command line, hence 2 and not the 1 of
  // failing rows.
  EXPECT_EQ(missing.exitCode, 2) << missing;
  EXPECT_NE(missing.error.find("nobank cannot be read"), std::string::npos) << missing;
}

TEST_F(BankImport, TheFirstMatchingRuleGivesTheCategoryLetterCaseAside) {
  // STARBUCKS #123 fits both of the first two patterns and gets Coffee because that rule stands
  // first. "*market" has no star at its end, so the text must end there, as Farmers MARKET does.
  // Lines starting with # and leading blanks are passed over.
  writeFile(app.folder.file("rules.txt"),
            "# coffee before the rest\n*starbucks*  -> Coffee\n*STAR*       -> Stars\n  *market -> Groceries\n");
  const std::string rows = "date,description,amount\n2026-01-05,STARBUCKS #123,4.75\n2026-01-05,Star Wars,12.00\n"
                           "2026-01-06,Farmers MARKET,9.10\n";
  const CommandRun run = import("in.csv", rows + "2026-01-06,Something else,1.00\n", "--rules rules.txt");
  EXPECT_EQ(run.exitCode, 1) << run;
  EXPECT_EQ(run.error, "in.csv:5: category is missing: give it by a rule of --rules, or to every such row with "
                       "--category\ntallykeeper: import: nothing added: 1 row of in.csv fails\n");
  const CommandRun ruled = import("in.csv", rows, "--rules rules.txt");
  ASSERT_EQ(ruled.exitCode, 0) << ruled;
  EXPECT_EQ(exported(), std::string(kExportHeader) + "2026-01-05,00:00:00,Coffee,STARBUCKS #123,4.75\n"
                                                     "2026-01-05,00:00:00,Stars,Star Wars,12.00\n"
                                                     "2026-01-06,00:00:00,Groceries,Farmers MARKET,9.10\n");
  writeFile(app.folder.file("bad.txt"), "*x -> A\nno arrow here\n");
  const CommandRun bad = import("in.csv", rows, "--rules bad.txt");
  EXPECT_EQ(bad.exitCode, 2) << bad;
  EXPECT_EQ(bad.error.substr(0, bad.error.find('\n')),
            "tallykeeper: import: --rules: bad.txt: line 2 is no rule (PATTERN -> CATEGORY): \"no arrow here\"");
}

TEST_F(BankImport, AReImportAddsOnlyWhatTheLedgerDoesNotHold) {
  // The first row has a time of its own; the other three are equal and have none, so they start
  // from midnight and are set a hundredth apart.
  const std::string first = "date,time,category,description,amount\n2026-01-05,08:00,Food,Coffee,2.50\n"
                            "2026-01-05,,Food,Coffee,2.50\n2026-01-05,,Food,Coffee,2.50\n2026-01-05,,Food,Coffee,2.50\n";
  CommandRun run = import("in.csv", first, "");
  ASSERT_EQ(run.exitCode, 0) << run;
  EXPECT_EQ(run.out, "4 added\n") << "three equal coffees without a time all go in";
  // The stored times of two coffees were moved to .01 and .02, yet the rows of the file are still
  // recognised as the same expenses.
  run = import("in.csv", first, "");
  EXPECT_EQ(run.out, "0 added, 4 already in the ledger\n");

  const std::string overlapping = first + "2026-01-06,09:15:00,Food,Tea,1.80\n";
  run = import("more.csv", overlapping, "--dry-run");
  ASSERT_EQ(run.exitCode, 0) << run;
  EXPECT_EQ(run.out, "1 would be added, 4 are already in the ledger\n");
  EXPECT_EQ(app.inOrder(TallysKey::TKK1).size(), 4u) << "a dry run writes nothing";
  // Reading the records opened the ledger in this process; it is closed again so that the next run
  // can open it.
  app.closeLedger();
  run = import("more.csv", overlapping, "");
  EXPECT_EQ(run.out, "1 added, 4 already in the ledger\n");
  EXPECT_EQ(exported(), std::string(kExportHeader) + "2026-01-05,00:00:00,Food,Coffee,2.50\n"
                                                     "2026-01-05,00:00:00.01,Food,Coffee,2.50\n"
                                                     "2026-01-05,00:00:00.02,Food,Coffee,2.50\n"
                                                     "2026-01-05,08:00:00,Food,Coffee,2.50\n"
                                                     "2026-01-06,09:15:00,Food,Tea,1.80\n");
  // Two of three equal rows are in the ledger: one is added.
  run = import("three.csv", "date,description,category,amount\n2026-01-07,Bus,Travel,2.00\n", "");
  // The file grows from one to two to three equal rows, so the import must count how many are
  // held: 3 in the file less 2 in the ledger leaves 1 to add.
  run = import("three.csv", "date,description,category,amount\n2026-01-07,Bus,Travel,2.00\n2026-01-07,Bus,Travel,2.00\n", "");
  run = import("three.csv", std::string("date,description,category,amount\n") + "2026-01-07,Bus,Travel,2.00\n" +
                                "2026-01-07,Bus,Travel,2.00\n2026-01-07,Bus,Travel,2.00\n", "");
  EXPECT_EQ(run.out, "1 added, 2 already in the ledger\n");
}

// Equal rows take the hundredths of their second one after another, also
// when another row stands between them; one more than the second holds
// is refused.
TEST_F(BankImport, EqualRowsFillTheirSecondAndOneTooManyIsRefused) {
  std::string rows = "date,time,category,description,amount\n";
  for (int i = 0; i < 3; ++i) rows += "2026-01-05,08:00:00,Food,Bread,1.00\n";
  // Milk has another description and keeps 08:00:00. The last Bread differs just in its amount,
  // which does not set records apart, so after .00, .01 and .02 it takes .03.
  rows += "2026-01-05,08:00:00,Food,Milk,1.00\n2026-01-05,08:00:00,Food,Bread,2.00\n";
  CommandRun run = import("in.csv", rows, "");
  ASSERT_EQ(run.exitCode, 0) << run;
  EXPECT_EQ(exported(), std::string(kExportHeader) + "2026-01-05,08:00:00,Food,Bread,1.00\n"
                                                     "2026-01-05,08:00:00,Food,Milk,1.00\n"
                                                     "2026-01-05,08:00:00.01,Food,Bread,1.00\n"
                                                     "2026-01-05,08:00:00.02,Food,Bread,1.00\n"
                                                     "2026-01-05,08:00:00.03,Food,Bread,2.00\n");
  std::string full = "date,category,description,amount\n";
  for (int i = 0; i < 101; ++i) full += "2026-01-06,Food,Bread,1.00\n";
  run = import("full.csv", full, "");
  EXPECT_EQ(run.exitCode, 1) << run;
  EXPECT_EQ(run.error, "full.csv:102: every hundredth of its second is taken by a record or another row of the same "
                       "date, category and description\n"
                       "tallykeeper: import: nothing added: 1 row of full.csv fails\n");
  // Cutting from the last date onwards removes exactly the last row. The 100 left all go in, which
  // also shows that the refused import had taken no place.
  full.erase(full.rfind("2026-01-06"));
  run = import("full.csv", full, "");
  EXPECT_EQ(run.out, "100 added\n") << run;
}

TEST_F(BankImport, ADryRunInAnEmptyFolderCreatesNoLedger) {
  const std::string rows = "date,category,description,amount\n2026-01-05,Food,Bread,2.50\n";
  const CommandRun dry = import("in.csv", rows, "--dry-run");
  ASSERT_EQ(dry.exitCode, 0) << dry;
  EXPECT_EQ(dry.out, "1 would be added\n");
  EXPECT_FALSE(std::filesystem::exists(app.folder.file("TALLYS.DAT")));
  // The same file still counts as new, so the dry run left no trace of its row.
  const CommandRun real = import("in.csv", rows, "");
  EXPECT_EQ(real.out, "1 added\n");
}

TEST_F(BankImport, FitCutsAndReplacesAndSaysHowMuch) {
  const std::string rows = "date,category,description,amount\n"
                           "2026-01-05,Restaurants,Caf\u00E9 \u20AC and \u263A,12.00\n";
  const CommandRun refused = import("in.csv", rows, "");
  EXPECT_EQ(refused.exitCode, 1) << refused;
  // Both complaints share one line and count as 1 row. Just the first unstorable character is
  // named, while --fit below replaces two.
  EXPECT_EQ(refused.error, "in.csv:2: description holds \"\u20AC\" (U+20AC), which code page 437 does not have; "
                           "category \"Restaurants\" is 11 characters, longer than 10\n"
                           "tallykeeper: import: nothing added: 1 row of in.csv fails\n");
  const CommandRun fitted = import("in.csv", rows, "--fit");
  ASSERT_EQ(fitted.exitCode, 0) << fitted;
  EXPECT_EQ(fitted.out, "1 added, 1 text cut, 2 characters replaced by ?\n");
  EXPECT_EQ(exported(), std::string(kExportHeader) + "2026-01-05,00:00:00,Restaurant,Caf\u00E9 ? and ?,12.00\n");
}

}  // namespace
}  // namespace tk::test
