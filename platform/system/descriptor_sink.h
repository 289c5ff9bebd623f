// An OutputSink over an open file descriptor (a report file, a printer or
// serial device, the pipe into a print command) that never hangs and never
// kills the program:
//   - the descriptor is switched to non-blocking; a write waits in poll()
//     for the device to take more, and gives up when it has taken nothing
//     for `stallLimit` (the program uses 30 s);
//   - SIGPIPE is held off while writing (blocked, and a SIGPIPE the write
//     raised is taken back before the mask is restored), so a reader that
//     went away is an EPIPE failure, not the end of the program.
// After a failed write the sink takes nothing more; write() and finish()
// answer that first failure. finish() closes the descriptor, reporting a
// failed close (a full disk on a network file) when nothing failed before.
#pragma once

#include <chrono>
#include <string_view>

#include "platform/system/output_devices.h"

namespace tk {

// The limit the program gives a device that takes nothing.
inline constexpr std::chrono::milliseconds kDeviceStallLimit{30000};
// A print command that took nothing for the stall limit is asked to end
// (SIGTERM) and, when it has not ended this much later, killed (SIGKILL).
inline constexpr std::chrono::milliseconds kCommandEndGrace{5000};

class DescriptorSink : public OutputSink {
 public:
  // Takes ownership of `descriptor`.
  DescriptorSink(int descriptor, std::chrono::milliseconds stallLimit);
  ~DescriptorSink() override;
  DescriptorSink(const DescriptorSink&) = delete;
  DescriptorSink& operator=(const DescriptorSink&) = delete;

  Status write(std::string_view bytes) override;
  Status finish() override;

  // True once a write has failed.
  bool failed() const { return !failure_.ok(); }

 private:
  Status writeAll(std::string_view bytes);

  int descriptor_;
  std::chrono::milliseconds stallLimit_;
  Status failure_;
  bool finished_ = false;
};

}  // namespace tk
