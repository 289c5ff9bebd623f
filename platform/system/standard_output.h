// The process's standard output as an output sink, for the data a command
// writes there: plain blocking writes that leave the descriptor as the
// shell gave it (DescriptorSink, for devices, makes its descriptor
// non-blocking, which the shell would then share), and a reader that goes
// away ends the program as it does any command in a pipeline.
#pragma once

#include "platform/system/output_devices.h"

namespace tk {

class StandardOutputSink final : public OutputSink {
 public:
  Status write(std::string_view bytes) override;
  Status finish() override { return Status::success(); }
};

}  // namespace tk
