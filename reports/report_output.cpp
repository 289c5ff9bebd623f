// Report output: lines held in a block and handed to the sink when it is
// full, the printer's form feeds in the port's own stream.
#include "reports/report_output.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstdint>
#include <cstring>

#include "platform/display/cp437.h"
#include "platform/values/file_code.h"

namespace tk {
namespace {

constexpr size_t kBlockSize = 64 * 1024;
constexpr std::string_view kFormFeed = "\x0C\x0D";

// Each byte of a line as UTF-8 (at most 3 bytes): a blank for those below
// 0x20, the character of code page 437 for every other.
struct Utf8Form {
  std::array<char, 3> bytes{};
  uint8_t length = 0;
};

const std::array<Utf8Form, 256>& utf8Forms() {
  static const std::array<Utf8Form, 256> forms = [] {
    std::array<Utf8Form, 256> made{};
    for (int byte = 0; byte < 256; ++byte) {
      const std::string text = byte < 0x20 ? std::string(" ") : cp437::utf8(cp437::toUnicode(static_cast<uint8_t>(byte)));
      Utf8Form& form = made[static_cast<size_t>(byte)];
      form.length = static_cast<uint8_t>(text.size());
      std::memcpy(form.bytes.data(), text.data(), text.size());
    }
    return made;
  }();
  return forms;
}

}  // namespace

void appendReportUtf8(std::string& out, std::string_view cp437) {
  const std::array<Utf8Form, 256>& forms = utf8Forms();
  const size_t from = out.size();
  out.resize(from + cp437.size() * 3);
  char* at = out.data() + from;
  for (const char byte : cp437) {
    const Utf8Form& form = forms[static_cast<uint8_t>(byte)];
    std::memcpy(at, form.bytes.data(), 3);
    at += form.length;
  }
  out.resize(static_cast<size_t>(at - out.data()));
}

// The thread of an overlapped output, and the one block in its hands.
struct ReportOutput::Writer {
  std::mutex mutex;
  std::condition_variable changed;
  std::string block;  // handed over, to be written
  bool full = false;  // `block` waits for the thread
  bool stopping = false;
  Status failure;  // the first write that failed
  std::thread thread;

  void serve(OutputSink& sink) {
    std::string writing;
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
      changed.wait(lock, [this] { return full || stopping; });
      if (!full) return;
      std::swap(writing, block);
      full = false;
      const bool failedBefore = !failure.ok();
      changed.notify_all();
      lock.unlock();
      const Status written = failedBefore ? Status::success() : sink.write(writing);
      writing.clear();
      lock.lock();
      if (!written && failure.ok()) failure = written;
    }
  }
};

ReportOutput::ReportOutput(OutputSink& sink, Stream stream, Encoding encoding, bool overlapped)
    : sink_(sink), stream_(stream), encoding_(encoding) {
  held_.reserve(kBlockSize + 1024);
  if (overlapped) {
    writer_ = std::make_unique<Writer>();
    writer_->block.reserve(kBlockSize + 1024);
    writer_->thread = std::thread([this] { writer_->serve(sink_); });
  }
}

ReportOutput::~ReportOutput() {
  if (!closed_) (void)close();
}

// Waits for the block in the thread's hands, then ends the thread.
void ReportOutput::stopWriter() {
  if (!writer_) return;
  {
    std::unique_lock<std::mutex> lock(writer_->mutex);
    writer_->changed.wait(lock, [this] { return !writer_->full; });
    writer_->stopping = true;
  }
  writer_->changed.notify_all();
  writer_->thread.join();
  if (!writer_->failure.ok() && failure_.ok()) failure_ = writer_->failure;
  writer_.reset();
}

void ReportOutput::append(std::string_view bytes) {
  held_.append(bytes);
  if (held_.size() >= kBlockSize) flush();
}

void ReportOutput::writeLine(std::string_view text) {
  // A record's text may hold control bytes (from an import of the time
  // they were taken); as blanks they cannot end or break the line.
  const size_t from = held_.size();
  if (encoding_ == Encoding::CodePage437) {
    held_.resize(from + text.size());
    char* out = held_.data() + from;
    for (size_t i = 0; i < text.size(); ++i) {
      const char byte = text[i];
      out[i] = static_cast<uint8_t>(byte) < 0x20 ? ' ' : byte;
    }
  } else {
    appendReportUtf8(held_, text);
  }
  endLine();
}

void ReportOutput::writeEncodedLine(std::string_view text) {
  held_.append(text);
  endLine();
}

void ReportOutput::endLine() {
  if (encoding_ == Encoding::CodePage437) held_ += '\r';
  held_ += '\n';
  if (held_.size() >= kBlockSize) flush();
}

void ReportOutput::pageBreak() {
  if (stream_ == Stream::PrinterPort) append(kFormFeed);
}

void ReportOutput::flush() {
  if (held_.empty()) return;
  if (!writer_) {
    if (failure_.ok()) failure_ = sink_.write(held_);
    held_.clear();
    return;
  }
  {
    std::unique_lock<std::mutex> lock(writer_->mutex);
    writer_->changed.wait(lock, [this] { return !writer_->full; });
    if (!writer_->failure.ok() && failure_.ok()) failure_ = writer_->failure;
    if (failure_.ok()) {
      std::swap(writer_->block, held_);
      writer_->full = true;
    }
  }
  writer_->changed.notify_all();
  held_.clear();
}

Status ReportOutput::close() {
  if (closed_) return failure_;
  closed_ = true;
  pageBreak();  // the last page out of the printer
  flush();
  stopWriter();
  const Status finished = sink_.finish();
  if (failure_.ok()) failure_ = finished;
  return failure_;
}

}  // namespace tk
