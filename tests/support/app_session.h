// A whole program session for tests of the program's procedures: a scratch
// folder holding the ledger, the owner identifier installed, the scripted
// terminal, a clock fixed at 10:00:00 on 6 September 1994, the window
// service, the expense and option files, and a Session whose ending throws
// ProgramEnded instead of leaving the process.
//
// Scripts may also move the clock on and take pictures of the screen at a
// point of the script: later(hundredths) and snapshot() are steps of the
// scripted terminal's script, acted on when the program reads past them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/ledger_files.h"
#include "app/session.h"
#include "platform/storage/storage_test_support.h"
#include "platform/scripted/scripted_terminal.h"
#include "platform/system/directories.h"
#include "platform/system/text_files.h"
#include "platform/values/clock.h"
#include "platform/window/window_service.h"
#include "support/scratch_folder.h"

namespace tk::test {

// The program ended with this exit code (thrown by the session's ending).
struct ProgramEnded {
  int code;
};

// The owner identifier of the storage service's tests.
using testing::kTestOwner;

// The day number of a calendar date, the time number of a clock reading.
int32_t dayOf(int year, int month, int day);
int32_t timeOf(int hour, int minute, int second, int hundredth = 0);

// Every session starts at 10:00:00 on 6 September 1994.
inline constexpr int32_t kToday = 70744;
inline constexpr int32_t kNow = 3600001;

// The screen as the program showed it at one moment, with the cursor and
// the number of beeps so far.
using Shot = ScriptedTerminal::Snapshot;

// What running a procedure came to.
struct Outcome {
  std::optional<std::string> ranOut;  // the screen, when the script ran out
  std::optional<int> exitCode;        // when the program ended
};

class AppSession {
 public:
  AppSession();

  // ---- The script ----
  AppSession& send(std::string_view script);
  AppSession& later(int hundredths);  // the clock moves on when the program reads past here
  AppSession& snapshot();             // the screen as the program waits for the next event

  Outcome run(const std::function<void()>& steps);
  Outcome runMainWindow(const MenuProcedures& procedures = {});

  // ---- What the program showed ----
  Shot screen() const;  // now
  const Shot& shot(size_t index) const;
  size_t shotCount() const { return terminal.snapshots().size(); }
  int beeps() const { return terminal.beepCount(); }

  // ---- The ledger, worked directly ----
  // Adds records through the expense file (created and opened when needed).
  void add(const ExpenseRecord& record);
  void add(const std::vector<ExpenseRecord>& records);
  // Every record in the order of the key (opened when needed).
  std::vector<ExpenseRecord> inOrder(TallysKey key);
  void closeLedger() { expenses.close(); }
  std::string ledgerFile(const std::string& name) const { return folder.file(name); }

  ScratchFolder folder;
  ScriptedTerminal terminal;
  ManualClock clock{kToday, kNow};
  WindowService windows{terminal, clock};
  ExpenseFile expenses{folder.path()};
  OptionFile options{folder.path()};
  // The system's text files and directories (the session points at them).
  std::unique_ptr<TextFiles> textFiles = makeSystemTextFiles();
  std::unique_ptr<Directories> directories = makeSystemDirectories();
  Session session{windows, expenses, options};
};

// Another process that opens the ledger in `folder` with `access` and holds
// it until this object goes. Make it while this process has no connection
// to any file open (the fork would share it).
class LedgerHolder {
 public:
  LedgerHolder(const std::string& folder, AccessMode access);
  ~LedgerHolder();
  int openCode() const { return openCode_; }  // what the holder's open answered

 private:
  testing::ChildProcess child_;
  int openCode_;
};

// An expense record.
ExpenseRecord expense(int32_t date, int32_t time, std::string_view category, std::string_view description,
                      int64_t cents);

// The keys of the main window's menus, as the window-service conventions
// drive them (F10 opens File; Up and Down move; Enter chooses).
namespace menu {
inline constexpr const char* kAddNewRecord = "F10 Enter";
inline constexpr const char* kAddExistingItems = "F10 Down Enter";
inline constexpr const char* kChangeRecord = "F10 Down Down Enter";
inline constexpr const char* kDeleteRecord = "F10 Down Down Down Enter";
inline constexpr const char* kBrowseRecord = "F10 Down Down Down Down Enter";
inline constexpr const char* kExit = "F10 Up Enter";
inline constexpr const char* kDateRangeOptionScreen = "Alt+R Enter";
inline constexpr const char* kSummaryByDescription = "Alt+R Down Enter";
inline constexpr const char* kSummaryByCategory = "Alt+R Down Down Enter";
inline constexpr const char* kViewer = "Alt+V";
inline constexpr const char* kTallykeeperHelp = "Alt+H Enter";
inline constexpr const char* kAbout = "Alt+H Down Enter";
// The main window does not act on its first accept step: a press of the
// Cancel button uses it up.
inline constexpr const char* kFirstStep = "Enter";
}  // namespace menu

}  // namespace tk::test

namespace tk {
// Records in test messages.
void PrintTo(const ExpenseRecord& record, std::ostream* out);
}  // namespace tk
