// The error codes of the indexed-file service and the texts that belong
// to them, as the program shows them in its messages.
#pragma once

#include <string_view>

namespace tk {

inline constexpr int kNoError = 0;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kRecordNotAvailable = 33;
inline constexpr int kRecordNotFound = 35;
inline constexpr int kInvalidDataFile = 36;
inline constexpr int kFileNotOpen = 37;
inline constexpr int kInvalidKeyFile = 38;
inline constexpr int kCreatesDuplicateKey = 40;
inline constexpr int kInvalidFilename = 45;
inline constexpr int kKeyFileMustBeRebuilt = 46;
inline constexpr int kInvalidRecordDeclaration = 47;
inline constexpr int kFileAlreadyOpen = 52;
inline constexpr int kNoCreateAttribute = 54;
inline constexpr int kExclusiveAccessRequired = 63;
inline constexpr int kSharingViolation = 64;

// The text of a code: "" for 0, "Unknown Error" for a code not listed.
std::string_view errorTextFor(int code);

}  // namespace tk
