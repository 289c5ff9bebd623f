// OpenDataFile: the one way to open the expense file. Creates a missing
// file, rebuilds damaged key files, and ends the program on errors it
// cannot repair. Returns only when the file is open and usable.
#pragma once

#include "app/file_error_window.h"
#include "app/session.h"

namespace tk {

inline constexpr int kExitKeysCannotBeRebuilt = 46;
inline constexpr int kExitInvalidDeclaration = 47;

void OpenDataFile(Session& session);

// The expense file's last error, for ShowFileError.
FileErrorReport lastFileError(ExpenseFile& file);

}  // namespace tk
