// Report output: lines held in a block and handed to the sink when it is
// full, the printer's form feeds in the port's own stream.
#include "reports/report_output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/values/file_code.h"

namespace tk {
namespace {

constexpr size_t kBlockSize = 64 * 1024;
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kFormFeed = "\x0C\x0D";

}  // namespace

ReportOutput::ReportOutput(OutputSink& sink, Stream stream) : sink_(sink), stream_(stream) {
  held_.reserve(kBlockSize + 256);
}

ReportOutput::~ReportOutput() {
  if (!closed_) (void)close();
}

void ReportOutput::append(std::string_view bytes) {
  held_.append(bytes);
  if (held_.size() >= kBlockSize) flush();
}

void ReportOutput::writeLine(std::string_view text) {
  const size_t from = held_.size();
  held_.append(text);
  // A record's text may hold control bytes (from an import of the time
  // they were taken); as blanks they cannot end or break the line.
  std::replace_if(held_.begin() + static_cast<std::ptrdiff_t>(from), held_.end(),
                  [](char byte) { return static_cast<uint8_t>(byte) < 0x20; }, ' ');
  append(kLineEnd);
}

void ReportOutput::pageBreak() {
  if (stream_ == Stream::PrinterPort) append(kFormFeed);
}

void ReportOutput::flush() {
  if (!held_.empty() && failure_.ok()) failure_ = sink_.write(held_);
  held_.clear();
}

Status ReportOutput::close() {
  if (closed_) return failure_;
  closed_ = true;
  pageBreak();  // the last page out of the printer
  flush();
  const Status finished = sink_.finish();
  if (failure_.ok()) failure_ = finished;
  return failure_;
}

}  // namespace tk
