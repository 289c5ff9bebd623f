// Output files: every file the program writes at the user's word (a report
// file, an export). One way in, so that one set of rules holds for all:
//   - a name that reaches a protected file (protected_files.h: the ledger's
//     files, their journals, through links and hard links) is refused;
//   - a missing file is created with mode 0600, never by following a link:
//     a dangling link is refused, not followed into a new file;
//   - an existing regular file (links followed) is emptied and rewritten,
//     keeping its mode; /dev/null is taken as it is;
//   - anything else (a folder, FIFO, socket or other device) is refused
//     before it is opened, so that naming /dev/tty or a FIFO never blocks or
//     writes to a device the user did not choose as a port;
//   - discard() after a failure removes the file only when this run created
//     it and the name still names it; a file that existed before is never
//     removed.
// Refusals are Errors with a file code: that of the cause (fileCodeOfErrno:
// 2 missing folder, 3 a folder that is a file, 5 not permitted, 45 too
// long a name ...), 5 for a protected file and for anything but a regular
// file or /dev/null.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/system/output_devices.h"
#include "platform/system/protected_files.h"

namespace tk {

Result<std::unique_ptr<OutputSink>> createOutputFile(const std::string& path, const std::optional<ProtectedFiles>& guard,
                                                     std::chrono::milliseconds stallLimit);

}  // namespace tk
