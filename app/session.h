// The program's state for the whole run: the open expense file with its
// record buffer, the option file with its record buffer, MessageText,
// ReportDestination, and the services the procedures use. Procedures are
// handed the session; nothing of it is global, so tests can run procedures
// side by side.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/ledger_files.h"
#include "app/message_text.h"
#include "platform/window/window_service.h"

namespace tk {

class TextFiles;
class Directories;
class OutputDevices;

// What must be undone however the run ends while a procedure is open: a
// file that lives only while its window is open (the option file of the
// report option screen). EndProgram runs them before the program ends, and
// so does the program's shutdown hook on a signal. Each runs at most once,
// newest first.
class CleanUps {
 public:
  int add(std::function<void()> cleanUp);
  void remove(int id);  // an id already run or removed is ignored
  void runAll();

 private:
  std::vector<std::pair<int, std::function<void()>>> entries_;
  int nextId_ = 1;
};

struct Session {
  Session(WindowService& windowService, ExpenseFile& expenseFile, OptionFile& optionFile)
      : windows(windowService), expenses(expenseFile), options(optionFile) {}

  WindowService& windows;
  ExpenseFile& expenses;  // TALLYS, with the expense record buffer
  OptionFile& options;    // OVERPASS, with the option record buffer
  MessageText messageText;
  // Where the next report goes, and the file the viewer shows: the whole
  // name, never cut (screens show as many columns as they have).
  std::string reportDestination;
  // True while reportDestination holds a file the file chooser showed. Such
  // a name is never a report's destination: the destination dialog drops
  // it (a viewed file may be anything the user owns).
  bool reportDestinationViewed = false;
  // The folder of the ledger, absolute; the file chooser starts there
  // ("" for the current directory).
  std::string ledgerFolder;

  // The system services the reports and the viewer use: set by the
  // program's main; a test sets those it needs (real or scripted).
  TextFiles* textFiles = nullptr;
  Directories* directories = nullptr;
  OutputDevices* devices = nullptr;

  // Ends the program with an exit code after closing the files and
  // restoring the terminal; never returns. Tests replace it.
  std::function<void(int exitCode)> endProgram;
  CleanUps cleanUps;

  Clock& clock() { return windows.clock(); }
};

// Ends the program through the session's ending, after its clean-ups;
// never returns.
[[noreturn]] void EndProgram(Session& session, int exitCode);

// The procedures that the main window calls but that live in other folders;
// the program's main fills them in, tests may leave them empty.
struct MenuProcedures {
  std::function<void(Session&)> reportOptions;
  std::function<void(Session&)> summaryByDescription;
  std::function<void(Session&)> summaryByCategory;
  std::function<void(Session&)> chooseFile;
  std::function<void(Session&)> helpTopics;
  std::function<void(Session&)> aboutWindow;
};

}  // namespace tk
