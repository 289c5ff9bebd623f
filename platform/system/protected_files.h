// Files that no output of the program may reach: the ledger's own files
// and whatever the storage keeps beside them while they change. Every file
// the program writes (report files, exports, the devices of the port
// settings) is checked against one ProtectedFiles before it is opened and
// again on what was opened.
//
// A path reaches a protected file when
//   - it names a protected name in the protected folder (the folder compared
//     by device and inode, so "./x", "sub/../x" and an absolute path are one),
//     whether or not a file of that name exists now;
//   - it is a symbolic link whose chain passes through, or ends at, such a
//     name, dangling links included (a link to a journal that is not there
//     yet would create the journal);
//   - it is (device and inode) one of the files of the protected folder
//     whose names are protected: a hard link or a link to one of them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/system/file_identity.h"

namespace tk {

struct ProtectedFiles {
  std::string folder;  // where the protected files live ("." for the current folder)
  // True for a name (no folder part) of that folder that is protected.
  std::function<bool(std::string_view name)> protectsName;
};

// True when writing to `path` could reach a protected file (see above).
bool reachesProtectedFile(const ProtectedFiles& files, const std::string& path);

// True when `identity` is that of a file of the protected folder whose name
// is protected: the check on a file once it is open.
bool isProtectedFile(const ProtectedFiles& files, const FileIdentity& identity);

}  // namespace tk
