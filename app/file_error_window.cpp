// The file error report.
#include "app/file_error_window.h"

#include "platform/values/fixed_text.h"

namespace tk {

std::string fileErrorText(const FileErrorReport& error, std::string_view cause) {
  const std::string lineBreak = "\n\r";
  std::string report = "Cause: " + std::string(trimRight(cause)) + lineBreak;
  if (!error.file.empty()) report += "File : " + error.file + lineBreak;
  report += quoteAsError(error.code) + lineBreak;
  // The cut falls on the end of the report, line breaks counted: a trimmed cause of 171 characters
  // fills it alone (7 + 171 + 2 = 180), and no file or error line follows.
  if (report.size() > 180) report.resize(180);
  return report;
}

bool ShowFileError(WindowService& windows, const FileErrorReport& error, std::string_view cause) {
  if (error.code == FileCode::None) return false;
  windows.fatalError(fileErrorText(error, cause));
  return true;
}

}  // namespace tk
