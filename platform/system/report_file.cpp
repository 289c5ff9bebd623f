// Creating and emptying report files.
#include "platform/system/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system/descriptor_sink.h"
#include "platform/values/file_code.h"

namespace tk {

namespace {

constexpr mode_t kReportFileMode = 0600;

Error refusedAsNotAFile() { return fileError(FileCode::AccessDenied); }

}  // namespace

Result<std::unique_ptr<OutputSink>> createReportFile(const std::string& path, std::chrono::milliseconds stallLimit) {
  struct stat existing {};
  if (stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) return refusedAsNotAFile();

  // Non-blocking, so that a FIFO put there since the check cannot hold the
  // program; the type is checked again on what was opened.
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, kReportFileMode);
  if (descriptor < 0) return fileError(fileCodeOfErrno(errno));
  struct stat opened {};
  if (fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(descriptor);
    return refusedAsNotAFile();
  }
  if (ftruncate(descriptor, 0) != 0) {
    const int cause = errno;
    ::close(descriptor);
    return fileError(fileCodeOfErrno(cause));
  }
  return std::unique_ptr<OutputSink>(std::make_unique<DescriptorSink>(descriptor, stallLimit));
}

}  // namespace tk
