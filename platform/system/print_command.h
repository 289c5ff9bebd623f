// A print job through a command (TALLYKEEPER_LPTn="|lp -d office"): the
// program is started without a shell, the job is written into its standard
// input through a pipe, and the job has printed only when the command took
// all of it (the pipe was seen empty) and exited with status 0. A command
// that exits leaving part of the job unread (`true`, `head -c 10`) has
// failed the job whatever its status.
//
// The command takes something whenever the pipe accepts bytes or the bytes
// waiting in it grow fewer (FIONREAD on the write end); closing the pipe
// hands it the job's end. A command that then takes nothing for the stall
// limit -- while the job is written, while the pipe drains in finish(), or
// after the pipe is closed without it exiting -- is asked to end (SIGTERM)
// and, when it has not ended the grace later, killed (SIGKILL); the job has
// failed. So while write() or finish() runs, a command ends at most the
// stall limit plus the grace after it last took something. A failed write
// (the command closed its input) ends the command the same way at once.
//
// The command's standard output and error go to /dev/null (a queue's
// "request id is ..." must not land on the screen), it inherits no other
// descriptor of the program, and it starts with the default disposition of
// SIGPIPE and the other job-control signals and an empty signal mask.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/descriptor_sink.h"
#include "platform/system/output_devices.h"

namespace tk {

struct PrintCommandLimits {
  std::chrono::milliseconds stallLimit = kDeviceStallLimit;
  std::chrono::milliseconds endGrace = kCommandEndGrace;
};

// Starts `program` (a path) with `arguments` (the first one the command's
// own name). An Error with the file code of the cause when it cannot start.
Result<std::unique_ptr<OutputSink>> startPrintCommand(const std::string& program,
                                                      const std::vector<std::string>& arguments,
                                                      PrintCommandLimits limits);

}  // namespace tk
