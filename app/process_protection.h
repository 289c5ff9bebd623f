// Keeps what the program holds in memory (the owner identifier, its keys,
// the records) out of core files and away from other programs: the process
// writes no core file (RLIMIT_CORE 0, soft and hard) and is not dumpable
// (PR_SET_DUMPABLE 0), which also keeps other programs of the same user
// from attaching to it or reading its memory. Called first thing by every
// start of the program, the screen program and the subcommands alike.
#pragma once

#include "platform/result.h"

namespace tk {

Status protectProcess();

}  // namespace tk
