// The report frame through the scripted terminal: the destination dialog,
// the record-count guard, the delivery to the screen, a file and the
// ports with their paging and form feeds, and the refusals: output that
// cannot be opened, the ledger's own files, a printer that does not
// respond.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "reports/choose_destination.h"
#include "reports/progress_window.h"
#include "reports/report_destination.h"
#include "reports/summary_by_category.h"
#include "reports/summary_by_description.h"
#include "platform/system/directories.h"
#include "viewer/choose_file.h"
#include "platform/system/output_devices.h"
#include "tests/reports/report_test_support.h"

namespace tk::test {
namespace {

namespace fs = std::filesystem;

// The radio buttons of the dialog and its buttons, as clicks.
constexpr const char* kLpt1 = "Click@8,25";
constexpr const char* kLpt2 = "Click@9,25";
constexpr const char* kLpt3 = "Click@10,25";
constexpr const char* kCom1 = "Click@8,49";
constexpr const char* kFile = "Click@8,36";
constexpr const char* kScreen = "Click@9,36";
constexpr const char* kOk = "Click@19,27";
constexpr const char* kCancel = "Click@19,44";

// The viewer's Exit (its Esc button), after a report to a file or the screen.
constexpr const char* kLeaveViewer = "Esc";

// A session with scripted devices and the system's text files watched, its
// ledger in the current folder (where typed file names go).
struct ReportSession {
  AppSession app;
  ScriptedOutputDevices devices;
  WatchedTextFiles texts{*app.textFiles};
  CurrentFolder here{app.folder.path()};

  ReportSession() {
    devices.protect(ledgerFilesIn(app.folder.path()));
    app.session.devices = &devices;
    app.session.textFiles = &texts;
  }
  explicit ReportSession(const std::string& goldenCase) : ReportSession() {
    app.add(readCaseData(goldenFolder() + "/" + goldenCase + ".csv").records);
  }
  std::string& destination() { return app.session.reportDestination; }
  std::string bytesOf(const std::string& name) { return readFile(app.folder.file(name)); }
  bool exists(const std::string& name) { return fs::exists(app.folder.file(name)); }
  // The jobs that went to files (not to ports).
  size_t fileJobs() const {
    size_t files = 0;
    for (const auto& job : devices.jobs()) files += portNamed(job.target) ? 0 : 1;
    return files;
  }
  size_t portJobs() const { return devices.jobs().size() - fileJobs(); }
};

// True when a row of the screen shows `text`.
bool shows(const Shot& shot, const std::string& text) {
  for (int row = 1; row <= shot.screen.rows(); ++row) {
    if (shot.rowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

std::string golden(const std::string& name) { return readFile(goldenFolder() + "/" + name); }

// The three lines of the message window, without their blanks.
std::vector<std::string> messageOf(const Shot& shot) {
  return {std::string(trimBoth(shot.text(11, 18, 45))), std::string(trimBoth(shot.text(12, 18, 45))),
          std::string(trimBoth(shot.text(13, 18, 45)))};
}

// ---- The dialog ---------------------------------------------------------------------

TEST(ChooseDestination, ShowsItsLayoutAndPlacesThePointer) {
  AppSession app;
  app.snapshot().send("Esc");
  ASSERT_FALSE(app.run([&] { ChooseDestination(app.session); }).ranOut);
  const Shot& shot = app.shot(0);
  EXPECT_EQ(shot.text(5, 29, 25), "REPORT OUTPUT DESTINATION");
  EXPECT_EQ(shot.text(8, 25, 8), "( ) LPT1");
  EXPECT_EQ(shot.text(11, 49, 8), "( ) COM4");
  EXPECT_EQ(shot.text(9, 36, 10), "( ) SCREEN");
  EXPECT_EQ(shot.text(15, 18, 12), "│ Filename: ");
  EXPECT_EQ(shot.text(15, 63, 1), "│");
  EXPECT_EQ(shot.text(19, 26, 8), "   Ok   ");
  EXPECT_EQ(shot.text(19, 42, 12), "   Cancel   ");
  EXPECT_EQ(app.terminal.pointer(), (ScriptedTerminal::Point{13, 40}));
}

// The last completed field wins; a port copies at once, FILE does not; a
// name completed by a key is copied, a blank one too, but a blank name
// left by a click on Ok copies nothing; Esc and Cancel give CANCEL.
TEST(ChooseDestination, LeavesTheLastCompletedChoiceInReportDestination) {
  const struct {
    const char* name;
    const char* before;
    std::string keys;
    const char* after;
  } cases[] = {
      {"SCREEN then Ok", "", std::string(kScreen) + " Enter", "SCREEN"},
      {"a port by the keyboard", "", "Down Space Enter", "LPT2"},
      {"a port, then FILE without a name", "", std::string(kLpt2) + " " + kFile + " " + kOk, "LPT2"},
      {"a port after a name", "", std::string(kFile) + " \"out.txt\" Tab " + kLpt3 + " Enter", "LPT3"},
      {"a name after a port", "", std::string(kCom1) + " " + kFile + " \"out.txt\" Enter", "out.txt"},
      {"FILE then Ok keeps the previous file", "report.txt", std::string(kFile) + " " + kOk, "report.txt"},
      {"FILE then Enter completes a blank name", "report.txt", std::string(kFile) + " Enter", ""},
      {"Tab through a blank name", "report.txt", "Tab Tab Enter", ""},
      {"Shift+Tab out of a blank name", "report.txt", std::string(kFile) + " Shift+Tab Tab Tab Enter", ""},
      {"Ok without a choice keeps the screen", kScreenReportName, "Enter", kScreenReportName},
      {"Esc", "out.txt", "Esc", "CANCEL"},
      {"Cancel after a choice", "", std::string(kScreen) + " " + kCancel, "CANCEL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppSession app;
    app.session.reportDestination = c.before;
    app.send(c.keys);
    ASSERT_FALSE(app.run([&] { ChooseDestination(app.session); }).ranOut);
    EXPECT_EQ(app.session.reportDestination, c.after);
  }
}

// ---- The guard ----------------------------------------------------------------------

TEST(ReportFrame, AnEmptyLedgerShowsTheGuardAndNeverOpensTheDialog) {
  ReportSession report;
  report.app.snapshot().send("Enter");
  const Outcome outcome = report.app.run([&] { SummaryByCategory(report.app.session); });
  EXPECT_FALSE(outcome.ranOut) << "the dialog waited for a choice";
  EXPECT_EQ(messageOf(report.app.shot(0)),
            (std::vector<std::string>{"THERE ARE NO RECORDS IN THE DATA FILE", "Add at least one record before running",
                                      "any reports.  Thank you."}));
  EXPECT_TRUE(report.app.expenses.isOpen()) << "the ledger was opened (and created) first";
  EXPECT_TRUE(report.devices.jobs().empty());
}

// ---- Delivery -----------------------------------------------------------------------

// A screen report lives in a memory file shown as "--TK2--.SCR": nothing of
// that name is on the disk while it is shown or after; ReportDestination
// keeps "--TK2--.SCR", which the next report takes as the screen again.
TEST(ReportFrame, AScreenReportIsShownFromMemoryAndNeverReachesTheDisk) {
  ReportSession report("groups");
  int looks = 0;
  bool onDisk = false;
  report.texts.whileShown = [&] {
    ++looks;
    onDisk = onDisk || report.exists(kScreenReportName) || fs::exists(kScreenReportName);
  };
  // The first report, then the second with Ok and no choice.
  report.app.send(std::string(kScreen) + " Enter").snapshot().send(kLeaveViewer);
  report.app.send("Enter").send(kLeaveViewer);
  ASSERT_FALSE(report.app.run([&] {
    SummaryByCategory(report.app.session);
    SummaryByDescription(report.app.session);
  }).ranOut);
  const Shot& viewer = report.app.shot(0);
  EXPECT_TRUE(shows(viewer, "TALLYKEEPER SUMMARY REPORT")) << viewer.dump();
  EXPECT_TRUE(shows(viewer, "Books           2       3   1/15/94   4/02/94       $53.95   45.55%      $30.00"));
  EXPECT_TRUE(shows(viewer, kScreenReportName)) << "shown under its name";
  EXPECT_EQ(report.texts.shows, 2);
  EXPECT_EQ(report.texts.shownName, kScreenReportName);
  EXPECT_EQ(report.texts.shownBytes(), golden("groups.summary-by-description.txt"));
  EXPECT_EQ(report.texts.withdrawn, (std::vector<std::string>{kScreenReportName, kScreenReportName}));
  EXPECT_GE(looks, 6);
  EXPECT_FALSE(onDisk);
  EXPECT_FALSE(report.exists(kScreenReportName));
  EXPECT_EQ(report.destination(), kScreenReportName);
  EXPECT_TRUE(report.devices.jobs().empty());
  EXPECT_EQ(report.app.session.options.record.OP_AMT.cents(), 2 * 7 * 100) << "the final count of both passes";
}

// Typed names: the words behave as the choices, a port name in any letter
// case is the port, and anything else is a file, written under its whole
// name and left in ReportDestination for the viewer.
TEST(ReportFrame, ATypedNameIsTheWordThePortOrTheFileItNames) {
  const std::string bytes = golden("one_record.summary-by-category.txt");
  const struct {
    const char* typed;
    int shows;          // screen reports shown
    const char* port;   // the port that got the report, or ""
    const char* file;   // the file written (and viewed), or ""
    const char* after;  // ReportDestination afterwards
  } cases[] = {
      {"SCREEN", 1, "", "", kScreenReportName},
      {"CANCEL", 0, "", "", "CANCEL"},
      {"LPT3", 0, "LPT3", "", ""},
      {"com2", 0, "COM2", "", ""},
      {"LPT1.TXT", 0, "", "LPT1.TXT", "LPT1.TXT"},
      {"LPTnotes", 0, "", "LPTnotes", "LPTnotes"},
      {"a_report_of_thirty-two_chars.txt", 0, "", "a_report_of_thirty-two_chars.txt",
       "a_report_of_thirty-two_chars.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ReportSession report("one_record");
    const bool viewed = c.shows > 0 || *c.file != '\0';
    report.app.send(std::string(kFile) + " \"" + c.typed + "\" Enter").send(viewed ? kLeaveViewer : "");
    ASSERT_FALSE(report.app.run([&] { SummaryByCategory(report.app.session); }).ranOut);
    EXPECT_EQ(report.texts.shows, c.shows);
    EXPECT_EQ(report.destination(), c.after);
    EXPECT_EQ(report.texts.opened, viewed ? std::vector<std::string>{c.after} : std::vector<std::string>{})
        << "the viewer reads the name the report was written under";
    if (*c.port != '\0') {
      EXPECT_EQ(report.devices.bytesSentTo(c.port).substr(0, bytes.size()), bytes);
    }
    EXPECT_EQ(report.portJobs(), *c.port != '\0' ? 1u : 0u);
    if (*c.file != '\0') {
      EXPECT_EQ(report.bytesOf(c.file), bytes) << "no form feed in a file";
    }
    EXPECT_EQ(report.fileJobs(), *c.file != '\0' ? 1u : 0u);
  }
  EXPECT_EQ(std::string("a_report_of_thirty-two_chars.txt").size(), 32u);
}

// 55 lines: 54 on page 1, then the form feed and carriage return, page 2's
// header, the 55th line and the totals, and the form feed once more, all
// in the printer port's own stream. A file of the same report has none;
// a serial port none either.
TEST(ReportFrame, APrinterPortGetsTheFormFeedsInItsOwnStream) {
  const std::string formFeed = "\x0C\x0D";
  for (const char* name : {"summary-by-category", "summary-by-description"}) {
    SCOPED_TRACE(name);
    const std::string file = golden(std::string("paging.") + name + ".txt");
    size_t endOfPage1 = 0;
    for (int line = 0; line < 5 + 54; ++line) endOfPage1 = file.find("\r\n", endOfPage1) + 2;
    ASSERT_EQ(file.compare(endOfPage1 + 2, 7, "9/06/94"), 0) << "page 2 begins after 54 lines";

    ReportSession report("paging");
    report.app.send(std::string(kLpt2) + " Enter").send(std::string(kCom1) + " Enter");
    ASSERT_FALSE(report.app.run([&] {
      const bool category = std::string(name) == "summary-by-category";
      (category ? SummaryByCategory : SummaryByDescription)(report.app.session);
      (category ? SummaryByCategory : SummaryByDescription)(report.app.session);
    }).ranOut);
    EXPECT_EQ(report.devices.bytesSentTo("LPT2"),
              file.substr(0, endOfPage1) + formFeed + file.substr(endOfPage1) + formFeed);
    EXPECT_EQ(report.devices.bytesSentTo("COM1"), file);
    EXPECT_EQ(report.devices.jobs().size(), 2u) << "nothing sent anywhere else";
    EXPECT_EQ(file.find('\x0C'), std::string::npos);
    EXPECT_EQ(report.destination(), "") << "nothing for the viewer after a port";
  }
}

// Where a report goes when its dialog is left with no choice, or with a
// file name completed blank: what the previous report, or the file
// chooser, left in ReportDestination decides. A file the chooser showed
// is never written: Ok then finds no destination, as after a port.
TEST(ReportFrame, OkWithoutAChoiceGoesWhereThePreviousReportLeftTheDestination) {
  enum class Before { Nothing, Port, File, Screen, Viewed };
  const struct {
    const char* name;
    Before before;
    std::string keys;  // in the second report's dialog
    std::string after;
    bool noDestination;  // "No report destination was chosen."
    size_t fileJobs;     // of both reports
    int screenShows;
  } cases[] = {
      {"at the program's start", Before::Nothing, "Enter", "", true, 0, 0},
      {"after a port", Before::Port, "Enter", "", true, 0, 0},
      {"after a file", Before::File, "Enter", "out.txt", false, 2, 0},
      {"after a file, Tab through a blank name", Before::File, "Tab Tab Enter", "", true, 1, 0},
      {"after the screen", Before::Screen, "Enter", kScreenReportName, false, 0, 2},
      {"after the chooser viewed a file", Before::Viewed, "Enter", "", true, 0, 0},
      {"after the chooser, FILE and a click on Ok", Before::Viewed, std::string(kFile) + " " + kOk, "", true, 0, 0},
  };
  const std::string viewedBytes = "Notes kept by the user\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReportSession report("one_record");
    const std::string viewed = report.app.folder.file("0notes.txt");
    writeFile(viewed, viewedBytes);
    std::unique_ptr<Directories> directories = makeSystemDirectories();
    report.app.session.directories = directories.get();
    std::function<void()> first = [] {};
    switch (c.before) {
      case Before::Nothing:
        break;
      case Before::Port:
        report.app.send(std::string(kCom1) + " Enter");
        first = [&] { SummaryByCategory(report.app.session); };
        break;
      case Before::File:
        report.app.send(std::string(kFile) + " \"out.txt\" Enter").send(kLeaveViewer);
        first = [&] { SummaryByCategory(report.app.session); };
        break;
      case Before::Screen:
        report.app.send(std::string(kScreen) + " Enter").send(kLeaveViewer);
        first = [&] { SummaryByCategory(report.app.session); };
        break;
      case Before::Viewed:
        report.app.send("Enter").send(kLeaveViewer).send("Esc");  // View the first file, leave both
        first = [&] {
          ChooseFile(report.app.session);
          EXPECT_EQ(report.destination(), viewed) << "the chooser leaves the viewed file's name";
        };
        break;
    }
    report.app.send(c.keys).snapshot().send(c.noDestination ? "Enter" : kLeaveViewer);
    ASSERT_FALSE(report.app.run([&] {
      first();
      SummaryByCategory(report.app.session);
    }).ranOut);
    const std::vector<std::string> refused{"No report destination was chosen.", "", ""};
    EXPECT_EQ(messageOf(report.app.shot(0)) == refused, c.noDestination);
    EXPECT_EQ(report.destination(), c.after);
    EXPECT_EQ(report.fileJobs(), c.fileJobs);
    EXPECT_EQ(report.texts.shows, c.screenShows);
    EXPECT_EQ(readFile(viewed), viewedBytes) << "the viewed file is untouched";
  }
}

// ---- Refusals -----------------------------------------------------------------------

// The output cannot be opened: the message with the name and the code, and
// nothing written anywhere. A blank destination has a message of its own.
TEST(ReportFrame, OutputThatCannotBeOpenedIsToldAndNothingIsWritten) {
  const struct {
    const char* name;
    std::string keys;
    std::vector<std::string> message;
  } cases[] = {
      {"a folder that does not exist", std::string(kFile) + " \"nofolder/out.txt\" Enter",
       {"Report output cannot be opened:", "nofolder/out.txt", "Error: 2 - File Not Found"}},
      {"a folder", std::string(kFile) + " \"sub\" Enter", {"Report output cannot be opened:", "sub", "Error: 5 - Access Denied"}},
      {"an unwritable folder (the device's answer)", std::string(kFile) + " \"locked/out.txt\" Enter",
       {"Report output cannot be opened:", "locked/out.txt", "Error: 5 - Access Denied"}},
      {"no choice at the program's start", "Enter", {"No report destination was chosen.", "", ""}},
      {"FILE and no name at the program's start", std::string(kFile) + " Enter",
       {"No report destination was chosen.", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReportSession report("one_record");
    fs::create_directory(report.app.folder.file("sub"));
    fs::create_directory(report.app.folder.file("locked"));
    report.devices.refuseOpening("locked/out.txt", FileCode::AccessDenied);
    const auto before = testing::folderContents(report.app.folder.path());
    report.app.send(c.keys).snapshot().send("Enter");
    ASSERT_FALSE(report.app.run([&] { SummaryByCategory(report.app.session); }).ranOut);
    EXPECT_EQ(messageOf(report.app.shot(0)), c.message);
    EXPECT_EQ(testing::folderContents(report.app.folder.path()), before);
    EXPECT_EQ(report.portJobs(), 0u);
    EXPECT_EQ(report.texts.shows, 0);
    EXPECT_TRUE(report.texts.opened.empty()) << "no viewer";
  }
}

// A name of the ledger's own files, in any letter case or through a link,
// is refused before anything is opened; the ledger stays as it was.
TEST(ReportFrame, AReportIsNeverWrittenOverTheLedger) {
  for (const char* typed : {"TALLYS.DAT", "tallys.k02", "./TALLYS.K01", "OVERPASS.DAT", "ledger-link"}) {
    SCOPED_TRACE(typed);
    ReportSession report("groups");
    report.app.closeLedger();
    fs::create_symlink(report.app.folder.file("TALLYS.DAT"), report.app.folder.file("ledger-link"));
    const auto before = testing::folderContents(report.app.folder.path());
    report.app.send(std::string(kFile) + " \"" + typed + "\" Enter").snapshot().send("Enter");
    ASSERT_FALSE(report.app.run([&] { SummaryByCategory(report.app.session); }).ranOut);
    EXPECT_EQ(messageOf(report.app.shot(0)),
              (std::vector<std::string>{"Report output cannot be opened:", typed, "Error: 5 - Access Denied"}));
    EXPECT_TRUE(report.devices.jobs().empty());
    report.app.closeLedger();
    EXPECT_EQ(testing::folderContents(report.app.folder.path()), before);
    EXPECT_EQ(report.app.inOrder(TallysKey::TKK2).size(), 7u) << "the ledger reads as before";
  }
}

// LPT2 without a setting is not ready; a print command that fails is told
// when the report ends; a COM port is never tested.
TEST(ReportFrame, APrinterThatDoesNotRespondIsTold) {
  const Port lpt2{Port::Kind::Printer, 2}, com1{Port::Kind::Serial, 1};
  {
    SCOPED_TRACE("LPT2 has no setting");
    ReportSession report("one_record");
    report.devices.setReady(lpt2, false);
    report.app.send(std::string(kLpt2) + " Enter").snapshot().send("Enter");
    ASSERT_FALSE(report.app.run([&] { SummaryByCategory(report.app.session); }).ranOut);
    EXPECT_EQ(messageOf(report.app.shot(0)), (std::vector<std::string>{"Printer is not responding", "", ""}));
    EXPECT_EQ(report.devices.readinessAsked(), std::vector<Port>{lpt2}) << "LPT2 itself was asked";
    EXPECT_TRUE(report.devices.jobs().empty());
    EXPECT_EQ(report.destination(), "LPT2") << "the report ended before the port was taken";
  }
  {
    SCOPED_TRACE("the print command exits with 1");
    ReportSession report("one_record");
    report.devices.failFinishing("LPT1");
    report.app.send(std::string(kLpt1) + " Enter").snapshot().send("Enter");
    ASSERT_FALSE(report.app.run([&] { SummaryByCategory(report.app.session); }).ranOut);
    EXPECT_EQ(messageOf(report.app.shot(0)), (std::vector<std::string>{"Printer is not responding", "", ""}));
    EXPECT_EQ(report.devices.jobsOf("LPT1").size(), 1u);
  }
  {
    SCOPED_TRACE("a serial port is never tested");
    ReportSession report("one_record");
    report.devices.setReady(com1, false);
    report.app.send(std::string(kCom1) + " Enter");
    ASSERT_FALSE(report.app.run([&] { SummaryByCategory(report.app.session); }).ranOut);
    EXPECT_TRUE(report.devices.readinessAsked().empty());
    EXPECT_EQ(report.devices.bytesSentTo("COM1"), golden("one_record.summary-by-category.txt"));
  }
}

TEST(ReportFrame, AFileThatCannotBeWrittenToTheEndIsTold) {
  ReportSession report("one_record");
  report.devices.failWritesAfter("out.txt", 100, FileCode::DiskFull);
  report.app.send(std::string(kFile) + " \"out.txt\" Enter").snapshot().send("Enter");
  ASSERT_FALSE(report.app.run([&] { SummaryByCategory(report.app.session); }).ranOut);
  EXPECT_EQ(messageOf(report.app.shot(0)),
            (std::vector<std::string>{"Report output could not be written:", "out.txt", "Error: 39 - Disk Full"}));
}

// ---- Progress -----------------------------------------------------------------------

int64_t fakeMilliseconds = 0;
int64_t fakeClock() { return fakeMilliseconds; }

struct CountsShown final : ProgressSink {
  std::vector<int64_t> counts;
  void show(int64_t count) override { counts.push_back(count); }
};

// Shown at most once an interval while records are read, and at the end of
// every pass, always with the exact count.
TEST(ProgressCounter, IsShownAtMostOnceAnIntervalAndAtTheEndOfEveryPass) {
  fakeMilliseconds = 0;
  CountsShown shown;
  ProgressCounter progress(&shown, 50, fakeClock);
  for (int i = 0; i < 100000; ++i) progress.count();  // no time passes
  progress.passEnded();
  EXPECT_EQ(shown.counts, (std::vector<int64_t>{100000}));

  shown.counts.clear();
  for (int i = 0; i < 100000; ++i) {
    if (i % 1000 == 0) fakeMilliseconds += 10;  // 10 ms for every 1,000 records: 1 s in all
    progress.count();
  }
  progress.count(5);  // a pass made without a reading of its own
  progress.passEnded();
  EXPECT_GE(shown.counts.size(), 15u);
  EXPECT_LE(shown.counts.size(), 22u) << "about 20 a second";
  EXPECT_EQ(shown.counts.back(), 200005);
  EXPECT_TRUE(std::is_sorted(shown.counts.begin(), shown.counts.end()));
}

TEST(ProgressWindow, ShowsTheTitlesAndTheCountBlankWhileItIsZero) {
  AppSession app;
  ProgressWindow window(app.windows, summaryByCategoryReport(SummaryVariant::DateRange).progressTitles);
  const auto shown = [&](int row, int col, int width) { return Shot{app.terminal.screen()}.text(row, col, width); };
  EXPECT_EQ(shown(7, 25, 31), "DATE RANGE OPTION SCREEN REPORT");
  EXPECT_EQ(shown(8, 28, 27), "Summary Report By Category/");
  EXPECT_EQ(shown(9, 28, 23), "Date Range/Grand Totals");
  EXPECT_EQ(shown(14, 32, 17), "Generating Report");
  EXPECT_EQ(shown(16, 27, 15), "Process cycles:");
  EXPECT_EQ(shown(16, 45, 8), "        ");
  window.show(1234567);
  EXPECT_EQ(shown(16, 45, 8), "1234,567");
}

}  // namespace
}  // namespace tk::test
