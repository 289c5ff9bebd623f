// Checking paths against the protected files, by name through links and
// by identity.
#include "platform/system/protected_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <memory>
#include <optional>

namespace tk {
namespace {

// As the kernel: a longer chain of links is refused when opened anyway.
constexpr int kMostLinksFollowed = 40;

struct SplitPath {
  std::string folder;
  std::string name;
};

SplitPath split(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool namesProtectedFile(const ProtectedFiles& files, const std::optional<FileIdentity>& folder,
                        const std::string& path) {
  const SplitPath parts = split(path);
  return files.protectsName(parts.name) && folder && fileIdentity(parts.folder) == folder;
}

// The target of the link `path`, as a path from where `path` is read; nothing
// when `path` is no link.
std::optional<std::string> linkTarget(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return std::nullopt;
  std::string target(PATH_MAX, '\0');
  const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
  if (length <= 0) return std::nullopt;
  target.resize(static_cast<size_t>(length));
  if (target.front() == '/') return target;
  const SplitPath parts = split(path);
  return parts.folder + "/" + target;
}

}  // namespace

bool reachesProtectedFile(const ProtectedFiles& files, const std::string& path) {
  const std::optional<FileIdentity> folder = fileIdentity(files.folder);
  std::string step = path;
  for (int followed = 0; followed <= kMostLinksFollowed; ++followed) {
    if (namesProtectedFile(files, folder, step)) return true;
    const std::optional<std::string> next = linkTarget(step);
    if (!next) break;
    step = *next;
  }
  const std::optional<FileIdentity> target = fileIdentity(path);
  return target && isProtectedFile(files, *target);
}

bool isProtectedFile(const ProtectedFiles& files, const FileIdentity& identity) {
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(files.folder.c_str()), ::closedir);
  if (!listing) return false;
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string name = entry->d_name;
    if (!files.protectsName(name)) continue;
    if (fileIdentity(files.folder + "/" + name) == identity) return true;
  }
  return false;
}

}  // namespace tk
