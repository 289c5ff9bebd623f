// Stand-ins for system services that the reports use and that
// platform/system does not provide yet: port names, memory files, file
// identities and the system's output devices (files only; no port is
// configured, so every printer counts as not ready). Delete this file when
// platform/system provides them (the link then reports these symbols twice).
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "platform/system/file_identity.h"
#include "platform/system/memory_file.h"
#include "platform/system/output_devices.h"
#include "platform/values/file_code.h"
#include "platform/values/fixed_text.h"

namespace tk {

// Answers port, file and output requests directly with POSIX and Linux calls. Failed writes, opens
// and closes come back as a Status or Result, mostly with a code made from errno, and both write
// loops carry on after a short or interrupted write. A descriptor belongs to the MemoryFile or
// FileSink made around it, which closes it when destroyed.
std::string Port::name() const { return (kind == Kind::Printer ? "LPT" : "COM") + std::to_string(number); }

std::optional<Port> portNamed(std::string_view name) {
  name = trimRight(name);
  // After trimming, "lpt2  " passes and becomes printer 2, while "COM5", "LPT10" and "LPT2:" give
  // nullopt.
  if (name.size() != 4 || name[3] < '1' || name[3] > '4') return std::nullopt;
  std::string prefix;
  for (char c : name.substr(0, 3)) prefix += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const int number = name[3] - '0';
  if (prefix == "LPT") return Port{Port::Kind::Printer, number};
  if (prefix == "COM") return Port{Port::Kind::Serial, number};
  return std::nullopt;
}

Result<std::shared_ptr<MemoryFile>> MemoryFile::create() {
  const int descriptor = ::memfd_create("tallykeeper-report", MFD_CLOEXEC);
  if (descriptor < 0) return fileError(fileCodeOfErrno(errno));
  return std::shared_ptr<MemoryFile>(new MemoryFile(descriptor));
}

MemoryFile::~MemoryFile() { ::close(descriptor_); }

Status MemoryFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    // Appends at `size_` whatever the descriptor's own position is, and leaves that position
    // alone. If 4 of 10 bytes go in, `size_` grows by 4 and the next turn writes the other 6 after
    // them.
    const ssize_t written = ::pwrite(descriptor_, bytes.data(), bytes.size(), size_);
    if (written < 0) {
      if (errno == EINTR) continue;
      return fileError(FileCode::DiskFull);
    }
    size_ += written;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return Status::success();
}

int64_t MemoryFile::size() const { return size_; }

std::optional<FileIdentity> fileIdentity(const std::string& path) {
  struct stat status {};
  // stat follows symbolic links, so a link and its target get the same identity, as do two hard
  // links to one file.
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

namespace {

class FileSink final : public OutputSink {
 public:
  explicit FileSink(int descriptor) : descriptor_(descriptor) {}
  // A destructor can't report a failed close, so a caller that needs that outcome calls finish()
  // first.
  ~FileSink() override { (void)finish(); }
  Status write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        return fileError(fileCodeOfErrno(errno));
      }
      bytes.remove_prefix(static_cast<size_t>(written));
    }
    return Status::success();
  }
  Status finish() override {
    if (descriptor_ < 0) return Status::success();
    const int closed = ::close(descriptor_);
    // Cleared even when close fails, so a second finish() does nothing; by then the number may
    // belong to another open file.
    descriptor_ = -1;
    if (closed != 0) return fileError(fileCodeOfErrno(errno));
    return Status::success();
  }

 private:
  int descriptor_;
};

class InterimOutputDevices final : public OutputDevices {
 public:
  bool printerReady(const Port&) override { return false; }
  Result<std::unique_ptr<OutputSink>> openPort(const Port&) override { return fileError(FileCode::FileNotFound); }
  Result<std::unique_ptr<OutputSink>> createFile(const std::string& path) override {
    struct stat status {};
    // Refuses an existing directory, device or pipe before the open below; a path that doesn't
    // exist yet passes and is created.
    if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) return fileError(FileCode::AccessDenied);
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0600);
    if (descriptor < 0) return fileError(fileCodeOfErrno(errno));
    return std::unique_ptr<OutputSink>(std::make_unique<FileSink>(descriptor));
  }
};

}  // namespace

std::unique_ptr<OutputDevices> makeSystemOutputDevices() { return std::make_unique<InterimOutputDevices>(); }

}  // namespace tk
