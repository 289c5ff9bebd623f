// ShowFileError: the report of the last file error ("Cause: ", "File : ",
// "Error: " lines) in the window service's fatal-error window.
#pragma once

#include <string>
#include <string_view>

#include "platform/values/file_code.h"
#include "platform/window/window_service.h"

namespace tk {

struct FileErrorReport {
  FileCode code = FileCode::None;  // the file service's last error code
  std::string file;                // the file involved, when the service names it
};

// The report text of at most 180 characters; lines end with line feed and
// carriage return, in that order. The error line quotes the code as
// quoteAsError does ("Error: 64 - Sharing Violation").
std::string fileErrorText(const FileErrorReport& error, std::string_view cause);

// Shows the report and returns true when there is an error; returns false
// without showing anything when the code is None.
bool ShowFileError(WindowService& windows, const FileErrorReport& error, std::string_view cause);

}  // namespace tk
