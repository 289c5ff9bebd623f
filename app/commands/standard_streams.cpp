// Securing the standard descriptors.
#include "app/commands/standard_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tk {
namespace {

bool outputWasClosed = false;

bool isClosed(int descriptor) { return ::fcntl(descriptor, F_GETFD) < 0 && errno == EBADF; }

// /dev/null on `descriptor`; open() gives the lowest free number, which is
// `descriptor` itself while the lower ones are open.
void openNullOn(int descriptor, int flags) {
  const int opened = ::open("/dev/null", flags | O_CLOEXEC);
  if (opened < 0 || opened == descriptor) {
    if (opened == descriptor) ::fcntl(descriptor, F_SETFD, 0);  // as a standard descriptor is
    return;
  }
  ::dup2(opened, descriptor);
  ::close(opened);
}

}  // namespace

void secureStandardDescriptors() {
  for (int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (!isClosed(descriptor)) continue;
    if (descriptor == STDOUT_FILENO) outputWasClosed = true;
    openNullOn(descriptor, descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  }
}

bool standardOutputWasClosed() { return outputWasClosed; }

bool descriptorIsProtectedFile(int descriptor, const ProtectedFiles& files) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return false;
  return isProtectedFile(files, FileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)});
}

void silenceStandardError() {
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;
  ::dup2(null, STDERR_FILENO);
  ::close(null);
}

}  // namespace tk
