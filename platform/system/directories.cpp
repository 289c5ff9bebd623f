// The directories of the system, read with opendir and fstatat; paths are
// worked out as text (a link to a directory is entered as a directory of
// its own name, and ".." leaves it the way the user came).
#include "platform/system/directories.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>

#include "platform/values/file_code.h"
#include "platform/values/glob.h"

namespace tk {
namespace {

std::string withSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// The absolute path without "." and ".." parts and without doubled slashes,
// ending with "/". `path` is absolute.
std::string normalised(const std::string& path) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= path.size()) {
    size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    const std::string part = path.substr(at, slash - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = slash + 1;
  }
  std::string result = "/";
  for (const std::string& part : parts) result += part + "/";
  return result;
}

class SystemDirectories final : public Directories {
 public:
  Result<std::string> current() override {
    std::string path(PATH_MAX, '\0');
    while (::getcwd(path.data(), path.size()) == nullptr) {
      if (errno != ERANGE) return fileError(fileCodeOfErrno(errno));
      path.resize(path.size() * 2);
    }
    path.resize(std::char_traits<char>::length(path.c_str()));
    return withSlash(path);
  }

  Result<std::vector<DirectoryEntry>> list(const std::string& directory) override {
    Result<std::string> absolute = absolutePath(directory);
    if (!absolute) return absolute.error();
    const std::string path = normalised(absolute.value());
    DIR* stream = ::opendir(path.c_str());
    if (stream == nullptr) return fileError(fileCodeOfErrno(errno));
    std::vector<DirectoryEntry> entries;
    if (path != "/") entries.push_back(DirectoryEntry{"..", true});
    const int folder = ::dirfd(stream);
    errno = 0;
    while (const dirent* entry = ::readdir(stream)) {
      const std::string name = entry->d_name;
      if (name.empty() || name[0] == '.') continue;  // ".", "..", and hidden names
      bool isDirectory = entry->d_type == DT_DIR;
      bool isFile = entry->d_type == DT_REG;
      if (!isDirectory && !isFile) {  // a link, or a kind the directory does not tell
        struct stat target {};
        if (::fstatat(folder, entry->d_name, &target, 0) == 0) {
          isDirectory = S_ISDIR(target.st_mode);
          isFile = S_ISREG(target.st_mode);
        }
      }
      if (isDirectory || isFile) entries.push_back(DirectoryEntry{name, isDirectory});
      errno = 0;
    }
    const int readError = errno;
    ::closedir(stream);
    if (readError != 0) return fileError(fileCodeOfErrno(readError));
    return entries;
  }

  Result<std::string> enter(const std::string& directory, const std::string& name) override {
    Result<std::string> absolute = absolutePath(directory);
    if (!absolute) return absolute.error();
    if (name.empty() || name.find('/') != std::string::npos) return fileError(FileCode::PathNotFound);
    const std::string path = normalised(withSlash(absolute.value()) + name);
    // A directory that cannot be listed is not entered: the chooser would
    // have nothing to show in it.
    DIR* stream = ::opendir(path.c_str());
    if (stream == nullptr) return fileError(fileCodeOfErrno(errno));
    ::closedir(stream);
    return path;
  }

 private:
  Result<std::string> absolutePath(const std::string& directory) {
    if (!directory.empty() && directory[0] == '/') return directory;
    Result<std::string> here = current();
    if (!here) return here.error();
    return here.value() + directory;
  }
};

// A character with its letter case set aside, as the order of names
// compares it (and as globMatches does for the masks).
int caseFolded(char c) { return std::tolower(static_cast<unsigned char>(c)); }

std::pair<std::string_view, std::string_view> splitAtLastDot(std::string_view text) {
  const size_t dot = text.rfind('.');
  if (dot == std::string_view::npos) return {text, std::string_view()};
  return {text.substr(0, dot), text.substr(dot + 1)};
}

}  // namespace

std::unique_ptr<Directories> makeSystemDirectories() { return std::make_unique<SystemDirectories>(); }

bool maskMatches(std::string_view mask, std::string_view name) {
  const auto [maskBase, maskExtension] = splitAtLastDot(mask);
  const auto [nameBase, nameExtension] = splitAtLastDot(name);
  return globMatches(maskBase, nameBase) && globMatches(maskExtension, nameExtension);
}

bool nameBefore(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const int x = caseFolded(a[i]), y = caseFolded(b[i]);
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

}  // namespace tk
