// The report option screen through the scripted terminal: its window, the
// checks of the dates and buttons with their beeps, centred messages,
// cursor moves and cleared fields, the pick from the browse list, the
// report each choice starts with the option record it sees, the screen
// cleared and in 25 lines after a report, the six help screens, and the
// option file, which never outlives the screen.
#include "reports/report_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "help/help_screen.h"
#include "platform/storage/indexed_file.h"
#include "support/app_session.h"

namespace tk::test {
namespace {

using Point = ScriptedTerminal::Point;

constexpr Attr kSelected = 0x4E;
constexpr Point kFromField{8, 19}, kToField{8, 30}, kNoCursor{0, 0};
constexpr const char* kExit = "Alt+R Up Enter";
constexpr const char* kSelectCategory = "Click@12,30";
constexpr const char* kStartReport = "Click@14,30";
constexpr const char* kCancel = "Click@14,50";
constexpr const char* kToFromDate = "Click@8,20";

// The keys that choose report n from the "Reports" menu, and its help.
std::string chooseReport(int n) {
  std::string keys = "Alt+R";
  for (int i = 1; i < n; ++i) keys += " Down";
  return keys + " Enter";
}
std::string chooseHelp(int n) {
  std::string keys = "Alt+H";
  for (int i = 1; i < n; ++i) keys += " Down";
  return keys + " Enter";
}
// Types a date into the field that has the focus and completes it with `end`.
std::string date(const std::string& text, const char* end = "Enter") { return "\"" + text + "\" " + end; }

std::string blanks(size_t count) { return std::string(count, ' '); }
// A text of L characters starts (70 - L + 1) / 2 columns into the message
// line: an odd blank left over stands before it.
std::string centred(const std::string& text) {
  const size_t left = (70 - text.size() + 1) / 2;
  return blanks(left) + text + blanks(70 - left - text.size());
}
std::string message(const Shot& shot) { return shot.text(17, 6, 70); }
std::string fromDate(const Shot& shot) { return shot.text(8, 19, 8); }
std::string toDate(const Shot& shot) { return shot.text(8, 30, 8); }
bool startReportSelected(const Shot& shot) { return shot.allAttr(14, 26, 1, 18, kSelected); }

std::string overpass(const AppSession& app) { return app.ledgerFile("OVERPASS.DAT"); }

// The record of OVERPASS as another reader of the file sees it.
std::optional<OptionRecord> optionFileRecord(const AppSession& app) {
  OptionFile reader(app.folder.path());
  if (reader.open(AccessMode::Reader) != FileCode::None) return std::nullopt;
  std::optional<OptionRecord> record;
  if (reader.records() == 1 && reader.setToPhysicalStart() == FileCode::None && reader.next() == FileCode::None) {
    record = reader.record;
  }
  reader.close();
  return record;
}

// Report procedures that note which report ran and what it saw.
struct ReportRun {
  int choice;
  OptionRecord options;                  // the option record in memory
  std::optional<OptionRecord> onDisk;    // OVERPASS as it stood
};
struct RecordingReports {
  std::vector<ReportRun> runs;
  std::function<void(Session&)> alsoDo;  // what a report does besides

  // The program's own choices, each starting a recorder instead of its report.
  std::vector<ReportChoice> table(AppSession& app) {
    std::vector<ReportChoice> choices = dateRangeReports();
    for (size_t i = 0; i < choices.size(); ++i) {
      choices[i].procedure = [this, &app, choice = static_cast<int>(i) + 1](Session& session) {
        runs.push_back({choice, session.options.record, optionFileRecord(app)});
        if (alsoDo) alsoDo(session);
      };
    }
    return choices;
  }
};

Outcome runScreen(AppSession& app, RecordingReports& reports) {
  const std::vector<ReportChoice> table = reports.table(app);
  return app.run([&] { ReportOptions(app.session, table); });
}

const int32_t kMarch1 = dayOf(1994, 3, 1), kMarch15 = dayOf(1994, 3, 15);

// ---- The window -------------------------------------------------------------------

TEST(ReportOptions, OpensItsWindowWithTheOptionFileHoldingTheClearedRecord) {
  AppSession app;
  app.session.options.record.FromDate = 123;  // left by an earlier report
  app.session.options.record.OP_CATG = "Food";
  RecordingReports reports;
  ASSERT_TRUE(runScreen(app, reports).ranOut);
  const Shot s = app.screen();

  EXPECT_EQ(s.text(1, 25, 31), "REPORT DATE RANGE/OPTION SCREEN");
  EXPECT_EQ(s.text(2, 1, 16), " Reports  Help  ");
  std::string line;
  for (int i = 0; i < 72; ++i) line += "─";
  EXPECT_EQ(s.text(5, 4, 74), "┌" + line + "┐");
  EXPECT_EQ(s.text(18, 4, 74), "└" + line + "┘");
  for (int row : {11, 16}) {
    EXPECT_EQ(s.text(row, 4, 1), "├") << row;
    EXPECT_EQ(s.text(row, 77, 1), "┤") << row;
  }
  for (int row : {6, 7, 8, 9, 10, 12, 13, 14, 15, 17}) {
    EXPECT_EQ(s.text(row, 4, 1), "│") << row;
    EXPECT_EQ(s.text(row, 77, 1), "│") << row;
  }
  EXPECT_EQ(s.text(7, 11, 24), "DATE      From        To");
  EXPECT_EQ(s.text(8, 11, 6), "RANGE:");
  EXPECT_EQ(s.text(9, 20, 32), "Category             Description");
  EXPECT_EQ(s.text(12, 26, 31), "  Select Category/Description  ");
  EXPECT_EQ(s.text(14, 26, 18), "   Start Report   ");
  EXPECT_EQ(s.text(14, 47, 10), "  Cancel  ");
  EXPECT_EQ(fromDate(s), blanks(8));
  EXPECT_EQ(toDate(s), blanks(8));
  EXPECT_EQ(s.text(10, 19, 45), blanks(45));
  EXPECT_EQ(message(s), blanks(70));
  EXPECT_EQ(app.terminal.pointer(), (Point{10, 40}));
  EXPECT_EQ(app.beeps(), 0);
  EXPECT_EQ(app.session.options.record, OptionRecord());
}

// ---- The message line ------------------------------------------------------------------

// Every text the screen puts on its message line, of odd and even lengths,
// where it starts on row 17 (the line's first column is 6).
TEST(ReportOptions, CentresEachMessageWithAnOddBlankBeforeIt) {
  const std::string choice3 = chooseReport(3);
  const struct {
    std::string keys;
    std::string text;
    int column;
  } cases[] = {
      {chooseReport(1), "Detail Report by Single Cat./Single Desc./Date Range/Grand Totals", 9},
      {chooseReport(2), "Detail Report by Single Cat./All Desc./Date Range/Grand Totals", 10},
      {chooseReport(3), "Detail Report by All Categories/All Desc./Date Range/Grand Totals", 9},
      {chooseReport(4), "Detail Report by All Cat./All Desc./Date Range/Day ST/Grand Totals", 8},
      {chooseReport(5), "Summary Report by Description/Date Range/Grand Totals", 15},
      {chooseReport(6), "Summary Report by Category/Date Range/Grand Totals", 16},
      {std::string(kToFromDate) + " " + date("03/15/94"), "Please select a report option", 27},
      {choice3 + " " + date("03/00/94"), "Please enter a valid date", 29},
      {choice3 + " " + date("03/15/94") + " " + date("03/01/94"), "To date must be greater than or equal to From date",
       16},
      {kStartReport, "Please select a report option first", 24},
      {choice3 + " " + date("03/01/94", "Tab") + " " + kStartReport, "Please enter a valid To date first", 24},
      {choice3 + " " + kStartReport, "Please enter a valid From date first", 23},
      {choice3 + " " + kSelectCategory, "This feature is not used for this option...", 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    AppSession app;
    app.add(expense(kMarch1, kNow, "Food", "Bread", 100));
    RecordingReports reports;
    app.send(c.keys);
    ASSERT_TRUE(runScreen(app, reports).ranOut);
    const Shot s = app.screen();
    EXPECT_EQ(s.text(17, c.column - 1, static_cast<int>(c.text.size()) + 2), " " + c.text + " ");
    EXPECT_EQ(message(s), centred(c.text));
  }
}

// ---- Refusals -------------------------------------------------------------------------

// Each row runs its keys on a fresh screen and looks at the screen after
// them: the message centred in 70 columns, the beeps, the dates shown and
// where the cursor stands. No report runs.
TEST(ReportOptions, RefusesDatesAndButtonsWithBeepAndMessage) {
  const std::string choice3 = chooseReport(3);
  const struct {
    const char* name;
    std::string keys;
    std::string message;
    int beeps;
    std::string from, to;
    Point cursor;  // kNoCursor: a button has the focus
    bool onStartReport = false;
  } cases[] = {
      {"a From date typed before a report is chosen", std::string(kToFromDate) + " " + date("03/15/94"),
       "Please select a report option", 1, blanks(8), blanks(8), kToField},
      {"a To date typed before a report is chosen", "Click@8,31 " + date("03/15/94", "Tab"),
       "Please select a report option", 1, blanks(8), blanks(8), kNoCursor},
      {"From after To", choice3 + " " + date("03/15/94") + " " + date("03/01/94"),
       "To date must be greater than or equal to From date", 1, " 3/15/94", blanks(8), kNoCursor, true},
      {"a blank To date after a From date", choice3 + " " + date("03/15/94") + " Enter",
       "To date must be greater than or equal to From date", 1, " 3/15/94", blanks(8), kNoCursor, true},
      {"a day of 0 in the From date", choice3 + " " + date("03/00/94"), "Please enter a valid date", 1, "03/00/94",
       blanks(8), kFromField},
      {"a day of 0 in the From date left with Tab", choice3 + " " + date("03/00/94", "Tab"),
       "Please enter a valid date", 1, "03/00/94", blanks(8), kToField},
      {"choice 6 refuses an invalid From date", chooseReport(6) + " " + date("03/00/94"),
       "Please enter a valid date", 1, "03/00/94", blanks(8), kFromField},
      {"a day of 0 in the To date after a valid From date", choice3 + " " + date("03/01/94") + " " + date("03/00/94"),
       "To date must be greater than or equal to From date", 2, " 3/01/94", blanks(8), kNoCursor, true},
      {"Start Report with no report chosen", kStartReport,
       "Please select a report option first", 1, blanks(8), blanks(8), kNoCursor, true},
      {"Start Report with both dates blank", choice3 + " " + kStartReport, "Please enter a valid From date first", 2,
       blanks(8), blanks(8), kFromField},
      // Leaving the blank To date by the click completes it first.
      {"Start Report with a blank To date", choice3 + " " + date("03/01/94", "Tab") + " " + kStartReport,
       "Please enter a valid To date first", 2, " 3/01/94", blanks(8), kToField},
      {"Select Category with no report chosen", kSelectCategory, "Please select a report option first", 1, blanks(8),
       blanks(8), kNoCursor},
      {"Select Category with both dates blank", chooseReport(1) + " " + kSelectCategory,
       "Please enter a valid From date first", 2, blanks(8), blanks(8), kFromField},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppSession app;
    app.add(expense(kMarch1, kNow, "Food", "Bread", 100));
    RecordingReports reports;
    app.send(c.keys);
    ASSERT_TRUE(runScreen(app, reports).ranOut);
    const Shot s = app.screen();
    EXPECT_EQ(message(s), centred(c.message));
    EXPECT_EQ(app.beeps(), c.beeps);
    EXPECT_EQ(fromDate(s), c.from);
    EXPECT_EQ(toDate(s), c.to);
    EXPECT_EQ(s.cursor, c.cursor);
    EXPECT_EQ(startReportSelected(s), c.onStartReport);
    EXPECT_TRUE(reports.runs.empty());
  }
}

TEST(ReportOptions, SelectCategoryIsRefusedForTheChoicesThatTakeNoCategory) {
  for (int choice = 3; choice <= 6; ++choice) {
    SCOPED_TRACE(choice);
    AppSession app;
    app.add(expense(kMarch1, kNow, "Food", "Bread", 100));
    RecordingReports reports;
    app.send(chooseReport(choice) + " " + date("03/01/94") + " " + date("03/15/94") + " " + kSelectCategory);
    ASSERT_TRUE(runScreen(app, reports).ranOut);
    const Shot s = app.screen();
    EXPECT_EQ(message(s), centred("This feature is not used for this option..."));
    EXPECT_EQ(app.beeps(), 1);
    EXPECT_EQ(s.text(10, 19, 45), blanks(45));
    EXPECT_EQ(fromDate(s), " 3/01/94");
  }
}

// A From date moved past the To date is passed over by the date check and
// by Start Report, without a beep or a message of its own: the user types
// it and clicks Start Report.
TEST(ReportOptions, StartReportAfterFromWasMovedPastToDoesNothing) {
  AppSession app;
  app.add(expense(kMarch1, kNow, "Food", "Bread", 100));
  RecordingReports reports;
  app.send(chooseReport(3) + " " + date("03/01/94") + " " + date("03/15/94", "Tab"));
  app.send(std::string(kToFromDate) + " \"03/20/94\" " + kStartReport);
  ASSERT_TRUE(runScreen(app, reports).ranOut);
  const Shot s = app.screen();
  EXPECT_EQ(app.beeps(), 0);
  EXPECT_EQ(message(s), centred("Detail Report by All Categories/All Desc./Date Range/Grand Totals"));
  EXPECT_EQ(fromDate(s), " 3/20/94");
  EXPECT_EQ(toDate(s), " 3/15/94");
  EXPECT_TRUE(reports.runs.empty());
}

TEST(ReportOptions, AMenuChoiceOrCancelClearsTheDatesAndThePick) {
  AppSession app;
  app.add(expense(kMarch1, kNow, "Food", "Bread", 100));
  RecordingReports reports;
  app.send(chooseReport(2) + " " + date("03/01/94") + " " + date("03/15/94") + " " + kSelectCategory + " Enter");
  app.snapshot().send(chooseReport(4)).snapshot();
  app.send(date("03/01/94") + " " + date("03/15/94") + " " + kCancel);
  ASSERT_TRUE(runScreen(app, reports).ranOut);

  EXPECT_EQ(app.shot(0).text(10, 19, 10), "Food      ");
  const Shot& second = app.shot(1);
  EXPECT_EQ(message(second), centred("Detail Report by All Cat./All Desc./Date Range/Day ST/Grand Totals"));
  EXPECT_EQ(fromDate(second), blanks(8));
  EXPECT_EQ(toDate(second), blanks(8));
  EXPECT_EQ(second.text(10, 19, 45), blanks(45));
  EXPECT_EQ(second.cursor, kFromField);

  const Shot cancelled = app.screen();
  EXPECT_EQ(message(cancelled), blanks(70));
  EXPECT_EQ(fromDate(cancelled), blanks(8));
  EXPECT_EQ(toDate(cancelled), blanks(8));
  EXPECT_EQ(app.session.options.record, OptionRecord());
  EXPECT_EQ(app.beeps(), 0);
  EXPECT_EQ(app.terminal.pointer(), (Point{10, 40}));
}

// ---- Starting reports ---------------------------------------------------------------------

// Each menu choice shows its text and starts its own report with the range
// in the option record, which OVERPASS holds too at that moment.
TEST(ReportOptions, EachChoiceStartsItsReportWithTheRange) {
  const char* texts[] = {
      "Detail Report by Single Cat./Single Desc./Date Range/Grand Totals",
      "Detail Report by Single Cat./All Desc./Date Range/Grand Totals",
      "Detail Report by All Categories/All Desc./Date Range/Grand Totals",
      "Detail Report by All Cat./All Desc./Date Range/Day ST/Grand Totals",
      "Summary Report by Description/Date Range/Grand Totals",
      "Summary Report by Category/Date Range/Grand Totals",
  };
  for (int choice = 1; choice <= 6; ++choice) {
    SCOPED_TRACE(choice);
    AppSession app;
    app.add(expense(kMarch1, kNow, "Food", "Bread", 100));
    RecordingReports reports;
    app.send(chooseReport(choice) + " " + date("03/01/94") + " " + date("03/15/94")).snapshot();
    app.send(kStartReport);
    ASSERT_TRUE(runScreen(app, reports).ranOut);
    EXPECT_EQ(message(app.shot(0)), centred(texts[choice - 1]));
    ASSERT_EQ(reports.runs.size(), 1u);
    const ReportRun& run = reports.runs[0];
    EXPECT_EQ(run.choice, choice);
    OptionRecord expected;
    expected.FromDate = kMarch1;
    expected.ToDate = kMarch15;
    EXPECT_EQ(run.options, expected);  // choice 1 and 2 without a pick: a blank category
    EXPECT_EQ(run.onDisk, expected);
    EXPECT_EQ(app.beeps(), 0);
  }
}

// A completed date shows the day it was read as, which is the day the
// report gets: 2/30/94 is 2 March.
TEST(ReportOptions, ACompletedDateShowsTheDayItWasReadAs) {
  AppSession app;
  app.add(expense(kMarch1, kNow, "Food", "Bread", 100));
  RecordingReports reports;
  app.send(chooseReport(6) + " " + date("2/30/94") + " " + date("03/15/94")).snapshot().send(kStartReport);
  ASSERT_TRUE(runScreen(app, reports).ranOut);
  EXPECT_EQ(fromDate(app.shot(0)), " 3/02/94");
  EXPECT_EQ(toDate(app.shot(0)), " 3/15/94");
  ASSERT_EQ(reports.runs.size(), 1u);
  EXPECT_EQ(reports.runs[0].options.FromDate, dayOf(1994, 3, 2));
  EXPECT_EQ(reports.runs[0].options.ToDate, kMarch15);
}

// The pick: choice 1 takes the highlighted record's category and
// description, choice 2 its category only, showing "(all descriptions)".
TEST(ReportOptions, SelectCategoryTakesThePickedRecord) {
  const struct {
    int choice;
    const char* shownDescription;
    const char* OP_DESC;
  } cases[] = {
      {1, "Fresh bread", "Fresh bread"},
      {2, "(all descriptions)", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    AppSession app;
    app.add({expense(kMarch1, kNow, "Food", "Bread", 100), expense(kMarch15, kNow, "Home  ", "Fresh bread", 250)});
    RecordingReports reports;
    app.send(chooseReport(c.choice) + " " + date("03/01/94") + " " + date("03/15/94") + " " + kSelectCategory);
    app.send("Down Enter").snapshot().send(kStartReport);
    ASSERT_TRUE(runScreen(app, reports).ranOut);
    const Shot& picked = app.shot(0);
    EXPECT_EQ(picked.text(10, 19, 10), "Home      ");
    EXPECT_EQ(trimRight(picked.text(10, 32, 32)), c.shownDescription);
    EXPECT_EQ(app.beeps(), 0);
    ASSERT_EQ(reports.runs.size(), 1u);
    EXPECT_EQ(reports.runs[0].options.OP_CATG.view(), FixedText<10>("Home").view());
    EXPECT_EQ(reports.runs[0].options.OP_DESC.view(), FixedText<32>(c.OP_DESC).view());
    EXPECT_EQ(reports.runs[0].onDisk, reports.runs[0].options);
  }
}

// After a report the screen is as it opened: no choice, blank fields, in
// 25 lines even when the report's viewer left 50, the pointer placed.
TEST(ReportOptions, AfterAReportTheScreenIsClearedAndIn25Lines) {
  AppSession app;
  app.add(expense(kMarch1, kNow, "Food", "Bread", 100));
  RecordingReports reports;
  reports.alsoDo = [&](Session& session) {
    session.windows.setRows(50);
    session.options.record.OP_AMT = PackedAmount::fromCents(300).value();  // the progress counter
  };
  app.send(chooseReport(2) + " " + date("03/01/94") + " " + date("03/15/94") + " " + kSelectCategory + " Enter");
  app.send(kStartReport).snapshot();
  app.send(std::string(kToFromDate) + " " + date("03/01/94"));
  ASSERT_TRUE(runScreen(app, reports).ranOut);
  ASSERT_EQ(reports.runs.size(), 1u);
  const Shot& after = app.shot(0);
  EXPECT_EQ(app.windows.rows(), 25);
  EXPECT_EQ(after.screen.rows(), 25);
  EXPECT_EQ(after.text(1, 25, 31), "REPORT DATE RANGE/OPTION SCREEN");
  EXPECT_EQ(message(after), blanks(70));
  EXPECT_EQ(fromDate(after), blanks(8));
  EXPECT_EQ(after.text(10, 19, 45), blanks(45));
  EXPECT_EQ(app.session.options.record.OP_AMT.cents(), 0);
  EXPECT_EQ(app.terminal.pointerPlacements().back(), (Point{10, 40}));
  // The choice is gone too: a date typed now is refused.
  EXPECT_EQ(message(app.screen()), centred("Please select a report option"));
}

// ---- Help -------------------------------------------------------------------------------

TEST(ReportOptions, TheHelpEntriesShowTheSixReportScreens) {
  const HelpScreenId screens[] = {
      HelpScreenId::kOneCategoryOneDescription,    HelpScreenId::kOneCategoryAllDescriptions,
      HelpScreenId::kAllCategoriesAllDescriptions, HelpScreenId::kDailySubtotals,
      HelpScreenId::kSummaryByDescriptionRange,    HelpScreenId::kSummaryByCategoryRange,
  };
  AppSession app;
  RecordingReports reports;
  app.send(chooseReport(5));
  for (int n = 1; n <= 6; ++n) app.send(chooseHelp(n)).snapshot().send("Enter").snapshot();
  ASSERT_TRUE(runScreen(app, reports).ranOut);
  for (size_t n = 0; n < 6; ++n) {
    SCOPED_TRACE(n + 1);
    const HelpScreen& screen = helpScreen(screens[n]);
    const Shot& shown = app.shot(2 * n);
    for (int row = 1; row <= 2; ++row) {
      const std::string text(screen.rows[static_cast<size_t>(row - 1)]);
      EXPECT_EQ(trimRight(shown.rowText(row)), trimRight(text));
    }
    const Shot& back = app.shot(2 * n + 1);
    EXPECT_EQ(back.text(1, 25, 31), "REPORT DATE RANGE/OPTION SCREEN");
    EXPECT_EQ(message(back), centred("Summary Report by Description/Date Range/Grand Totals"));  // nothing else changes
  }
}

// ---- The option file --------------------------------------------------------------------------

TEST(ReportOptions, NoOptionFileRemainsAfterExit) {
  AppSession app;
  app.add(expense(kMarch1, kNow, "Food", "Bread", 100));
  RecordingReports reports;
  app.send(chooseReport(3) + " " + date("03/01/94") + " " + date("03/15/94") + " " + kStartReport).send(kExit);
  EXPECT_FALSE(runScreen(app, reports).ranOut);
  ASSERT_EQ(reports.runs.size(), 1u);
  EXPECT_TRUE(reports.runs[0].onDisk.has_value());
  EXPECT_FALSE(std::filesystem::exists(overpass(app)));
  EXPECT_FALSE(app.session.options.isOpen());

  // A second opening starts from an empty file again.
  app.send(kExit);
  EXPECT_FALSE(runScreen(app, reports).ranOut);
  EXPECT_FALSE(std::filesystem::exists(overpass(app)));
}

// A fatal error while the screen is open ends the program through
// EndProgram, whose clean-ups delete the option file first.
TEST(ReportOptions, NoOptionFileRemainsWhenTheProgramEndsWhileTheScreenIsOpen) {
  AppSession app;
  app.add(expense(kMarch1, kNow, "Food", "Bread", 100));
  RecordingReports reports;
  reports.alsoDo = [](Session& session) { EndProgram(session, 46); };
  app.send(chooseReport(3) + " " + date("03/01/94") + " " + date("03/15/94") + " " + kStartReport);
  const Outcome outcome = runScreen(app, reports);
  EXPECT_EQ(outcome.exitCode, 46);
  EXPECT_FALSE(std::filesystem::exists(overpass(app)));
  EXPECT_FALSE(app.session.options.isOpen());
}

// The clean-ups the program's signal hook runs: each once, newest first,
// none after it was removed.
TEST(SessionCleanUps, RunOnceNewestFirst) {
  CleanUps cleanUps;
  std::vector<int> ran;
  cleanUps.add([&] { ran.push_back(1); });
  const int removed = cleanUps.add([&] { ran.push_back(2); });
  cleanUps.add([&] {
    ran.push_back(3);
    cleanUps.runAll();  // a clean-up that ends the program again
  });
  cleanUps.remove(removed);
  cleanUps.runAll();
  cleanUps.runAll();
  EXPECT_EQ(ran, (std::vector<int>{3, 1}));
}

}  // namespace
}  // namespace tk::test
