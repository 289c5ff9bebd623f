// The text-file reader over the system's files and the memory files shown
// under a name. Files are read in blocks of 1 MiB with pread; lines are cut
// out of the block with memchr, so reading costs no system call per line,
// in windows of at most kBytesBetweenStopChecks so that a line without end
// still gives its caller a say.
#include "platform/system/text_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "platform/values/file_code.h"
#include "platform/values/fixed_text.h"

namespace tk {
namespace {

constexpr size_t kBlockBytes = size_t{1} << 20;
constexpr char kEndOfFile = 0x1A;  // Ctrl-Z
constexpr int kTabStop = 8;

// Reads one file from its start, line by line, through a block buffer.
class BlockTextReader final : public TextFileReader {
 public:
  // `descriptor` is closed at the end when `owned`; `keepAlive` holds a
  // memory file while it is read.
  BlockTextReader(int descriptor, bool owned, int64_t size, std::shared_ptr<const MemoryFile> keepAlive)
      : descriptor_(descriptor), owned_(owned), size_(size), keepAlive_(std::move(keepAlive)) {}
  ~BlockTextReader() override {
    if (owned_) ::close(descriptor_);
  }

  int64_t size() const override { return size_; }

  Result<std::optional<TextLine>> nextLine(const StopCheck& stopWanted) override {
    if (finished_) return std::optional<TextLine>();
    TextLine line;
    line.position = consumed_ + 1;
    int64_t bytes = 0;     // of the line so far, its line end not yet seen
    bool endsWithCr = false;
    size_t unchecked = 0;  // bytes taken since the line started or the stop check was asked
    for (;;) {
      if (at_ == end_) {
        if (Status filled = fill(); !filled) return filled.error();
        if (at_ == end_) {  // the end of the file
          finished_ = true;
          if (bytes == 0) return std::optional<TextLine>();
          break;
        }
      }
      // The line is looked through in windows that end where the stop
      // check is due.
      const char* start = buffer_.get() + at_;
      const size_t available = std::min(end_ - at_, kBytesBetweenStopChecks - unchecked);
      const char* newline = static_cast<const char*>(std::memchr(start, '\n', available));
      size_t piece = newline != nullptr ? static_cast<size_t>(newline - start) : available;
      const char* stop = static_cast<const char*>(std::memchr(start, kEndOfFile, piece));
      if (stop != nullptr) piece = static_cast<size_t>(stop - start);
      keep(line.text, start, piece);
      if (piece > 0) endsWithCr = start[piece - 1] == '\r';
      bytes += static_cast<int64_t>(piece);
      if (stop != nullptr) {
        finished_ = true;
        if (bytes == 0) return std::optional<TextLine>();
        break;
      }
      const size_t taken = piece + (newline != nullptr ? 1 : 0);
      at_ += taken;
      consumed_ += static_cast<int64_t>(taken);
      if (newline != nullptr) {
        if (endsWithCr) {  // CR LF
          if (line.text.size() == static_cast<size_t>(bytes)) line.text.pop_back();
          --bytes;
        }
        break;
      }
      unchecked += taken;
      if (unchecked == kBytesBetweenStopChecks) {
        unchecked = 0;
        if (stopWanted && stopWanted()) {
          finished_ = true;
          return std::optional<TextLine>();
        }
      }
    }
    line.length = bytes;
    expandTabs(line.text);
    return std::optional<TextLine>(std::move(line));
  }

 private:
  Status fill() {
    if (!buffer_) buffer_ = std::make_unique<char[]>(kBlockBytes);
    at_ = end_ = 0;
    for (;;) {
      const ssize_t got = ::pread(descriptor_, buffer_.get(), kBlockBytes, offset_);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return fileError(fileCodeOfErrno(errno));
      end_ = static_cast<size_t>(got);
      offset_ += got;
      return Status::success();
    }
  }

  // Keeps the bytes of a line up to the longest kept text.
  static void keep(std::string& text, const char* bytes, size_t count) {
    if (text.size() >= kLongestKeptLine) return;
    text.append(bytes, std::min(count, kLongestKeptLine - text.size()));
  }

  static void expandTabs(std::string& text) {
    if (text.find('\t') == std::string::npos) return;
    std::string expanded;
    expanded.reserve(text.size() + kTabStop);
    for (const char c : text) {
      if (c != '\t') {
        expanded += c;
        continue;
      }
      expanded.append(kTabStop - expanded.size() % kTabStop, ' ');
    }
    if (expanded.size() > kLongestKeptLine) expanded.resize(kLongestKeptLine);
    text = std::move(expanded);
  }

  int descriptor_;
  bool owned_;
  int64_t size_;
  std::shared_ptr<const MemoryFile> keepAlive_;
  std::unique_ptr<char[]> buffer_;
  size_t at_ = 0, end_ = 0;  // the unread part of the buffer
  int64_t offset_ = 0;       // of the next block in the file
  int64_t consumed_ = 0;     // bytes of the lines given so far, with their line ends
  bool finished_ = false;
};

class SystemTextFiles final : public TextFiles {
 public:
  Result<std::unique_ptr<TextFileReader>> open(const std::string& name) override {
    if (const auto shown = shown_.find(std::string(trimRight(name))); shown != shown_.end()) {
      const std::shared_ptr<const MemoryFile>& file = shown->second;
      return std::unique_ptr<TextFileReader>(
          std::make_unique<BlockTextReader>(file->descriptor(), false, file->size(), file));
    }
    // Anything but a regular file is refused before it is opened: opening a
    // FIFO waits for a writer, opening a device may act on it.
    struct stat before {};
    if (::stat(name.c_str(), &before) != 0) return fileError(fileCodeOfErrno(errno));
    if (!S_ISREG(before.st_mode)) return fileError(FileCode::AccessDenied);
    const int descriptor = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return fileError(fileCodeOfErrno(errno));
    struct stat opened {};
    if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {  // replaced in between
      ::close(descriptor);
      return fileError(FileCode::AccessDenied);
    }
    ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    return std::unique_ptr<TextFileReader>(std::make_unique<BlockTextReader>(descriptor, true, opened.st_size, nullptr));
  }

  void show(const std::string& name, std::shared_ptr<const MemoryFile> file) override {
    shown_[std::string(trimRight(name))] = std::move(file);
  }

  void withdraw(const std::string& name) override { shown_.erase(std::string(trimRight(name))); }

 private:
  std::map<std::string, std::shared_ptr<const MemoryFile>> shown_;
};

}  // namespace

std::unique_ptr<TextFiles> makeSystemTextFiles() { return std::make_unique<SystemTextFiles>(); }

}  // namespace tk
