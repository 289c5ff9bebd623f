// Where a report's lines go: an OutputSink (a file, a port, the memory
// file of a screen report, standard output), written in large blocks.
// Lines are given as code page 437 bytes, the bytes of the layout's
// columns, and written in the output's encoding:
//  - code page 437 (the program's own, for files, ports and the screen):
//    the bytes as they are, each line ended by carriage return and line
//    feed;
//  - UTF-8 (for a terminal and for the pager of one): each byte as its
//    character, each line ended by line feed.
// A line holds no other byte below 0x20 in either: one in its text (a
// record may hold control bytes) is written as a blank, so that every line
// stays one line. The form feed that ejects a page (0x0C 0x0D) goes into
// the stream of a printer port, at every page break and once before the
// port is closed; files, the screen and serial ports get none.
//
// An overlapped output (the command line's file or standard output) hands
// each full block to a thread of its own, which writes it while the report
// makes the next: the sink gets the same bytes in the same order, one
// block at a time, and the first failure ends the writing as ever.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/result.h"
#include "platform/system/memory_file.h"
#include "platform/system/output_devices.h"

namespace tk {

class ReportOutput {
 public:
  enum class Stream { Plain, PrinterPort };
  enum class Encoding { CodePage437, Utf8 };

  ReportOutput(OutputSink& sink, Stream stream, Encoding encoding = Encoding::CodePage437, bool overlapped = false);
  ~ReportOutput();  // an output not closed is closed, without report
  ReportOutput(const ReportOutput&) = delete;
  ReportOutput& operator=(const ReportOutput&) = delete;

  // Writes `text` (code page 437), its bytes below 0x20 as blanks, in the
  // output's encoding, and the line end.
  void writeLine(std::string_view text);
  // Writes `text` as it is, already in the output's encoding with no byte
  // below 0x20, and the line end.
  void writeEncodedLine(std::string_view text);
  // The end of a page: the form feed for a printer port, nothing otherwise.
  void pageBreak();
  // Ejects the last page of a printer port, writes what is held and
  // finishes the sink: the first failure of any write (the blocks after it
  // are dropped), or of the finish (a print command that did not succeed).
  Status close();
  Encoding encoding() const { return encoding_; }

 private:
  void append(std::string_view bytes);
  void flush();

  void endLine();
  void stopWriter();

  struct Writer;

  OutputSink& sink_;
  Stream stream_;
  Encoding encoding_;
  std::string held_;
  Status failure_;
  bool closed_ = false;
  std::unique_ptr<Writer> writer_;  // an overlapped output's
};

// Appends code page 437 bytes as UTF-8, those below 0x20 as blanks: a
// report line as a UTF-8 output writes it.
void appendReportUtf8(std::string& out, std::string_view cp437);

// A screen report's memory file as an output sink.
class MemoryFileSink final : public OutputSink {
 public:
  explicit MemoryFileSink(std::shared_ptr<MemoryFile> file) : file_(std::move(file)) {}
  Status write(std::string_view bytes) override { return file_->write(bytes); }
  Status finish() override { return Status::success(); }

 private:
  std::shared_ptr<MemoryFile> file_;
};

}  // namespace tk
