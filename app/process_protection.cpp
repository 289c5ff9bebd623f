// No core files, not dumpable.
#include "app/process_protection.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace tk {

// Makes the two system calls in turn and stops at the first that fails, with errno's words in the
// Error, so a Status without an error means that both took effect.
Status protectProcess() {
  const rlimit noCoreFile{0, 0};
  if (::setrlimit(RLIMIT_CORE, &noCoreFile) != 0) {
    return Error{FileCode::None, std::string("Core files cannot be switched off: ") + std::strerror(errno) + "."};
  }
  if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) {
    return Error{FileCode::None, std::string("The process cannot be made undumpable: ") + std::strerror(errno) + "."};
  }
  return Status{};
}

}  // namespace tk
