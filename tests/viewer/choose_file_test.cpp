// The file chooser through the scripted terminal, over a folder tree of its
// own: its window, the directory list with its parent entry, moving into a
// folder and back, masks, "  NO MATCH  ", View on the highlighted file and
// on whole long names, Help, and leaving with the process's current
// directory (where the ledger lives) as it was.
#include "viewer/choose_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "support/app_session.h"
#include "support/scratch_folder.h"
#include "viewer/viewer_fixtures.h"

namespace tk::test {
namespace {

// Takes off trailing blanks only, so expected texts such as "  NO MATCH" keep their leading ones.
std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The directory list's and the file list's lines (their text columns).
std::vector<std::string> directoryRows(const Shot& shot) {
  std::vector<std::string> rows;
  // Rows 8 to 17 are the list's ten lines. Blank ones are skipped, so the result holds just the
  // entries shown, and a longer name appears cut to the 16 columns read.
  for (int row = 8; row <= 17; ++row)
    if (std::string text = trimmed(shot.text(row, 23, 16)); !text.empty()) rows.push_back(text);
  return rows;
}
std::vector<std::string> fileRows(const Shot& shot) {
  std::vector<std::string> rows;
  for (int row = 8; row <= 17; ++row)
    if (std::string text = trimmed(shot.text(row, 43, 14)); !text.empty()) rows.push_back(text);
  return rows;
}
// Not trimmed: compare it with padText(..., 30). Under /tmp the tree's path with its "/" takes 20
// columns, so "alpha/" after it still fits.
std::string shownDirectory(const Shot& shot) { return shot.text(5, 25, 30); }

// The process's real current directory, which the tests hold apart from the folder the chooser
// shows.
std::string workingDirectory() { return std::filesystem::current_path().string(); }

// A folder tree, and a session whose chooser starts in it.
struct Chooser {
  // The order of these members matters: top is made from the tree's path, and the staged
  // directories from top.
  ScratchFolder tree;
  // Ends in "/", so that tests can put a name straight after it.
  std::string top = tree.path() + "/";
  AppSession app;
  StagedDirectories directories{top};

  // The names are chosen for the sorting and mask tests: "-early" comes before "../" by its bytes,
  // README has no extension, the files mix letter case, and ".hidden" is in none of the expected
  // lists.
  Chooser() {
    tree.folder("-early");
    tree.write("alpha/inside.txt", "Inside alpha\n");
    tree.folder("beta");
    tree.write("README", "Read me first\n");
    tree.write("notes.txt", "Notes line\n");
    tree.write("REPORT.TXT", "Report line\n");
    tree.write("zeta.log", "Zeta\n");
    tree.write(".hidden", "hidden\n");
    // Takes the place of the system's directories that AppSession's constructor set, so it has to
    // happen before run().
    app.session.directories = &directories;
  }
  Outcome run() {
    return app.run([&] { ChooseFile(app.session); });
  }
};

TEST(ChooseFile, DrawsItsWindowWithBothLists) {
  Chooser chooser;
  // The snapshot comes before Esc in the script, so it shows the window as first drawn, while the
  // chooser waits for an event.
  chooser.app.snapshot().send("Esc");
  // No ranOut means that ChooseFile returned by itself; a chooser still waiting after Esc would
  // have used up the script.
  ASSERT_FALSE(chooser.run().ranOut);
  const Shot& s = chooser.app.shot(0);
  EXPECT_EQ(s.text(1, 1, 12), " Exit  Help ");
  EXPECT_EQ(s.text(1, 32, 17), "ASCII FILE VIEWER");
  // The outer frame runs from row 3, column 16 to row 22, column 64. Its shadow lies one column to
  // the right and one row below, starting a column in.
  EXPECT_EQ(s.text(3, 16, 1), "┌");
  EXPECT_EQ(s.text(22, 64, 1), "┘");
  EXPECT_EQ(s.text(3, 65, 1), "▄");
  EXPECT_EQ(s.text(4, 65, 1), "█");
  EXPECT_EQ(s.text(23, 17, 2), "▀▀");
  // The inner frame spans rows 4 to 18 and columns 22 to 58. The line at column 41 starts at row
  // 6, below the directory's name, and parts the two lists.
  EXPECT_EQ(s.text(4, 22, 1), "┌");
  EXPECT_EQ(s.text(6, 22, 1), "├");
  EXPECT_EQ(s.text(6, 41, 1), "┬");
  EXPECT_EQ(s.text(12, 41, 1), "│");
  EXPECT_EQ(s.text(18, 41, 1), "┴");
  EXPECT_EQ(s.text(18, 58, 1), "┘");
  EXPECT_EQ(s.text(5, 59, 1), "█");
  EXPECT_EQ(s.text(19, 23, 2), "▀▀");
  EXPECT_EQ(s.text(7, 24, 9), "Directory");
  EXPECT_EQ(s.text(7, 44, 4), "File");
  EXPECT_EQ(s.text(20, 23, 10), "File Mask:");
  EXPECT_EQ(s.text(20, 34, 5), "*.*  ");
  EXPECT_EQ(s.text(20, 45, 10), "   View   ");
  EXPECT_EQ(shownDirectory(s), padText(chooser.top, 30));

  EXPECT_EQ(directoryRows(s), (std::vector<std::string>{"../", "-early", "alpha", "beta"}))
      << "the parent first, even before a name that sorts before it";
  // By bytes the capitals would come first; with case aside "notes.txt" leads, and README precedes
  // REPORT.TXT because "a" comes before "p".
  EXPECT_EQ(fileRows(s), (std::vector<std::string>{"notes.txt", "README", "REPORT.TXT", "zeta.log"}));
  EXPECT_TRUE(s.allAttr(9, 23, 9, 16, 0x70));
  EXPECT_EQ(chooser.app.terminal.pointerPlacements().front(), (ScriptedTerminal::Point{13, 40}));
}

// Both lists ascending with letter case aside, names equal but for case by
// their bytes, the parent first.
TEST(ChooseFile, SortsMixedCaseNamesAsTheyRead) {
  // A tree of its own, as these names differ only in case. The temporary folder's file system must
  // keep "alpha" and "ALPHA" apart, or the expected lists cannot come out.
  ScratchFolder tree;
  for (const char* folder : {"Gamma", "alpha", "ALPHA", "beta", "Delta"}) tree.folder(folder);
  for (const char* file : {"zeta.log", "Notes", "apple.TXT", "Zebra", "notes", "Apple.txt"}) tree.write(file, "x\n");
  AppSession app;
  StagedDirectories directories(tree.path() + "/");
  app.session.directories = &directories;
  app.snapshot().send("Esc");
  ASSERT_FALSE(app.run([&] { ChooseFile(app.session); }).ranOut);
  // "ALPHA" and "alpha" tie with case aside, so bytes decide: "A" (0x41) comes before "a" (0x61).
  EXPECT_EQ(directoryRows(app.shot(0)),
            (std::vector<std::string>{"../", "ALPHA", "alpha", "beta", "Delta", "Gamma"}));
  EXPECT_EQ(fileRows(app.shot(0)),
            (std::vector<std::string>{"Apple.txt", "apple.TXT", "Notes", "notes", "Zebra", "zeta.log"}));
}

TEST(ChooseFile, HasNoParentEntryAtTheRoot) {
  Chooser chooser;
  // The root's folders differ from machine to machine, so the test checks the first entry and the
  // shown path, not the whole list.
  StagedDirectories root("/");
  chooser.app.session.directories = &root;
  chooser.app.snapshot().send("Esc");
  ASSERT_FALSE(chooser.run().ranOut);
  const std::vector<std::string> rows = directoryRows(chooser.app.shot(0));
  // Must stop the test here, since front() on an empty vector is undefined.
  ASSERT_FALSE(rows.empty());
  EXPECT_NE(rows.front(), "../");
  EXPECT_EQ(shownDirectory(chooser.app.shot(0)), padText("/", 30));
}

TEST(ChooseFile, MovesIntoAFolderAndBackWithoutChangingTheCurrentDirectory) {
  // Taken before the chooser exists, so that a change made at any point of its run would show.
  const std::string before = workingDirectory();
  Chooser chooser;
  // The list starts at row 8 with "../", then "-early" on row 9 and "alpha" on row 10. Inside
  // alpha the parent is the only entry, so row 8 leads back.
  chooser.app.send("DoubleClick@10,23").snapshot();  // alpha
  chooser.app.send("DoubleClick@8,23").snapshot();   // ../
  chooser.app.send("Esc");
  ASSERT_FALSE(chooser.run().ranOut);
  const Shot& inside = chooser.app.shot(0);
  EXPECT_EQ(shownDirectory(inside), padText(chooser.top + "alpha/", 30));
  EXPECT_EQ(directoryRows(inside), std::vector<std::string>{"../"});
  EXPECT_EQ(fileRows(inside), std::vector<std::string>{"inside.txt"});
  const Shot& back = chooser.app.shot(1);
  EXPECT_EQ(shownDirectory(back), padText(chooser.top, 30));
  // The parent and the three folders again.
  EXPECT_EQ(directoryRows(back).size(), 4u);
  EXPECT_EQ(workingDirectory(), before);
}

TEST(ChooseFile, AMaskNarrowsTheFileList) {
  // "*" finds only README, the one listed name without an extension, while "*.*" finds README as
  // well as the names with one. "  NO MATCH" is read from the file list's own rows.
  const struct {
    const char* mask;
    std::vector<std::string> files;
  } cases[] = {
      {"*.TXT", {"notes.txt", "REPORT.TXT"}},  // letter case is ignored
      {"*.log", {"zeta.log"}},
      {"*", {"README"}},                         // no extension asked for
      {"*.*", {"notes.txt", "README", "REPORT.TXT", "zeta.log"}},
      {"*.zzz", {"  NO MATCH"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    // A new chooser for each case, so that it starts from the mask "*.*".
    Chooser chooser;
    // The focus starts on View, and Tab goes on to the mask, the file list and the directory list
    // in turn. The quoted text is typed into the mask, and the second Tab leaves the field, after
    // which the list is narrowed.
    chooser.app.send("Tab").send("\"" + std::string(c.mask) + "\"").send("Tab").snapshot().send("Esc");
    ASSERT_FALSE(chooser.run().ranOut);
    const Shot& s = chooser.app.shot(0);
    EXPECT_EQ(fileRows(s), c.files);
    EXPECT_EQ(directoryRows(s).size(), 4u) << "every directory, whatever the mask";
  }
}

TEST(ChooseFile, ViewWithNoMatchMovesToTheDirectoryList) {
  Chooser chooser;
  chooser.app.send("Tab \"*.zzz\" Tab Click@20,45");  // mask, then View
  // Sent without a Tab: the keys reach alpha only if View has already moved the focus to the
  // directory list, where two Downs go from "../" past "-early".
  chooser.app.send("Down Down Enter").snapshot().send("Esc");  // in the directory list: alpha
  ASSERT_FALSE(chooser.run().ranOut);
  EXPECT_EQ(shownDirectory(chooser.app.shot(0)), padText(chooser.top + "alpha/", 30));
}

TEST(ChooseFile, ViewOpensTheHighlightedFile) {
  // The file list reads notes.txt, README, REPORT.TXT, zeta.log from row 8 down. One Down
  // therefore reaches README, three reach zeta.log, and row 10 is REPORT.TXT; untouched, the
  // highlight is on notes.txt.
  const struct {
    const char* name;
    const char* keys;
    const char* file;
    const char* firstLine;
  } cases[] = {
      {"View before the list was touched", "Enter", "notes.txt", "Notes line"},
      {"Enter in the file list", "Tab Tab Down Enter", "README", "Read me first"},
      {"a double click in the file list", "DoubleClick@10,43", "REPORT.TXT", "Report line"},
      {"View after moving the highlight", "Tab Tab Down Down Down Click@20,45", "zeta.log", "Zeta"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Chooser chooser;
    // The first snapshot shows the viewer, the first Esc goes back to the chooser for the second
    // snapshot, and the last Esc leaves it.
    chooser.app.send(c.keys).snapshot().send("Esc").snapshot().send("Esc");
    ASSERT_FALSE(chooser.run().ranOut);
    const Shot& viewing = chooser.app.shot(0);
    EXPECT_EQ(trimmed(viewing.text(1, 1, 80)), c.firstLine);
    EXPECT_EQ(trimmed(viewing.text(25, 1, 80)), "Viewing: " + chooser.top + c.file);
    const Shot& back = chooser.app.shot(1);
    EXPECT_EQ(back.text(1, 32, 17), "ASCII FILE VIEWER") << "the chooser stays open";
    // The whole path of the viewed file is still in the session after the chooser has closed.
    EXPECT_EQ(chooser.app.session.reportDestination, chooser.top + c.file);
  }
}

TEST(ChooseFile, OpensAWholeLongNameInALongPath) {
  Chooser chooser;
  // Under /tmp this comes to 83 characters, well past the 64 checked next.
  const std::string deep = chooser.tree.folder("a-folder-name-long-enough/to-pass-the-old-limits-of-sixty-four") + "/";
  ASSERT_GT(deep.size(), 64u);
  const std::string name = "a-file-name-longer-than-fifteen.txt";
  // tree.write puts the tree's path in front itself, so the part of `deep` up to the end of `top`
  // is cut off.
  chooser.tree.write(deep.substr(chooser.top.size()) + name, "The long one\n");
  // A decoy named with the first 15 of the long name's 35 characters, "a-file-name-lon". A chooser
  // that cut names there would open this one and show "The cut one".
  chooser.tree.write(deep.substr(chooser.top.size()) + name.substr(0, 15), "The cut one\n");
  StagedDirectories there(deep);
  chooser.app.session.directories = &there;
  // The decoy is the beginning of the long name and so sorts before it; one Down moves from the
  // decoy to the long name.
  chooser.app.send("Tab Tab Down Enter").snapshot().send("Esc Esc");
  ASSERT_FALSE(chooser.run().ranOut);
  EXPECT_EQ(trimmed(chooser.app.shot(0).text(1, 1, 80)), "The long one");
  EXPECT_EQ(chooser.app.session.reportDestination, deep + name);
}

TEST(ChooseFile, ExitAndEscLeaveTheCurrentDirectoryAsItWas) {
  for (const char* leave : {"Esc", "F10", "Alt+E"}) {
    SCOPED_TRACE(leave);
    const std::string before = workingDirectory();
    Chooser chooser;
    // Leaves from inside alpha, not from the starting folder, so a chooser that moved the process
    // along with it would be caught.
    chooser.app.send("DoubleClick@10,23").send(leave);
    const Outcome outcome = chooser.run();
    // The message is evaluated only when the check fails, which is when ranOut holds a screen;
    // otherwise the empty optional is not read.
    EXPECT_FALSE(outcome.ranOut) << *outcome.ranOut;
    EXPECT_EQ(workingDirectory(), before);
  }
}

TEST(ChooseFile, HelpShowsTheViewerHelpScreen) {
  Chooser chooser;
  // Enter closes the help and comes back to the chooser, which the second snapshot shows and Esc
  // then leaves.
  chooser.app.send("Alt+H").snapshot().send("Enter").snapshot().send("Esc");
  ASSERT_FALSE(chooser.run().ranOut);
  EXPECT_EQ(trimmed(chooser.app.shot(0).text(1, 1, 80)), "  ASCII FILE VIEWER");
  EXPECT_EQ(chooser.app.shot(1).text(20, 23, 10), "File Mask:");
  const auto& placements = chooser.app.terminal.pointerPlacements();
  // The last placement is the same point as the first one when the window opens: the pointer is
  // back in its place after the help.
  EXPECT_EQ(placements.back(), (ScriptedTerminal::Point{13, 40}));
}

TEST(ChooseFile, ADirectoryWithNothingClosesItAndOneThatCannotBeEnteredBeeps) {
  Chooser empty;
  // No script is sent, so a chooser that waited for even one event would run out and set ranOut.
  empty.directories.listNothing = true;
  EXPECT_FALSE(empty.run().ranOut) << "closed without waiting";

  Chooser refused;
  // The double click on alpha is refused: one beep, with the path and the lists as they were.
  refused.directories.refuseEntering = true;
  refused.app.send("DoubleClick@10,23").snapshot().send("Esc");
  ASSERT_FALSE(refused.run().ranOut);
  EXPECT_EQ(refused.app.shot(0).beeps, 1);
  EXPECT_EQ(shownDirectory(refused.app.shot(0)), padText(refused.top, 30));
  EXPECT_EQ(directoryRows(refused.app.shot(0)), (std::vector<std::string>{"../", "-early", "alpha", "beta"}))
      << "still there, still listed";
}

// A directory removed after the lists were read: Enter on it beeps, the
// lists are read again and it is gone from them; the chooser stays where it
// was, in the directory list.
TEST(ChooseFile, ADirectoryRemovedBeforeEnterLeavesTheList) {
  Chooser chooser;
  // Runs as the chooser tries to enter the folder, after the lists were read: alpha is still on
  // the screen but already gone from the disk.
  chooser.directories.beforeEntering = [&](const std::string& name) {
    if (name == "alpha") std::filesystem::remove_all(chooser.top + "alpha");
  };
  // Three Tabs reach the directory list and two Downs reach alpha. After the refusal "Down Enter"
  // is sent without a Tab, so it enters "-early" only if the focus stayed in the list and the
  // highlight went back to "../".
  chooser.app.send("Tab Tab Tab Down Down Enter").snapshot().send("Down Enter").snapshot().send("Esc");
  ASSERT_FALSE(chooser.run().ranOut);
  const Shot& refused = chooser.app.shot(0);
  EXPECT_EQ(refused.beeps, 1);
  EXPECT_EQ(shownDirectory(refused), padText(chooser.top, 30));
  EXPECT_EQ(directoryRows(refused), (std::vector<std::string>{"../", "-early", "beta"}));
  // The focus is still in the directory list, from its first entry.
  EXPECT_EQ(shownDirectory(chooser.app.shot(1)), padText(chooser.top + "-early/", 30));
}

TEST(ChooseFile, ARecordAddedAfterBrowsingLandsInTheLedger) {
  const std::string before = workingDirectory();
  Chooser chooser;
  MenuProcedures procedures;
  procedures.chooseFile = [](Session& session) { ChooseFile(session); };
  // The main window uses up its first accept step, so kFirstStep comes before the menu keys. The
  // chooser is then left from inside alpha, before the record is added.
  chooser.app.send(menu::kFirstStep).send(menu::kViewer).send("DoubleClick@10,23 Esc");
  chooser.app.send(menu::kAddNewRecord).send("\"Food\" Tab \"Bread\" Tab \"1.00\" Enter");
  // Here running out is the expected end: after the record is added the program is still waiting
  // for events.
  ASSERT_TRUE(chooser.app.runMainWindow(procedures).ranOut);
  EXPECT_EQ(workingDirectory(), before);
  const std::vector<ExpenseRecord> records = chooser.app.inOrder(TallysKey::TKK1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Description.trimmed(), "Bread");
  // The ledger belongs in the session's own scratch folder, apart from the browsed tree; a
  // TALLYS.DAT here would mean that browsing had moved it.
  EXPECT_FALSE(std::filesystem::exists(chooser.top + "alpha/TALLYS.DAT"));
}

}  // namespace
}  // namespace tk::test
