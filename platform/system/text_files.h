// The text-file reader: opens a text file by name for reading only, tells
// its size, and gives it line by line. Lines end with LF or CR LF; a Ctrl-Z
// byte (1Ah) ends the file; tabs are expanded to blanks with stops every 8
// columns. Each line comes with its byte length (without its line end,
// before tabs are expanded) and the number of its first byte in the file,
// counted from 1.
//
// A screen report never touches the disk: it is written into a MemoryFile
// (memory_file.h) that is shown under a name; while it is shown, opening that
// name reads the memory file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/result.h"
#include "platform/system/memory_file.h"

namespace tk {

// The most of one line that a reader keeps: the text of a longer line is
// cut there (its length still counts every byte), so that a file without
// line ends never fills the memory.
inline constexpr size_t kLongestKeptLine = 65536;

// Asked while a line is read, so that a caller can stop reading a file that
// has no line end for gigabytes; answering true stops the reading.
using StopCheck = std::function<bool()>;

// A reader asks its stop check at least this often, counted in bytes of the
// file read since the line started or the check was last asked.
inline constexpr size_t kBytesBetweenStopChecks = 65536;

struct TextLine {
  std::string text;      // without its line end, tabs expanded
  int64_t length = 0;    // bytes of the line without its line end, before tabs are expanded
  int64_t position = 0;  // the number of the line's first byte in the file, from 1
};

class TextFileReader {
 public:
  virtual ~TextFileReader() = default;
  // The size of the whole file in bytes.
  virtual int64_t size() const = 0;
  // The next line; nothing after the last one (or at a Ctrl-Z). A failed
  // read is an Error carrying its file code (platform/values/file_code.h).
  // `stopWanted`, when set, is asked within the line every
  // kBytesBetweenStopChecks bytes; once it answers true the line is dropped
  // and nothing more is given, now or later, as at the end of the file.
  virtual Result<std::optional<TextLine>> nextLine(const StopCheck& stopWanted) = 0;
  Result<std::optional<TextLine>> nextLine() { return nextLine(StopCheck()); }
};

class TextFiles {
 public:
  virtual ~TextFiles() = default;
  // Opens `name` (absolute, or relative to the process's current directory)
  // for reading only. Refused with an Error carrying the file code of the
  // cause: ENOENT 2, ENOTDIR 3, EMFILE 4, EACCES, EPERM and EISDIR 5,
  // ENAMETOOLONG 45. A FIFO, socket or device is never opened (5).
  virtual Result<std::unique_ptr<TextFileReader>> open(const std::string& name) = 0;
  // While shown, open(name) reads `file` instead of anything on disk.
  virtual void show(const std::string& name, std::shared_ptr<const MemoryFile> file) = 0;
  virtual void withdraw(const std::string& name) = 0;
};

// The text files of the system.
std::unique_ptr<TextFiles> makeSystemTextFiles();

}  // namespace tk
