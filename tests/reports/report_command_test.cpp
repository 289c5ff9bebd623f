// `tallykeeper report` run as a program: the same bytes as the dialog's file
// destination, a ledger held by another process, and the exit codes with
// their reasons.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "reports/detail_daily_subtotals.h"
#include "reports/detail_reports.h"
#include "reports/summary_by_category.h"
#include "reports/summary_by_description.h"
#include "platform/display/cp437.h"
#include "tests/reports/report_test_support.h"

namespace tk::test {
namespace {

namespace fs = std::filesystem;

// Drives the report command as a separate process and compares its exit code, standard output and
// standard error with what the tests expect. A test fills a ledger through an AppSession, closes
// it, then passes the session's folder and an argument string to runReport, which returns the
// three results as one value. Closing comes first because the program opens the same ledger files
// from its own process. The exit code keeps its -1 when no program was named to run, a value that
// no exit code check here accepts.
struct Ran {
  int exitCode = -1;
  std::string out, error;
};

// Runs `tallykeeper report ARGUMENTS` in `folder` under the test owner
// identifier (or `owner`).
Ran runReport(const std::string& folder, const std::string& arguments, const std::string& owner = kTestOwner) {
  // The path comes from the environment because the test does not know where the build put the
  // program. Without it the test fails with a message, and the result returned has exit code -1
  // and empty texts.
  const char* binary = std::getenv("TALLYKEEPER_BINARY");
  if (binary == nullptr) {
    ADD_FAILURE() << "TALLYKEEPER_BINARY is not set (run through ctest)";
    return {};
  }
  // The captured streams go to a scratch folder of their own, not to the ledger's folder: one test
  // compares that folder's contents before and after a run, and extra files there would count as a
  // change.
  ScratchFolder streams;
  const std::string out = streams.file("out"), error = streams.file("err");
  // The cd makes the ledger's folder current, so a relative --output lands beside the ledger; a
  // relative path to the program would be looked up from there too. The arguments go in unquoted
  // and the shell splits them, so a value with a blank carries its own quotes, as 'Item 007' does.
  // The other values stand in single quotes and must hold none themselves. With standard input
  // from /dev/null the program cannot wait for a key.
  const std::string command = "cd '" + folder + "' && TALLYKEEPER_OWNER='" + owner + "' '" + binary + "' report " +
                              arguments + " </dev/null >'" + out + "' 2>'" + error + "'";
  const int status = std::system(command.c_str());
  Ran ran;
  // std::system returns a wait status, not the exit code: an exit with 2 has to be taken out with
  // WEXITSTATUS, and that has a meaning only when WIFEXITED holds.
  ran.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ran.out = readFile(out);
  ran.error = readFile(error);
  return ran;
}

// The same ledger through the dialog's file destination and through the
// command line, to a file and to standard output: the same bytes.
TEST(ReportCommand, WritesTheBytesOfTheDialogsFileDestination) {
  // The options as the dialog side gets them, set straight into the session's record. A date of 0
  // and an empty text stand for an option that the command line does not give.
  struct Options {
    int32_t from = 0, to = 0;
    const char* category = "";
    const char* description = "";
  };
  const Options none;
  const Options spring{dayOf(1994, 3, 1), dayOf(1994, 4, 30)};
  // Shared by all the cases with a whole year, so the session also holds a category or description
  // for reports whose arguments name none, such as detail-all-categories. The bytes agree only if
  // those reports leave the extra values out of account.
  const Options year{dayOf(1994, 1, 1), dayOf(1994, 12, 31), "Food", "Item 007"};
  const std::string groups = goldenFolder() + "/groups.csv";
  const std::string threePages = detailGoldenFolder() + "/three_pages.csv";
  const std::string shortDays = detailGoldenFolder() + "/short_days.csv";
  // Each row pairs a command line with the procedure that writes the same report from the dialog.
  // The arguments mix the accepted date forms, 03/01/94, 04/30/1994 and 1994-03-01, and both
  // "--from X" and "--from=X", so equal bytes also show that they are read as the same days.
  const struct {
    const char* arguments;
    void (*procedure)(Session&);
    const std::string& ledger;
    const Options& options;
  } cases[] = {
      {"summary-by-category", SummaryByCategory, groups, none},
      {"summary-by-description", SummaryByDescription, groups, none},
      {"summary-by-category --from 03/01/94 --to 1994-04-30", SummaryByCategoryRange, groups, spring},
      {"summary-by-description --from=1994-03-01 --to=04/30/1994", SummaryByDescriptionRange, groups, spring},
      {"detail-by-category-and-description --from 1994-01-01 --to 12/31/94 --category Food --description 'Item 007'",
       DetailByCategoryAndDescription, threePages, year},
      {"detail-by-category --from 1994-01-01 --to 12/31/1994 --category Food", DetailByCategory, threePages, year},
      {"detail-all-categories --from 01/01/94 --to 1994-12-31", DetailAllCategories, threePages, year},
      {"detail-daily-subtotals --from 1994-01-01 --to 1994-12-31", DetailDailySubtotals, shortDays, year},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    AppSession app;
    ScriptedOutputDevices devices;
    app.session.devices = &devices;
    app.clock.set(SystemClock().today(), kNow);  // the command line's RunDate is today
    app.add(readCaseData(c.ledger).records);
    OptionRecord& options = app.session.options.record;
    options.FromDate = c.options.from;
    options.ToDate = c.options.to;
    options.OP_CATG = c.options.category;
    options.OP_DESC = c.options.description;
    {
      // The file name typed in the dialog is relative, and dialog.txt is read back from the
      // ledger's folder, so that folder must be the current one while the procedure runs.
      CurrentFolder here(app.folder.path());
      app.send("Click@8,36 \"dialog.txt\" Enter Esc");  // FILE, the name, Ok; Exit from the viewer
      ASSERT_FALSE(app.run([&] { c.procedure(app.session); }).ranOut);
    }
    // The command line opens this ledger from another process, so the session lets go of it first.
    app.closeLedger();
    const std::string dialog = readFile(app.folder.file("dialog.txt"));
    // Guards the comparisons below: an empty or missing dialog file could otherwise equal an
    // equally empty result of the command.
    ASSERT_NE(dialog.find("TALLYKEEPER "), std::string::npos);

    const Ran toFile = runReport(app.folder.path(), std::string(c.arguments) + " --output command.txt");
    EXPECT_EQ(toFile.exitCode, 0) << toFile.error;
    EXPECT_EQ(readFile(app.folder.file("command.txt")), dialog);
    const Ran toStandardOutput = runReport(app.folder.path(), c.arguments);
    EXPECT_EQ(toStandardOutput.exitCode, 0) << toStandardOutput.error;
    EXPECT_EQ(toStandardOutput.out, dialog);
    // runReport sends standard error to a file, so the program finds no terminal there.
    EXPECT_EQ(toStandardOutput.error, "") << "no progress line when standard error is no terminal";
  }
}

// Texts given in UTF-8 select the records whose code page 437 texts they
// are, as a pick on the screen does; one too long for its field, or with no
// code page 437 form, is a usage error, never cut into another text.
TEST(ReportCommand, SelectsCategoryAndDescriptionGivenInUtf8) {
  AppSession app;
  // The second record is the first without its accents; it must not be selected, so a match that
  // dropped accents would show. The last literal is split before "e" because a hex escape takes in
  // every hex digit that follows: "\x82e" would be one escape, not é and then e.
  app.add({expense(dayOf(1994, 3, 2), timeOf(9, 0, 0), "Caf\x82", "Cr\x8Ame br\x96l\x82" "e", 450),
           expense(dayOf(1994, 3, 3), timeOf(9, 0, 0), "Cafe", "Creme brulee", 300)});
  app.closeLedger();
  const std::string range = " --from 1994-03-01 --to 1994-03-31";
  const Ran both = runReport(app.folder.path(), "detail-by-category-and-description" + range +
                                                    " --category 'Caf\u00E9' --description 'Cr\u00E8me br\u00FBl\u00E9e'");
  ASSERT_EQ(both.exitCode, 0) << both.error;
  // Four bytes of category and eight blanks bring the description 12 places after the category's
  // start. The padding counts code page 437 bytes; counted in UTF-8, where é takes two, it would
  // be one blank short.
  EXPECT_NE(both.out.find("Caf\x82        Cr\x8Ame br\x96l\x82" "e"), std::string::npos) << both.out;
  EXPECT_EQ(both.out.find("Creme brulee"), std::string::npos);
  const Ran category = runReport(app.folder.path(), "detail-by-category" + range + " --category 'Caf\u00E9'");
  ASSERT_EQ(category.exitCode, 0) << category.error;
  EXPECT_NE(category.out.find("Cr\x8Ame br\x96l\x82" "e"), std::string::npos);

  // One text fails by length alone and the other by a character alone: "Groceries12" is plain
  // ASCII but 11 characters, while "Café €" has only 6, so its refusal cannot come from the limit
  // of 10.
  const struct {
    const char* option;
    const char* reason;
  } refused[] = {
      {"--category Groceries12", "--category \"Groceries12\" is 11 characters, longer than 10"},
      {"--category 'Caf\u00E9 \u20AC'", "--category holds \"\u20AC\" (U+20AC), which code page 437 does not have"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.option);
    const Ran ran = runReport(app.folder.path(), "detail-by-category" + range + " " + c.option);
    EXPECT_EQ(ran.exitCode, 2);
    // Only the first line is compared, the one that holds the reason; a usage error may add a line
    // that points to --help.
    EXPECT_EQ(ran.error.substr(0, ran.error.find('\n')), std::string("tallykeeper: report: ") + c.reason);
  }
}

TEST(ReportCommand, RunsWhileAnotherProcessHoldsTheLedger) {
  AppSession app;
  app.add(readCaseData(goldenFolder() + "/groups.csv").records);
  app.closeLedger();  // before the fork
  // The holder stays in scope until the test ends, so the report runs while the other process has
  // the ledger open in shared mode. The check of openCode matters: had that open failed, the
  // report would succeed with nobody holding the ledger and prove nothing.
  LedgerHolder holder(app.folder.path(), AccessMode::Shared);
  ASSERT_EQ(holder.openCode(), 0);
  const Ran ran = runReport(app.folder.path(), "summary-by-description");
  EXPECT_EQ(ran.exitCode, 0) << ran.error;
  EXPECT_NE(ran.out.find("TOTAL DESCRIPTIONS:           4\r\n"), std::string::npos) << ran.out;
}

TEST(ReportCommand, ExitsWithItsCodeAndReason) {
  // None leaves the folder without a ledger, while Empty creates one with no records; the two give
  // different messages, though both exit with 1.
  enum class Ledger { WithRecords, Empty, None };
  // Exit code 0 is a report written, 2 a command line refused, 1 a ledger or output that cannot be
  // used, and 47 an owner identifier that does not open the ledger. The usage errors run on a
  // ledger with records, so the refusal cannot come from the ledger's state. Some cases also fix
  // which reason wins: detail-daily-subtotals with --from alone is told that the two dates go
  // together, not that it needs both.
  const struct {
    const char* arguments;
    Ledger ledger;
    int exitCode;
    // An empty text compares nothing, so a case with "" leaves standard error unchecked and rests
    // on its exit code.
    std::string error;  // the beginning of standard error
    const char* owner = kTestOwner;
  } cases[] = {
      {"summary-by-category", Ledger::WithRecords, 0, ""},
      {"", Ledger::WithRecords, 2, "tallykeeper: report: the name of a report is needed\nTry 'tallykeeper report --help'.\n"},
      {"summary-by-nothing", Ledger::WithRecords, 2, "tallykeeper: report: unknown report: summary-by-nothing\n"},
      {"summary-by-category more", Ledger::WithRecords, 2, "tallykeeper: report: unexpected argument: more\n"},
      {"summary-by-category --from 03/01/94", Ledger::WithRecords, 2,
       "tallykeeper: report: --from and --to go together\n"},
      {"summary-by-category --from 02/30/94 --to 03/31/94", Ledger::WithRecords, 2,
       "tallykeeper: report: --from: not a date: 02/30/94\n"},
      {"summary-by-category --from 1994-04-01 --to 1994-03-01", Ledger::WithRecords, 2,
       "tallykeeper: report: --from 1994-04-01 is after --to 1994-03-01\n"},
      {"summary-by-category --colour red", Ledger::WithRecords, 2, "tallykeeper: report: unknown option: --colour\n"},
      {"summary-by-description --category Food", Ledger::WithRecords, 2,
       "tallykeeper: report: summary-by-description takes no --category\n"},
      {"detail-all-categories", Ledger::WithRecords, 2,
       "tallykeeper: report: detail-all-categories needs --from and --to\nTry 'tallykeeper report --help'.\n"},
      {"detail-daily-subtotals --from 1994-01-01", Ledger::WithRecords, 2,
       "tallykeeper: report: --from and --to go together\n"},
      {"detail-by-category --from 1994-01-01 --to 1994-12-31", Ledger::WithRecords, 2,
       "tallykeeper: report: detail-by-category needs --category\n"},
      {"detail-by-category-and-description --from 1994-01-01 --to 1994-12-31 --category Food", Ledger::WithRecords,
       2, "tallykeeper: report: detail-by-category-and-description needs --description\n"},
      {"detail-by-category --from 1994-01-01 --to 1994-12-31 --category Food --description Bread",
       Ledger::WithRecords, 2, "tallykeeper: report: detail-by-category takes no --description\n"},
      {"detail-daily-subtotals --from 1994-01-01 --to 1994-12-31 --category Food", Ledger::WithRecords, 2,
       "tallykeeper: report: detail-daily-subtotals takes no --category\n"},
      {"detail-by-category-and-description --from 1994-01-01 --to 1994-12-31 --category Food --description Bread",
       Ledger::WithRecords, 0, ""},
      {"summary-by-category", Ledger::None, 1, "tallykeeper: No ledger in this folder\n"},
      {"summary-by-category", Ledger::Empty, 1,
       "THERE ARE NO RECORDS IN THE DATA FILE\nAdd at least one record before running\nany reports.  Thank you.\n"},
      {"summary-by-category --output sub", Ledger::WithRecords, 1,
       "tallykeeper: report: sub cannot be written: Error: 5 - Access Denied\n"},
      {"summary-by-category --output TALLYS.DAT", Ledger::WithRecords, 1,
       "tallykeeper: report: TALLYS.DAT is a file of the ledger; choose another --output\n"},
      {"summary-by-category", Ledger::WithRecords, 47,
       "tallykeeper: the owner identifier does not open the ledger in this folder\n", "Other99"},
      {"monthly", Ledger::WithRecords, 0, ""},
      {"monthly --by description --chart --from 1994-01-01 --to 1994-12-31", Ledger::WithRecords, 0, ""},
      {"summary-by-category --format xml", Ledger::WithRecords, 2,
       "tallykeeper: report: --format is text, csv or json, not \"xml\"\n"},
      {"summary-by-category --encoding latin1", Ledger::WithRecords, 2,
       "tallykeeper: report: --encoding is cp437 or utf-8, not \"latin1\"\n"},
      {"monthly --by colour", Ledger::WithRecords, 2,
       "tallykeeper: report: --by is category or description, not \"colour\"\n"},
      {"summary-by-category --by category", Ledger::WithRecords, 2,
       "tallykeeper: report: summary-by-category takes no --by\n"},
      {"detail-all-categories --from 1994-01-01 --to 1994-12-31 --chart", Ledger::WithRecords, 2,
       "tallykeeper: report: detail-all-categories takes no --chart\n"},
      {"monthly --format csv --encoding cp437", Ledger::WithRecords, 2,
       "tallykeeper: report: --format csv and json are UTF-8; --encoding cp437 is for the text\n"},
      {"monthly --format json --chart", Ledger::WithRecords, 2, "tallykeeper: report: --chart is for --format text\n"},
      {"monthly --category Food", Ledger::WithRecords, 2, "tallykeeper: report: monthly takes no --category\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    AppSession app;
    if (c.ledger == Ledger::WithRecords) app.add(readCaseData(goldenFolder() + "/one_record.csv").records);
    if (c.ledger == Ledger::Empty) {
      ASSERT_EQ(app.expenses.create(), FileCode::None);
    }
    app.closeLedger();
    // Gives "--output sub" a folder in the place of its file, which cannot be written as one. It
    // is made before the contents are taken, so it counts on both sides of the comparison.
    fs::create_directory(app.folder.file("sub"));
    const auto before = testing::folderContents(app.folder.path());
    const Ran ran = runReport(app.folder.path(), c.arguments, c.owner);
    EXPECT_EQ(ran.exitCode, c.exitCode) << ran.error;
    EXPECT_EQ(ran.error.substr(0, c.error.size()), c.error);
    if (c.exitCode != 0) {
      // A run that fails leaves standard output empty, so whatever reads a pipe never takes part
      // of a report, or an error message, for a report.
      EXPECT_EQ(ran.out, "");
    }
    // Holds for the successful cases too, since they write to standard output; the two cases with
    // --output are both refused and must leave no file behind, nor touch TALLYS.DAT.
    EXPECT_EQ(testing::folderContents(app.folder.path()), before) << "the ledger is never changed";
  }
}

// A ledger whose texts go beyond ASCII: Café, Müller, £ and ¥ (code page
// 437 0x82, 0x81, 0x9C and 0x9D).
AppSession& ledgerBeyondAscii(AppSession& app) {
  // Amounts are in cents. Two months and two categories give the figures tests shares to check:
  // 12.50 and 31.00 in March, 2.50 in April, 46.00 in all.
  app.add({expense(dayOf(1994, 3, 1), timeOf(9, 0, 0), "Caf\x82", "M\x81ller \x9C", 1250),
           expense(dayOf(1994, 3, 2), timeOf(9, 0, 0), "Travel", "\x9D fare", 3100),
           expense(dayOf(1994, 4, 2), timeOf(9, 0, 0), "Caf\x82", "M\x81ller \x9C", 250)});
  app.closeLedger();
  return app;
}

// Code page 437 text with CR LF as UTF-8 with LF.
std::string asUtf8Lines(const std::string& cp437) {
  std::string lines;
  size_t start = 0;
  // Each round converts the text up to the next CR LF and steps over those two bytes: "A\r\nB\r\n"
  // gives "A\n", then "B\n". Text after the last CR LF is dropped, so a report whose last line
  // lacks its line end would not compare equal.
  for (size_t end; (end = cp437.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines += cp437::toUtf8(cp437.substr(start, end - start)) + "\n";
  }
  return lines;
}

// Files, pipes and a closed encoding get the program's file bytes; UTF-8,
// asked for, the same lines in UTF-8 with LF; a chart's bars are "#" in
// code page 437 and eighth blocks in UTF-8.
TEST(ReportCommand, WritesCodePage437UnlessUtf8IsAskedFor) {
  AppSession app;
  ledgerBeyondAscii(app);
  const std::string folder = app.folder.path();
  for (const char* report : {"summary-by-description", "monthly --chart",
                             "detail-daily-subtotals --from 1994-03-01 --to 1994-04-30"}) {
    SCOPED_TRACE(report);
    // From the second report on, cp437.txt already exists, so the later comparison with the piped
    // bytes also needs --output to replace the old contents rather than add to them.
    ASSERT_EQ(runReport(folder, std::string(report) + " --output cp437.txt").exitCode, 0);
    const std::string cp437 = readFile(app.folder.file("cp437.txt"));
    EXPECT_NE(cp437.find("Caf\x82"), std::string::npos);
    EXPECT_NE(cp437.find("\r\n"), std::string::npos);
    const Ran piped = runReport(folder, report);
    EXPECT_EQ(piped.out, cp437) << "a pipe gets the bytes of a file";
    EXPECT_EQ(runReport(folder, std::string(report) + " --encoding cp437").out, cp437);

    ASSERT_EQ(runReport(folder, std::string(report) + " --encoding utf-8 --output utf8.txt").exitCode, 0);
    const std::string utf8 = readFile(app.folder.file("utf8.txt"));
    // A chart's bars are drawn with other characters in each encoding, so converting the code page
    // 437 lines does not give the UTF-8 ones. The chart is checked by its marks instead; that no
    // "#" is left works because the ledger's texts hold none.
    if (std::string(report).find("--chart") == std::string::npos) {
      EXPECT_EQ(utf8, asUtf8Lines(cp437));
    } else {
      EXPECT_NE(cp437.find("#####"), std::string::npos);
      EXPECT_NE(utf8.find("\u2588\u2588\u2588"), std::string::npos);
      EXPECT_EQ(utf8.find('#'), std::string::npos);
    }
    EXPECT_NE(utf8.find("Caf\u00E9"), std::string::npos);
    EXPECT_EQ(utf8.find('\r'), std::string::npos);
  }
}

// CSV and JSON are UTF-8 with LF, wherever they go, and the JSON names the
// report and its options.
TEST(ReportCommand, WritesTheFiguresAsCsvAndJson) {
  AppSession app;
  ledgerBeyondAscii(app);
  const Ran csv = runReport(app.folder.path(),
                            "detail-by-category --from 03/01/94 --to 1994-04-30 --category 'Caf\u00E9' --format csv");
  ASSERT_EQ(csv.exitCode, 0) << csv.error;
  // Shares are of the selected records: 12.50 of 15.00 is 83.33 and 2.50 is 16.67. The total row's
  // average is 15.00 over 2 records, and its file_share is taken against the whole ledger, Travel
  // included: 15.00 of 46.00 is 32.61.
  EXPECT_EQ(csv.out,
            "row,date,category,description,amount,share,records,average,file_share\n"
            "record,1994-03-01,Caf\u00E9,M\u00FCller \u00A3,12.50,83.33,,,\n"
            "record,1994-04-02,Caf\u00E9,M\u00FCller \u00A3,2.50,16.67,,,\n"
            "total,,,,15.00,,2,7.50,32.61\n");
  // "--output -" means standard output, so no file named "-" is looked for.
  const Ran json = runReport(app.folder.path(), "monthly --by description --format json --output -");
  ASSERT_EQ(json.exitCode, 0) << json.error;
  // The column with the larger total, 31.00, comes before the one with 15.00, although "M"
  // precedes "¥" in byte order. April has no fare and still shows it as "0.00", so the rows have
  // the same keys. March's share is 43.50 of 46.00, or 94.57. The options list only "by", since no
  // dates were given.
  EXPECT_EQ(json.out,
            "{\n"
            "  \"report\": \"monthly\",\n"
            "  \"options\": {\"by\": \"description\"},\n"
            "  \"columns\": [\"\u00A5 fare\", \"M\u00FCller \u00A3\"],\n"
            "  \"rows\": [\n"
            "    {\"row\": \"month\", \"month\": \"1994-03\", \"amounts\": {\"\u00A5 fare\": \"31.00\", "
            "\"M\u00FCller \u00A3\": \"12.50\"}, \"total\": \"43.50\", \"share\": \"94.57\", \"records\": 2},\n"
            "    {\"row\": \"month\", \"month\": \"1994-04\", \"amounts\": {\"\u00A5 fare\": \"0.00\", "
            "\"M\u00FCller \u00A3\": \"2.50\"}, \"total\": \"2.50\", \"share\": \"5.43\", \"records\": 1}\n"
            "  ],\n"
            "  \"totals\": {\"amounts\": {\"\u00A5 fare\": \"31.00\", \"M\u00FCller \u00A3\": \"15.00\"}, "
            "\"total\": \"46.00\", \"share\": \"100.00\", \"records\": 3}\n"
            "}\n");
}

// A selection that matches nothing in the range but would letter case
// aside names every variant with its records in the range; one that
// matches, or one with no variant, says nothing. Either way the report is
// written and the exit code is 0.
TEST(ReportCommand, TellsTheLetterCaseVariantsOfASelectionThatMatchesNothing) {
  AppSession app;
  // In the range, "Food" has 3 records and "FOOD" has 1. The 1995 record is spelled exactly "food"
  // but lies outside the range, so selecting "food" still matches nothing and the notice must not
  // count it.
  app.add({expense(dayOf(1994, 3, 1), timeOf(9, 0, 0), "Food", "Bread", 100),
           expense(dayOf(1994, 3, 2), timeOf(9, 0, 0), "Food", "bread", 200),
           expense(dayOf(1994, 3, 3), timeOf(9, 0, 0), "Food", "Milk", 300),
           expense(dayOf(1994, 3, 4), timeOf(9, 0, 0), "FOOD", "Bread", 400),
           expense(dayOf(1995, 1, 1), timeOf(9, 0, 0), "food", "Bread", 500),  // outside the range
           expense(dayOf(1994, 3, 5), timeOf(9, 0, 0), "Caf\x82", "Tea", 600)});
  app.closeLedger();
  const std::string range = " --from 1994-03-01 --to 1994-12-31";
  // The variant with more records comes first, and those with equal counts stand in byte order,
  // "FOOD" before "Food" and "Bread" before "bread". "CAFÉ" finds "Café", so letter case is set
  // aside beyond ASCII too. Food with Bread matches a record, so its variant "bread" goes
  // unmentioned, and "Fuel" has no variant to name.
  const struct {
    const char* selection;
    const char* notice;
  } cases[] = {
      {"detail-by-category --category food",
       "tallykeeper: report: no record has category \"food\"; \"Food\" has 3 records, \"FOOD\" has 1 record\n"},
      {"detail-by-category-and-description --category food --description BREAD",
       "tallykeeper: report: no record has category \"food\" and description \"BREAD\"; \"FOOD\" and \"Bread\" "
       "have 1 record, \"Food\" and \"Bread\" have 1 record, \"Food\" and \"bread\" have 1 record\n"},
      {"detail-by-category --category 'CAF\u00C9'",
       "tallykeeper: report: no record has category \"CAF\u00C9\"; \"Caf\u00E9\" has 1 record\n"},
      {"detail-by-category --category Food", ""},
      {"detail-by-category --category Fuel", ""},
      {"detail-by-category-and-description --category Food --description Bread", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selection);
    const Ran ran = runReport(app.folder.path(), c.selection + range);
    EXPECT_EQ(ran.exitCode, 0);
    // The whole of standard error is compared here, so an empty notice means that the program
    // wrote nothing there.
    EXPECT_EQ(ran.error, c.notice);
    // The totals line is expected even when no record was selected: the notice comes in addition
    // to the report, not in its place.
    EXPECT_NE(ran.out.find("REPORT TOTAL RECORDS:"), std::string::npos);
  }
}

}  // namespace
}  // namespace tk::test
