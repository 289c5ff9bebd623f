// The anonymous memory file: a memfd that is written at its end and read
// with pread.
#include "platform/system/memory_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "platform/values/file_code.h"

namespace tk {

Result<std::shared_ptr<MemoryFile>> MemoryFile::create() {
  const int descriptor = ::memfd_create("tallykeeper-report", MFD_CLOEXEC);
  if (descriptor < 0) return fileError(fileCodeOfErrno(errno));
  return std::shared_ptr<MemoryFile>(new MemoryFile(descriptor));
}

MemoryFile::~MemoryFile() { ::close(descriptor_); }

Status MemoryFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(descriptor_, bytes.data(), bytes.size(), size_);
    if (written < 0) {
      if (errno == EINTR) continue;
      // Memory that runs out shows as a full disk (ENOSPC, ENOMEM, EFBIG).
      return fileError(FileCode::DiskFull);
    }
    size_ += written;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return Status::success();
}

int64_t MemoryFile::size() const { return size_; }

}  // namespace tk
