// What the safekeeping commands say, in one wording: a check's problems as
// lines ("TALLYS.K01: page 3: its seal does not hold: the page is
// damaged"), counts of records, a folder named in a message, and the exit
// code of a refusal that the storage answered with a file code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "platform/storage/ledger_check.h"

namespace tk {


// One line per problem named, "FILE: PLACE: WHAT" (no place for the file as
// a whole), then "FILE: and N more problems" where some were only counted.
std::vector<std::string> problemLines(const LedgerCheck& check);

// The exit code of a refusal with this file code: 46 and 47 as the
// start-up's, 1 otherwise.
int exitCodeOf(FileCode code);

// Says "COMMAND: WHAT: Code: N Text" and answers the exit code of its code.
int refuseWith(std::string_view command, std::string_view what, FileCode code);

// A storage failure (the text names what failed, the code is a file code)
// said as refuseWith says it.
int refuseWith(std::string_view command, const Error& error);

// A folder named on the command line, as messages quote it.
std::string folderText(const std::string& folder);

}  // namespace tk
