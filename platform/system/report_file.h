// Report files: a report written to a file the user named. The file is
// created (mode 0600, narrowed further only by the umask) or, when it
// exists, emptied and rewritten keeping its mode. Only a regular file is
// ever opened: a directory, FIFO, socket or device is refused with 5
// before it is opened, so naming /dev/tty or a FIFO never blocks or writes
// to a device the user did not choose as a port.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/system/output_devices.h"

namespace tk {

// Creates or empties `path` for one report. Refused with the file code of
// the cause (fileCodeOfErrno: 2 missing, 3 a folder that is a file, 5 not
// permitted, 45 too long a name ...), 5 for anything but a regular file.
Result<std::unique_ptr<OutputSink>> createReportFile(const std::string& path, std::chrono::milliseconds stallLimit);

}  // namespace tk
