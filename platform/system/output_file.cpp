// Creating and emptying output files.
#include "platform/system/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system/descriptor_sink.h"
#include "platform/values/file_code.h"

namespace tk {

namespace {

constexpr mode_t kOutputFileMode = 0600;
constexpr const char* kNullDevice = "/dev/null";

Error refused() { return fileError(FileCode::AccessDenied); }

FileIdentity identityOf(const struct stat& status) {
  return FileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

bool isNullDevice(const struct stat& status) {
  return S_ISCHR(status.st_mode) && fileIdentity(kNullDevice) == identityOf(status);
}

// A file the sink writes, and whether this run made it.
class OutputFileSink final : public OutputSink {
 public:
  OutputFileSink(int descriptor, std::chrono::milliseconds stallLimit, std::string path, FileIdentity identity,
                 bool created)
      : file_(descriptor, stallLimit), path_(std::move(path)), identity_(identity), created_(created) {}

  Status write(std::string_view bytes) override { return file_.write(bytes); }
  Status finish() override { return file_.finish(); }
  void discard() override {
    (void)file_.finish();
    if (created_ && fileIdentity(path_) == identity_) ::unlink(path_.c_str());
    created_ = false;
  }

 private:
  DescriptorSink file_;
  std::string path_;
  FileIdentity identity_;
  bool created_;
};

// Opens what already stands at `path`: a regular file or /dev/null; links
// are followed to a file that exists, never to create one.
Result<int> openExisting(const std::string& path) {
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0) {
    // A name that is there (lstat) but leads nowhere: a dangling link.
    return errno == ENOENT ? refused() : fileError(fileCodeOfErrno(errno));
  }
  if (!S_ISREG(named.st_mode) && !isNullDevice(named)) return refused();
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return fileError(fileCodeOfErrno(errno));
  return descriptor;
}

}  // namespace

Result<std::unique_ptr<OutputSink>> createOutputFile(const std::string& path, const std::optional<ProtectedFiles>& guard,
                                                     std::chrono::milliseconds stallLimit) {
  if (guard && reachesProtectedFile(*guard, path)) return refused();

  // Non-blocking, so that a FIFO put there since the checks cannot hold the
  // program; what was opened is checked again.
  bool created = true;
  int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, kOutputFileMode);
  if (descriptor < 0 && errno == EEXIST) {
    created = false;
    Result<int> existing = openExisting(path);
    if (!existing) return existing.error();
    descriptor = existing.value();
  } else if (descriptor < 0) {
    return fileError(fileCodeOfErrno(errno));
  }

  struct stat opened {};
  const bool known = ::fstat(descriptor, &opened) == 0;
  const bool acceptable = known && (S_ISREG(opened.st_mode) || isNullDevice(opened)) &&
                          !(guard && isProtectedFile(*guard, identityOf(opened)));
  if (!acceptable) {
    ::close(descriptor);
    if (created && known) ::unlink(path.c_str());
    return refused();
  }
  if (S_ISREG(opened.st_mode) && !created && ::ftruncate(descriptor, 0) != 0) {
    const int cause = errno;
    ::close(descriptor);
    return fileError(fileCodeOfErrno(cause));
  }
  return std::unique_ptr<OutputSink>(
      std::make_unique<OutputFileSink>(descriptor, stallLimit, path, identityOf(opened), created));
}

}  // namespace tk
