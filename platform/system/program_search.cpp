// Program search along PATH.
#include "platform/system/program_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

namespace tk {

namespace {

// Resolves a program name to a path by testing candidates on disk, starting nothing. The first
// folder holding an executable regular file wins, and the path is built from the folder as
// written, so a relative entry gives a relative path.
constexpr std::string_view kDefaultPath = "/bin:/usr/bin";

bool isExecutableFile(const std::string& path) {
  struct stat status {};
  // A folder can pass X_OK too, hence the regular file test; stat follows links.
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::string> findProgram(const std::string& program, const std::optional<std::string>& pathVariable) {
  if (program.empty()) return std::nullopt;
  if (program.find('/') != std::string::npos) {
    if (isExecutableFile(program)) return program;
    return std::nullopt;
  }
  std::string_view folders = pathVariable ? std::string_view(*pathVariable) : kDefaultPath;
  while (true) {
    const size_t colon = folders.find(':');
    // Without a colon, npos makes this the whole remainder, the last folder.
    const std::string_view folder = folders.substr(0, colon);
    if (!folder.empty()) {
      std::string candidate(folder);
      if (candidate.back() != '/') candidate += '/';
      candidate += program;
      if (isExecutableFile(candidate)) return candidate;
    }
    if (colon == std::string_view::npos) break;
    folders.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

}  // namespace tk
