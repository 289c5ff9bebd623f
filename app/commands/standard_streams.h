// The standard descriptors 0, 1 and 2 of a run. One that is closed when the
// program starts would be handed to the next file opened: the ledger's data
// file would become standard output and take an export, or standard error
// and take the messages. So, before anything else is opened, each closed
// one is opened on /dev/null, and what was closed is remembered: a command
// whose data goes to standard output then refuses to run.
//
// A standard descriptor that is itself one of the ledger's files (a shell's
// `>>TALLYS.DAT` or `2>>TALLYS.DAT`, which do not empty the file) is as
// dangerous: a command checks for it before it writes anything.
#pragma once

#include "platform/system/protected_files.h"

namespace tk {

// Opens /dev/null on each closed standard descriptor. First thing in main.
void secureStandardDescriptors();

// True when standard output was closed when the program started.
bool standardOutputWasClosed();

// True when descriptor `descriptor` is open on one of `files`.
bool descriptorIsProtectedFile(int descriptor, const ProtectedFiles& files);

// Puts /dev/null in the place of standard error, so that nothing more is
// written where it went.
void silenceStandardError();

}  // namespace tk
