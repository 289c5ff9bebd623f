// ShowFileError: the report of the last file error ("Cause: ", "File : ",
// "Error: " lines) in the window service's fatal-error window.
#pragma once

#include <string>
#include <string_view>

#include "platform/window/window_service.h"

namespace tk {

struct FileErrorReport {
  int code = 0;      // the file service's last error code; 0 means no error
  std::string text;  // the code's text
  std::string file;  // the file involved, when the service names it
};

// The report text of at most 180 characters; lines end with line feed and
// carriage return, in that order.
std::string fileErrorText(const FileErrorReport& error, std::string_view cause);

// Shows the report and returns true when the error code is not 0; returns
// false without showing anything when it is 0.
bool ShowFileError(WindowService& windows, const FileErrorReport& error, std::string_view cause);

}  // namespace tk
