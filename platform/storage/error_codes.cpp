// Texts of the indexed-file service's error codes.
#include "platform/storage/error_codes.h"

namespace tk {

// Turns a numeric code into fixed text through a single switch, keeping no state. Each result
// views a string literal, so it stays valid for the whole run and the caller has nothing to free.
std::string_view errorTextFor(int code) {
  switch (code) {
    case kNoError: return "";
    case kFileNotFound: return "File Not Found";
    case kPathNotFound: return "Path Not Found";
    case kTooManyOpenFiles: return "Too Many Open Files";
    case kAccessDenied: return "Access Denied";
    case kRecordNotAvailable: return "Record Not Available";
    case kRecordNotFound: return "Record Not Found";
    case kInvalidDataFile: return "Invalid Data File";
    case kFileNotOpen: return "File Not Open";
    case kInvalidKeyFile: return "Invalid Key File";
    case kCreatesDuplicateKey: return "Creates Duplicate Key";
    case kInvalidFilename: return "Invalid Filename";
    case kKeyFileMustBeRebuilt: return "Key File Must Be Rebuilt";
    case kInvalidRecordDeclaration: return "Invalid Record Declaration";
    case kFileAlreadyOpen: return "File Already Open";
    case kNoCreateAttribute: return "No Create Attribute";
    case kExclusiveAccessRequired: return "Exclusive Access Required";
    case kSharingViolation: return "Sharing Violation";
    // The listed codes have gaps: 34, between 33 and 35, matches no case and ends here, as does a
    // negative number. Only 0 therefore gives an empty text.
    default: return "Unknown Error";
  }
}

}  // namespace tk
