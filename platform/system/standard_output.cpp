// Writing to standard output.
#include "platform/system/standard_output.h"

#include <unistd.h>

#include <cerrno>

#include "platform/values/file_code.h"

namespace tk {

// Repeats ::write until the view is empty: a short write drops only the bytes taken, EINTR
// retries, and another errno ends it as a file error.
Status StandardOutputSink::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return fileError(fileCodeOfErrno(errno));
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return Status::success();
}

}  // namespace tk
