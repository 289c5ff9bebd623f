// Output devices: the printer ports LPT1 to LPT4 and the serial ports COM1
// to COM4, and files, each written as an OutputSink.
//
// Settings (environment): TALLYKEEPER_LPT1 ... TALLYKEEPER_LPT4 hold either a
// device path (/dev/usb/lp0) or "|command args", split on blanks and
// started without a shell, the output written into its standard input, one
// job per sink; LPT1 defaults to "|lp" when lp is on the PATH.
// TALLYKEEPER_COM1 ... TALLYKEEPER_COM4 hold a serial device path, opened
// without becoming the controlling terminal and with output processing off.
// Writing never hangs and never kills the program: SIGPIPE is held off
// around the writes (a reader gone away is a failed write), a device that
// takes nothing for 30 s is given up, and a print command that does is
// asked to end and killed 5 s later. Settings are read at every test and
// opening. system_output_devices.h has the details and the test knobs.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"
#include "platform/system/protected_files.h"

namespace tk {

struct Port {
  enum class Kind { Printer, Serial };
  Kind kind;
  int number;  // 1 to 4
  std::string name() const;  // "LPT1" ... "COM4"
  friend bool operator==(const Port&, const Port&) = default;
};

// Exactly the words LPT1 to LPT4 and COM1 to COM4, in any letter case,
// trailing blanks ignored; any other text names no port ("LPT1.TXT" and
// "LPTnotes" are file names).
std::optional<Port> portNamed(std::string_view name);

// Where output goes. After a failed write the sink takes nothing more and
// finish() reports that failure; finish() also reports a print command that
// did not take all of the job or exited other than 0. A sink not finished is
// finished when destroyed, without report. discard() gives up an output
// that failed: a file that this sink created is removed again; nothing
// that existed before is.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual Status write(std::string_view bytes) = 0;
  virtual Status finish() = 0;
  virtual void discard() { (void)finish(); }
};

class OutputDevices {
 public:
  virtual ~OutputDevices() = default;
  // A printer port is not ready when it has no setting, its command is not
  // on the PATH, its device does not open for writing without blocking, or
  // a parallel printer reports an error, no paper or not selected. (A
  // serial port, which the program never tests, answers whether it has a
  // setting and its device opens.)
  virtual bool printerReady(const Port& port) = 0;
  // Opens a port for one job; an Error (with a file code) when it cannot.
  // A device path of a setting is opened as it stands (links followed),
  // never created; one that reaches a protected file is refused with 5.
  virtual Result<std::unique_ptr<OutputSink>> openPort(const Port& port) = 0;
  // Creates a file (mode 0600), or empties an existing one (which keeps
  // its mode), for writing: output_file.h has the rules. Refused with the
  // file code of the cause (2, 3, 5, 45 ...); a protected file (the
  // ledger's), a dangling link, a directory or anything but a regular file
  // or /dev/null is refused with 5.
  virtual Result<std::unique_ptr<OutputSink>> createFile(const std::string& path) = 0;
};

// The devices of the system, configured from the environment, never
// writing over `protectedFiles`.
std::unique_ptr<OutputDevices> makeSystemOutputDevices(ProtectedFiles protectedFiles);

}  // namespace tk
