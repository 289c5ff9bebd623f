// The text file viewer through the scripted terminal: its window, loading
// with the first screenful, the progress, the large-file notice, the
// 132-character limit, Esc while loading (within one long line too), the
// memory limit, 25/50-line mode, printing to a port, and the files that
// cannot be viewed.
#include "viewer/view_text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/scripted/scripted_output_devices.h"
#include "platform/system/memory_file.h"
#include "platform/system/output_devices_test_support.h"
#include "support/app_session.h"
#include "viewer/viewer_fixtures.h"

namespace tk::test {
namespace {

// "Line 1", "Line 2" ... each padded with dots to `width` and ended by LF.
std::string numberedLine(int number, size_t width = 20) {
  std::string text = "Line " + std::to_string(number);
  text.resize(std::max(width, text.size()), '.');
  return text;
}
std::string numberedLines(int count, size_t width = 20) {
  std::string bytes;
  // Each line takes `width` + 1 bytes in the file, which is what the size and offset sums of the
  // tests below rest on: 20000 lines at width 20 make 420000 bytes.
  for (int i = 1; i <= count; ++i) bytes += numberedLine(i, width) + "\n";
  return bytes;
}

std::string blanks(size_t count) { return std::string(count, ' '); }
// Joins whole strings, because "─" and "•" take several bytes in UTF-8 and the fill constructor of
// std::string repeats a single char. A count of 0 gives an empty string.
std::string repeated(const std::string& piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}
// Expects at most 45 ASCII characters: the sizes are unsigned, so a longer text would wrap round
// in the subtraction. An odd blank goes to the right: "LPT1 is not ready." has 18 characters and
// gets 13 blanks before it and 14 after.
std::string centred(const std::string& text) {
  const size_t left = (45 - text.size()) / 2;
  return blanks(left) + text + blanks(45 - left - text.size());
}
// The three lines of the message window, centred on a 25-line screen.
std::vector<std::string> messageLines(const Shot& shot) {
  // Columns 18 to 62 of rows 11 to 13. The blanks around the text are kept, so comparing with
  // message() checks the position of the text as well as its words.
  return {shot.text(11, 18, 45), shot.text(12, 18, 45), shot.text(13, 18, 45)};
}
// An empty string becomes 45 blanks, so a message of one or two lines also proves that the rest of
// its window is empty.
std::vector<std::string> message(const std::string& a, const std::string& b, const std::string& c) {
  return {centred(a), centred(b), centred(c)};
}

// The list's text on a row, without trailing blanks.
std::string listRow(const Shot& shot, int row) {
  // Blanks at the end of a line cannot be told from the blank rest of the row, so a test that
  // cares about them has to read shot.text() itself.
  std::string text = shot.text(row, 1, 80);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The row of the list that has the highlight, or 0.
int highlightedRow(const Shot& shot, int listRows) {
  // Judges a row by its first column and returns the topmost match. Rows count from 1, which
  // leaves 0 free to mean that no row is highlighted.
  for (int row = 1; row <= listRows; ++row)
    if (shot.attrAt(row, 1) == 0x07) return row;
  return 0;
}

// One viewer run with its own session. The order matters: set the destination, the settings and
// the script first, then call run(), then look at the shots. Keys needed during the run have to
// come from a callback.
struct Viewer {
  AppSession app;
  ViewerSettings settings;

  // The viewer takes the name of its file from the session's reportDestination, so writing the
  // file and choosing it are one step here. The returned path is what the status line is expected
  // to show.
  std::string file(const std::string& name, std::string_view bytes) {
    app.session.reportDestination = app.folder.write(name, bytes);
    return app.session.reportDestination;
  }
  // Returns when the viewer does or when the script has no more input for it. In the second case
  // ranOut is true, which is how the tests tell a viewer that still waits from one that has
  // returned.
  Outcome run() {
    return app.run([&] { ViewTextFile(app.session, settings); });
  }
};

// No keys are scripted, so a viewer that opened and waited would show up as ranOut. The name is
// set directly because file() would write a file.
TEST(ViewTextFile, ABlankNameReturnsWithoutAWindow) {
  for (const char* name : {"", "        "}) {
    Viewer viewer;
    viewer.app.session.reportDestination = name;
    const Outcome outcome = viewer.run();
    EXPECT_FALSE(outcome.ranOut) << "waited for input";
    EXPECT_EQ(viewer.app.terminal.presentCount(), 0) << "showed something";
  }
}

TEST(ViewTextFile, ShowsTheLinesUnderItsPanelAndStatus) {
  Viewer viewer;
  // Mixes a CR LF line with LF lines and starts with a tab: "First" ends in column 5 and the tab
  // fills up to column 8, hence the three blanks expected below. The 30 lines are more than the 15
  // rows of the list.
  const std::string path = viewer.file("sample.txt", "First\tline\r\n" + numberedLines(29));
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0) << "a read-only file is viewed too";
  viewer.app.snapshot().send("Esc");
  ASSERT_FALSE(viewer.run().ranOut);
  const Shot& s = viewer.app.shot(0);

  EXPECT_EQ(listRow(s, 1), "First   line");
  for (int row = 2; row <= 15; ++row) EXPECT_EQ(listRow(s, row), numberedLine(row - 1)) << row;
  EXPECT_TRUE(s.allAttr(2, 1, 14, 80, 0x70)) << "black on light grey, all 80 columns";
  EXPECT_EQ(s.attrAt(1, 1), 0x07) << "the first line highlighted";
  EXPECT_EQ(s.text(25, 1, 80), padText("Viewing: " + path, 80));
  EXPECT_TRUE(s.allAttr(25, 1, 1, 80, 0x1F));

  // The bar, the panel with its shaded edge, the "Print to:" group and the buttons.
  EXPECT_TRUE(s.allAttr(17, 3, 1, 76, 0x3F));
  // One column left of the bar the colour is still that of the window, so the bar starts at column
  // 3 exactly.
  EXPECT_EQ(s.attrAt(17, 2), 0x1F);
  EXPECT_EQ(s.text(18, 7, 9), "Print to:");
  EXPECT_EQ(s.attrAt(18, 7), 0x5B);
  // The two corners and 37 dashes span columns 7 to 45, which puts the lower right corner at
  // column 45 on row 22.
  EXPECT_EQ(s.text(19, 7, 39), "┌" + repeated("─", 37) + "┐");
  EXPECT_EQ(s.text(22, 45, 1), "┘");
  EXPECT_EQ(s.text(20, 9, 35), "( ) LPT1 ( ) LPT2 ( ) LPT3 ( ) LPT4");
  EXPECT_EQ(s.text(21, 9, 17), "( ) COM1 ( ) COM2");
  EXPECT_EQ(s.text(18, 59, 1), "▄");
  // allBytes compares code page 437 bytes: 0xDB is the full block and 0xDF the upper half block.
  // The lower edge starts at column 7 and its 53 cells end at column 59, under the right edge.
  EXPECT_TRUE(s.allBytes(19, 59, 4, 1, 0xDB));
  EXPECT_TRUE(s.allBytes(23, 7, 1, 53, 0xDF));
  EXPECT_EQ(s.attrAt(20, 6), 0x5F);
  EXPECT_EQ(s.text(19, 62, 14), "  25/50 Mode  ");
  EXPECT_EQ(s.text(20, 47, 9), "  Print  ");
  EXPECT_EQ(s.text(21, 62, 14), "     Exit     ");
  EXPECT_EQ(viewer.app.terminal.pointerPlacements().front(), (ScriptedTerminal::Point{13, 40}));
}

TEST(ViewTextFile, AnEmptyFileShowsAnEmptyListAndItsName) {
  Viewer viewer;
  const std::string path = viewer.file("empty.txt", "");
  viewer.app.snapshot().send("Esc");
  ASSERT_FALSE(viewer.run().ranOut);
  const Shot& s = viewer.app.shot(0);
  for (int row = 1; row <= 15; ++row) EXPECT_EQ(listRow(s, row), "") << row;
  EXPECT_EQ(s.text(25, 1, 80), padText("Viewing: " + path, 80));
}

TEST(ViewTextFile, DrawsTheFirstScreenfulAsSoonAsItIsReadAndShowsTheProgress) {
  // Lines of 33 bytes: the line after line 3 starts at byte 100, and every
  // hundredth line after it again at a multiple of 100.
  const int kLines = 5100;
  // Filled in the order of loading, not in the order of the condition below: the indexes 0 to 5
  // stand for 4, 24, 25, 104, 4904 and 5004 lines given.
  std::vector<std::pair<int64_t, Shot>> seen;
  Viewer viewer;
  PacedTextFiles files([&](int64_t given) {
    if (given == 24 || given == 25 || given == 4 || given == 104 || given == 4904 || given == 5004)
      seen.emplace_back(given, viewer.app.screen());
  });
  // The session holds a plain pointer, so `files` has to live until run() returns.
  viewer.app.session.textFiles = &files;
  // 5100 lines of 33 bytes are 168300 bytes, below the size that brings up the large-file notice,
  // so a single Esc is all the script needs.
  viewer.file("long.txt", numberedLines(kLines, 32));
  viewer.app.send("Esc");
  ASSERT_FALSE(viewer.run().ranOut);
  ASSERT_EQ(seen.size(), 6u);
  const auto status = [&](int index) { return seen[static_cast<size_t>(index)].second.text(25, 1, 80); };
  const auto bullets = [](int count) { return repeated("•", count); };
  EXPECT_EQ(seen[0].first, 4);
  EXPECT_EQ(status(0), padText("Reading File:  ", 15) + bullets(1) + blanks(64));
  EXPECT_EQ(listRow(seen[1].second, 1), "") << "24 lines read: the window shows no line yet";
  EXPECT_EQ(listRow(seen[2].second, 1), numberedLine(1, 32)) << "25 lines read: the first screenful";
  EXPECT_EQ(listRow(seen[2].second, 15), numberedLine(15, 32));
  EXPECT_EQ(status(3), "Reading File:  " + bullets(2) + blanks(63));
  EXPECT_EQ(status(4), padText("Reading File:", 80)) << "the 50th step starts the run again";
  EXPECT_EQ(status(5), "Reading File:  " + bullets(2) + blanks(63));
}

TEST(ViewTextFile, TellsAboutALargeFileAboveHalfAMegabyte) {
  // 524288 is 512 * 1024, the largest size without the notice; one byte more brings it up.
  for (const size_t size : {size_t{524288}, size_t{524289}}) {
    SCOPED_TRACE(size);
    Viewer viewer;
    std::string bytes;
    while (bytes.size() + 100 <= size) bytes += std::string(99, 'x') + "\n";
    // The last line fills the file to the exact size: 5242 lines of 100 bytes leave 88 or 89
    // bytes, so 87 or 88 letters and the LF. A size that is a multiple of 100 would leave nothing
    // and make the unsigned count wrap.
    bytes += std::string(size - bytes.size() - 1, 'y') + "\n";
    ASSERT_EQ(bytes.size(), size);
    viewer.file("big.txt", bytes);
    // One script serves both sizes. Enter closes the notice if there is one; without it the first
    // shot is already the viewer.
    viewer.app.snapshot().send("Enter").snapshot().send("Esc");
    viewer.run();
    const Shot& first = viewer.app.shot(0);
    if (size == 524289) {
      EXPECT_EQ(messageLines(first), message("This is a large file and may take a while",
                                             "to load.  You may press the Esc key while", "the file is loading to exit."));
      // The line has 99 letters and the list shows the first 80.
      EXPECT_EQ(listRow(viewer.app.shot(1), 1), std::string(80, 'x')) << "loading goes on";
    } else {
      EXPECT_NE(first.text(9, 37, 7), "WARNING") << "no message window";
      EXPECT_EQ(listRow(first, 1), std::string(80, 'x'));
    }
  }
}

// The limit counts the characters as stored, without the line end and with a tab as one, although
// 20 leading tabs and 110 letters would reach 270 columns. A single line over the limit refuses
// the whole file, even after 40 good ones.
TEST(ViewTextFile, ALineLongerThan132CharactersGivesNoView) {
  const struct {
    const char* name;
    std::string lastLine;
    bool viewed;
  } cases[] = {
      {"132 characters", std::string(132, 'a') + "\n", true},
      {"132 characters and CR LF", std::string(132, 'a') + "\r\n", true},
      {"130 bytes whose tabs reach past 132", std::string(20, '\t') + std::string(110, 'a') + "\n", true},
      {"133 characters, the last line", std::string(133, 'a') + "\n", false},
      {"133 characters without a line end", std::string(133, 'a'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Viewer viewer;
    // The 40 lines in front are more than the first screenful, so the long line is met when the
    // list has already been drawn.
    viewer.file("wide.txt", numberedLines(40) + c.lastLine);
    viewer.app.snapshot().send("Enter");  // Ok in the message, or nothing in the viewer
    const Outcome outcome = viewer.run();
    const Shot& s = viewer.app.shot(0);
    if (c.viewed) {
      // No Esc is scripted, so running out of keys is the expected end for a file that is viewed.
      EXPECT_TRUE(outcome.ranOut) << "the viewer waits";
      EXPECT_EQ(s.text(25, 1, 9), "Viewing: ");
    } else {
      EXPECT_FALSE(outcome.ranOut) << "the viewer returned after the message";
      EXPECT_EQ(messageLines(s),
                message("The line length is greater than 132.", "No view on this file is available.", ""));
    }
  }
}

TEST(ViewTextFile, EscWhileLoadingKeepsTheLinesReadSoFar) {
  const int kLines = 20000;
  Viewer viewer;
  // The user types while the file loads (the script is empty then, so the
  // keys are the first to wait), and goes on once it is viewed.
  PacedTextFiles files([&](int64_t given) {
    // By 40 lines the first screenful is drawn, so the highlight can move from row 1 to row 3
    // while loading goes on.
    if (given == 40) viewer.app.terminal.typeAhead("Down Down");  // moves over lines already there
    if (given == 300) {
      viewer.app.terminal.typeAhead("Esc");
      // Scripted from inside the callback: had these keys been sent before run(), the loading
      // would have found them waiting and taken them too early.
      viewer.app.snapshot().send("End").snapshot().send("Esc");
    }
  });
  viewer.app.session.textFiles = &files;
  const std::string path = viewer.file("long.txt", numberedLines(kLines));
  ASSERT_FALSE(viewer.run().ranOut);

  const Shot& loaded = viewer.app.shot(0);
  EXPECT_EQ(loaded.text(25, 1, 80), padText("Viewing: " + path, 80));
  EXPECT_EQ(highlightedRow(loaded, 15), 3) << "the keys typed while loading moved the highlight";
  const std::string last = listRow(viewer.app.shot(1), 15);
  const int lastNumber = std::stoi(last.substr(5));
  EXPECT_GE(lastNumber, 300);
  EXPECT_LT(lastNumber, 600) << "loading stopped soon after the Esc";
}

// A file of 1 GiB without a line end (sparse: it costs no disk). Esc typed
// while its one line is read ends the loading as it does between lines.
TEST(ViewTextFile, EscWhileLoadingALineWithoutEndStopsTheLoading) {
  Viewer viewer;
  PacedTextFiles files([&](int64_t given) {
    // Acts before the first line, since with no line end in the file there is no later pause
    // between lines. The Esc has to be noticed by the stop check that is handed to nextLine().
    if (given != 0) return;
    viewer.app.terminal.typeAhead("Esc");
    viewer.app.snapshot().send("Esc");
  });
  viewer.app.session.textFiles = &files;
  const std::string path = viewer.file("endless.txt", "");
  // Extends the empty file to 1073741824 zero bytes, none of them an LF.
  ASSERT_EQ(::truncate(path.c_str(), off_t{1} << 30), 0);
  viewer.app.send("Enter");  // the large-file notice
  ASSERT_FALSE(viewer.run().ranOut);
  const Shot& stopped = viewer.app.shot(0);
  EXPECT_EQ(stopped.text(25, 1, 80), padText("Viewing: " + path, 80)) << stopped.dump();
  EXPECT_EQ(listRow(stopped, 1), "") << "the line was not read to its end";
}

TEST(ViewTextFile, AtItsMemoryLimitViewsWhatWasRead) {
  Viewer viewer;
  // 65536 bytes would hold 819 lines of 80 characters with nothing else stored. The bounds at the
  // end of the test are wider, so they do not depend on what is kept for each line.
  viewer.settings.lineMemoryLimit = 64 * 1024;
  // 5000 lines of 81 bytes are 405000 bytes, too few for the large-file notice, so the first
  // message in the script is the one about memory.
  viewer.file("many.txt", numberedLines(5000, 80));
  viewer.app.snapshot().send("Enter").snapshot().send("End").snapshot().send("Esc");
  ASSERT_FALSE(viewer.run().ranOut);
  EXPECT_EQ(messageLines(viewer.app.shot(0)),
            message("Error: Cannot allocate memory", "This file is too large to be read into memory",
                    "The entire file will not be displayed."));
  EXPECT_EQ(viewer.app.shot(1).text(25, 1, 9), "Viewing: ");
  EXPECT_EQ(listRow(viewer.app.shot(1), 1), numberedLine(1, 80));
  const int lastNumber = std::stoi(listRow(viewer.app.shot(2), 15).substr(5));
  EXPECT_GT(lastNumber, 300);
  EXPECT_LT(lastNumber, 5000);
}

TEST(ViewTextFile, SwitchesBetween25And50LinesAndLeavesIn25) {
  Viewer viewer;
  viewer.file("long.txt", numberedLines(200));
  viewer.app.send("PgDn PgDn").snapshot();                   // line 31 highlighted
  viewer.app.send("Click@19,62").snapshot();                 // 25/50 Mode: 50 lines
  // The panel lies 25 rows lower in 50-line mode, so the button of row 19 is now on row 44.
  viewer.app.send("Click@44,62").snapshot();                 // and back
  viewer.app.send("Click@19,62").snapshot().send("Esc");     // 50 again, then Exit
  ASSERT_FALSE(viewer.run().ranOut);

  const Shot& fifty = viewer.app.shot(1);
  ASSERT_EQ(fifty.screen.rows(), 50);
  EXPECT_EQ(listRow(fifty, 1), numberedLine(31)) << "the highlighted line stays in view";
  EXPECT_EQ(listRow(fifty, 40), numberedLine(70)) << "the list grows to 40 rows";
  EXPECT_TRUE(fifty.allAttr(42, 3, 1, 76, 0x3F));
  EXPECT_EQ(fifty.text(43, 7, 9), "Print to:");
  EXPECT_EQ(fifty.text(44, 62, 14), "  25/50 Mode  ");
  EXPECT_EQ(fifty.text(46, 62, 14), "     Exit     ");
  EXPECT_EQ(fifty.text(50, 1, 9), "Viewing: ");
  const Shot& back = viewer.app.shot(2);
  ASSERT_EQ(back.screen.rows(), 25);
  EXPECT_EQ(back.text(21, 62, 14), "     Exit     ");
  EXPECT_EQ(back.text(25, 1, 9), "Viewing: ");

  const auto& pointer = viewer.app.terminal.pointerPlacements();
  // One placement for the opening and one for each of the three switches: on Exit (row 21 + 25 =
  // 46) in 50 lines, and at column 40 in 25 lines. Leaving adds none.
  const std::vector<ScriptedTerminal::Point> expected = {{13, 40}, {46, 62}, {23, 40}, {46, 62}};
  EXPECT_EQ(pointer, expected);
  // Esc was pressed in 50-line mode, so both the windows and the terminal have to be set back on
  // the way out.
  EXPECT_EQ(viewer.app.windows.rows(), 25) << "left in 25 lines";
  EXPECT_EQ(viewer.app.terminal.rows(), 25);
}

// ---- Printing ----------------------------------------------------------------

struct Printing : Viewer {
  // The session gets the address of this member, so a Printing has to stay where it was made and
  // must not be copied.
  ScriptedOutputDevices devices;
  Printing() { app.session.devices = &devices; }
  // The ports whose readiness was asked, by name.
  std::vector<std::string> readinessAsked() const {
    std::vector<std::string> names;
    for (const Port& port : devices.readinessAsked()) names.push_back(port.name());
    return names;
  }
};

TEST(ViewTextFile, PrintAsksForAPortPrintsAtOnceAndAsksAgain) {
  Printing viewer;
  // 82 characters: the printed line keeps the X as its 80th and drops "YZ".
  const std::string wide = std::string(79, 'w') + "XYZ";
  // The third line has a leading tab, printed as 8 blanks, and trailing blanks, which are not
  // printed. The last line is empty and still has to give a CR LF of its own.
  viewer.file("print.txt", "first\n" + wide + "\n\tTabbed   \r\n\n");
  viewer.app.send("Click@20,47").snapshot();  // Print: no port yet
  viewer.app.send("Space").snapshot();        // LPT1 chosen: printed at once
  // The choice was cleared after the first run, so Print moves to the group again instead of
  // printing; Right then goes from LPT1 to LPT2.
  viewer.app.send("Click@20,47 Right Space").snapshot().send("Esc");  // Print asks again: LPT2
  ASSERT_FALSE(viewer.run().ranOut);

  const auto& jobs = viewer.devices.jobs();
  ASSERT_EQ(jobs.size(), 2u);
  const std::string expected = "first\r\n" + std::string(79, 'w') + "X\r\n        Tabbed\r\n\r\n";
  EXPECT_EQ(jobs[0].target, "LPT1");
  EXPECT_EQ(jobs[0].bytes, expected) << "80 characters and CR LF a line, no form feed";
  EXPECT_TRUE(jobs[0].finished);
  EXPECT_EQ(jobs[1].target, "LPT2");
  EXPECT_EQ(jobs[1].bytes, expected);
  EXPECT_EQ(viewer.readinessAsked(), (std::vector<std::string>{"LPT1", "LPT2"}));

  const Shot& asking = viewer.app.shot(0);
  EXPECT_EQ(asking.attrAt(20, 9), 0x5E) << "the group has the focus, its cursor on LPT1";
  const Shot& printed = viewer.app.shot(1);
  EXPECT_EQ(printed.text(20, 9, 4), "( ) ") << "the port is cleared after the run";
  EXPECT_EQ(printed.attrAt(20, 47), 0x4E) << "Print has the focus";
  EXPECT_EQ(viewer.app.terminal.pointerPlacements()[1], (ScriptedTerminal::Point{21, 62}));
}

TEST(ViewTextFile, APrinterThatIsNotReadyIsReportedAndASerialPortIsNotTested) {
  Printing viewer;
  viewer.devices.setReady(Port{Port::Kind::Printer, 1}, false);
  viewer.file("print.txt", "one\ntwo\n");
  viewer.app.send("Click@20,47 Space").snapshot().send("Enter");     // LPT1: not ready
  // The cursor starts at LPT1 again after the refusal, and three Downs reach LPT4, so the fourth
  // is COM1.
  viewer.app.send("Click@20,47 Down Down Down Down Space").snapshot().send("Esc");  // COM1
  ASSERT_FALSE(viewer.run().ranOut);
  EXPECT_EQ(messageLines(viewer.app.shot(0)),
            message("LPT1 is not ready.", "Be sure the Printer is online and attached to",
                    "the specified device and try again."));
  // A single job shows that the refused LPT1 got no output, not even an empty job.
  ASSERT_EQ(viewer.devices.jobs().size(), 1u);
  EXPECT_EQ(viewer.devices.jobs()[0].target, "COM1");
  EXPECT_EQ(viewer.devices.jobs()[0].bytes, "one\r\ntwo\r\n");
  EXPECT_EQ(viewer.readinessAsked(), std::vector<std::string>{"LPT1"});
}

// Nothing is ever sent to a port the user did not choose: a port that
// cannot be opened is reported, and no other port prints in its place.
TEST(ViewTextFile, APortThatCannotBeOpenedIsReportedAndNothingPrints) {
  Printing viewer;
  viewer.devices.refuseOpening("COM2", FileCode::AccessDenied);
  viewer.file("print.txt", "one\n");
  viewer.app.send("Click@20,47 Down Down Down Down Down Space").snapshot().send("Enter Esc");  // COM2
  ASSERT_FALSE(viewer.run().ranOut);
  EXPECT_EQ(messageLines(viewer.app.shot(0)), message("Error: 5 - Access Denied", "COM2 cannot be opened.", ""));
  // No job on any port, so the refusal did not send the lines elsewhere.
  EXPECT_TRUE(viewer.devices.jobs().empty());
}

// Through the system's devices: a print command that does not take the
// whole job has not printed it.
TEST(ViewTextFile, APrintCommandThatDoesNotTakeTheWholeJobIsReported) {
  // Both commands end with exit status 0, `true` without reading and `head` after 10 bytes, so the
  // exit status alone cannot show that the job was taken. The job is 20 lines of 22 bytes, 440 in
  // all.
  for (const char* command : {"true", "head -c 10"}) {
    SCOPED_TRACE(command);
    Viewer viewer;
    // A value that starts with "|" sends the port's output to a command. The PATH is part of the
    // table so that the command can be found.
    auto devices = testing::devicesWith({{"PATH", "/usr/bin:/bin"}, {"TALLYKEEPER_LPT2", std::string("|") + command}});
    viewer.app.session.devices = devices.get();
    viewer.file("print.txt", numberedLines(20));
    viewer.app.send("Click@20,47 Right Space").snapshot().send("Enter Esc");  // LPT2
    ASSERT_FALSE(viewer.run().ranOut);
    EXPECT_EQ(messageLines(viewer.app.shot(0)),
              message("Error: 5 - Access Denied", "The lines could not all be printed.", ""));
  }
}

TEST(ViewTextFile, EscStopsAPrintRun) {
  Printing viewer;
  viewer.devices.afterEachWrite([&](const std::string&, int writes) {
    if (writes != 5) return;
    viewer.app.terminal.typeAhead("Esc");  // typed while the lines print
    viewer.app.snapshot().send("Esc");
  });
  viewer.file("print.txt", numberedLines(1000));
  viewer.app.send("Click@20,47 Space");
  ASSERT_FALSE(viewer.run().ranOut);
  ASSERT_EQ(viewer.devices.jobs().size(), 1u);
  std::string five;
  for (int i = 1; i <= 5; ++i) five += numberedLine(i) + "\r\n";
  EXPECT_EQ(viewer.devices.jobs()[0].bytes, five);
  EXPECT_TRUE(viewer.devices.jobs()[0].finished) << "the output is closed";
  EXPECT_EQ(viewer.app.shot(0).text(25, 1, 9), "Viewing: ") << "the viewer stays open";
  EXPECT_EQ(viewer.app.shot(0).text(20, 9, 4), "( ) ");
}

// ---- What cannot be viewed, and what is viewed from memory ---------------------

TEST(ViewTextFile, AFileThatCannotBeOpenedIsReportedWithItsCause) {
  const struct {
    const char* name;
    const char* error;
  } cases[] = {
      {"missing.txt", "Error: 2 - File Not Found"},
      {"", "Error: 5 - Access Denied"},  // the folder itself
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Viewer viewer;
    // Sets the path without writing a file, so the first name stays missing and the empty one
    // leads to the folder.
    viewer.app.session.reportDestination = viewer.app.ledgerFile(c.name);
    viewer.app.snapshot().send("Enter");
    ASSERT_FALSE(viewer.run().ranOut);
    // Searches the whole screen, so the test checks the words of the report but not where its
    // window stands.
    const std::string screen = viewer.app.shot(0).dump();
    EXPECT_NE(screen.find("Cause: Cannot Locate Selected File"), std::string::npos) << screen;
    EXPECT_NE(screen.find("File : " + viewer.app.session.reportDestination), std::string::npos) << screen;
    EXPECT_NE(screen.find(c.error), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Viewing:"), std::string::npos) << "no viewer window";
  }
}

TEST(ViewTextFile, ShowsAReportWrittenIntoMemory) {
  Viewer viewer;
  auto report = MemoryFile::create();
  ASSERT_TRUE(report.ok());
  ASSERT_TRUE(report.value()->write("Report line one\r\nReport line two\r\n").ok());
  // Ties the name to the memory file before the run, because the viewer is given nothing but the
  // name; no file is written to the folder.
  viewer.app.textFiles->show("--TK2--.SCR", report.value());
  viewer.app.session.reportDestination = "--TK2--.SCR";
  viewer.app.snapshot().send("Esc");
  ASSERT_FALSE(viewer.run().ranOut);
  EXPECT_EQ(listRow(viewer.app.shot(0), 1), "Report line one");
  EXPECT_EQ(listRow(viewer.app.shot(0), 2), "Report line two");
  EXPECT_EQ(viewer.app.shot(0).text(25, 1, 20), "Viewing: --TK2--.SCR");
  EXPECT_EQ(viewer.app.session.reportDestination, "--TK2--.SCR") << "left unchanged";
}

}  // namespace
}  // namespace tk::test
