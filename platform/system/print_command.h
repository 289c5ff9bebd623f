// A print job through a command (TALLYKEEPER_LPTn="|lp -d office"): the
// program is started without a shell, the job is written into its standard
// input through a pipe, and the job has printed only when the command took
// all of it and exited with status 0.
//
// The command's standard output and error go to /dev/null (a queue's
// "request id is ..." must not land on the screen), it inherits no other
// descriptor of the program, and it starts with the default disposition of
// SIGPIPE and the other job-control signals and an empty signal mask.
// finish() closes the pipe and waits for the command to exit, at most the
// stall limit; a command still running then is killed and the job failed.
// After a failed write the command is asked to end (SIGTERM) at once.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/output_devices.h"

namespace tk {

// Starts `program` (a path) with `arguments` (the first one the command's
// own name). An Error with the file code of the cause when it cannot start.
Result<std::unique_ptr<OutputSink>> startPrintCommand(const std::string& program,
                                                      const std::vector<std::string>& arguments,
                                                      std::chrono::milliseconds stallLimit);

}  // namespace tk
