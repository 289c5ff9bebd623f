// Texts of the file codes, and the codes of operating-system errors.
#include "platform/values/file_code.h"

#include <cerrno>
#include <ostream>

namespace tk {

// Gives file codes their texts, formats them for messages and streams, and turns system error
// numbers into codes. The formatters all take their wording from fileCodeText, so a text changed
// there changes in each of them.
std::string_view fileCodeText(FileCode code) {
  // With no default case, a compiler that warns about unhandled enumerators can point out a new
  // code without a text. A number cast to FileCode but not listed reaches the return after the
  // switch.
  switch (code) {
    case FileCode::None: return "";
    case FileCode::FileNotFound: return "File Not Found";
    case FileCode::PathNotFound: return "Path Not Found";
    case FileCode::TooManyOpenFiles: return "Too Many Open Files";
    case FileCode::AccessDenied: return "Access Denied";
    case FileCode::RecordNotAvailable: return "Record Not Available";
    case FileCode::RecordNotFound: return "Record Not Found";
    case FileCode::InvalidDataFile: return "Invalid Data File";
    case FileCode::FileNotOpen: return "File Not Open";
    case FileCode::InvalidKeyFile: return "Invalid Key File";
    case FileCode::DiskFull: return "Disk Full";
    case FileCode::CreatesDuplicateKey: return "Creates Duplicate Key";
    case FileCode::InvalidFilename: return "Invalid Filename";
    case FileCode::KeyFileMustBeRebuilt: return "Key File Must Be Rebuilt";
    case FileCode::InvalidRecordDeclaration: return "Invalid Record Declaration";
    case FileCode::FileAlreadyOpen: return "File Already Open";
    case FileCode::NoCreateAttribute: return "No Create Attribute";
    case FileCode::ExclusiveAccessRequired: return "Exclusive Access Required";
    case FileCode::SharingViolation: return "Sharing Violation";
  }
  return "Unknown Error";
}

std::string quoteAsCode(FileCode code) {
  // None has an empty text, so it yields "Code: 0 " with a trailing blank.
  return "Code: " + std::to_string(codeNumber(code)) + " " + std::string(fileCodeText(code));
}

std::string quoteAsError(FileCode code) {
  return "Error: " + std::to_string(codeNumber(code)) + " - " + std::string(fileCodeText(code));
}

std::ostream& operator<<(std::ostream& out, FileCode code) {
  // Streaming the number, not the code itself, keeps this operator from calling itself.
  return out << codeNumber(code) << " (" << fileCodeText(code) << ")";
}

FileCode fileCodeOfErrno(int error) {
  switch (error) {
    case ENOENT: return FileCode::FileNotFound;
    case ENOTDIR: return FileCode::PathNotFound;
    case EMFILE:
    case ENFILE: return FileCode::TooManyOpenFiles;
    case ENOSPC:
    case EDQUOT: return FileCode::DiskFull;
    case ENAMETOOLONG: return FileCode::InvalidFilename;
    // Even 0 becomes AccessDenied, so call this only after a failure.
    default: return FileCode::AccessDenied;
  }
}

}  // namespace tk
