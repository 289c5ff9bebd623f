// Where a report's lines go: an OutputSink (a file, a port, the memory
// file of a screen report, standard output), written in large blocks.
// Every line ends with carriage return and line feed, and holds no other
// byte below 0x20: one in its text (a record may hold control bytes) is
// written as a blank, so that every line stays one line. The form feed that
// ejects a page (0x0C 0x0D) goes into the stream of a printer port, at
// every page break and once before the port is closed; files, the screen
// and serial ports get none.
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

  ReportOutput(OutputSink& sink, Stream stream);
  ~ReportOutput();  // an output not closed is closed, without report
  ReportOutput(const ReportOutput&) = delete;
  ReportOutput& operator=(const ReportOutput&) = delete;

  // Writes `text`, its bytes below 0x20 as blanks, and the line end.
  void writeLine(std::string_view text);
  // The end of a page: the form feed for a printer port, nothing otherwise.
  void pageBreak();
  // Ejects the last page of a printer port, writes what is held and
  // finishes the sink: the first failure of any write, or of the finish
  // (a print command that did not succeed).
  Status close();
  // A write has failed; later writes are dropped.
  bool failed() const { return !failure_.ok(); }
  bool printerPort() const { return stream_ == Stream::PrinterPort; }

 private:
  void append(std::string_view bytes);
  void flush();

  OutputSink& sink_;
  Stream stream_;
  std::string held_;
  Status failure_;
  bool closed_ = false;
};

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
