// The file codes: the numbered conditions that the file services (the
// indexed files, text files, report output, directories) report, with the
// texts the program shows for them in its messages ("Code: 46 Key File Must
// Be Rebuilt", "Error: 2 - File Not Found"). Callers compare codes by name.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace tk {

enum class FileCode : int {
  None = 0,
  FileNotFound = 2,
  PathNotFound = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  RecordNotAvailable = 33,
  RecordNotFound = 35,
  InvalidDataFile = 36,
  FileNotOpen = 37,
  InvalidKeyFile = 38,
  DiskFull = 39,
  CreatesDuplicateKey = 40,
  InvalidFilename = 45,
  KeyFileMustBeRebuilt = 46,
  InvalidRecordDeclaration = 47,
  FileAlreadyOpen = 52,
  NoCreateAttribute = 54,
  ExclusiveAccessRequired = 63,
  SharingViolation = 64,
};

// The code as the number shown in messages.
constexpr int codeNumber(FileCode code) { return static_cast<int>(code); }

// The text of a code: "" for None, "Unknown Error" for a number not listed.
std::string_view fileCodeText(FileCode code);

// The file code of an operating-system error number: ENOENT 2, ENOTDIR 3,
// EMFILE and ENFILE 4, EACCES, EPERM, EISDIR and EROFS 5, ENOSPC and EDQUOT
// 39, ENAMETOOLONG 45; anything else 5.
FileCode fileCodeOfErrno(int error);

// The two ways messages quote a file code: "Code: 46 Key File Must Be
// Rebuilt" and "Error: 2 - File Not Found".
std::string quoteAsCode(FileCode code);
std::string quoteAsError(FileCode code);

// Writes the code as "46 (Key File Must Be Rebuilt)", for test reports.
std::ostream& operator<<(std::ostream& out, FileCode code);

}  // namespace tk
