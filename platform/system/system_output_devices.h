// The system's output devices with their inputs made explicit: where the
// port settings and PATH are read, and how long a device may take nothing
// before a write is given up, how long a stalled print command has to end,
// and which files no output may reach. makeSystemOutputDevices(protectedFiles)
// is this with the process's environment, the 30-second limit and the
// 5-second grace; tests hand in their own.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "platform/system/descriptor_sink.h"
#include "platform/system/output_devices.h"
#include "platform/system/port_settings.h"
#include "platform/system/protected_files.h"

namespace tk {

struct OutputDeviceOptions {
  // TALLYKEEPER_LPTn, TALLYKEEPER_COMn and PATH are looked up here, at
  // every readiness test and every opening, never cached.
  EnvironmentLookup environment = processEnvironment();
  // A write (or a print command's ending) waits at most this long while
  // the device takes nothing.
  std::chrono::milliseconds stallLimit = kDeviceStallLimit;
  // A print command that stalled is asked to end (SIGTERM) and killed
  // (SIGKILL) when it has not ended this much later (the program: 5 s).
  std::chrono::milliseconds endGrace = kCommandEndGrace;
  // The files no output may reach (the ledger's); none when not given.
  std::optional<ProtectedFiles> protectedFiles;
};

std::unique_ptr<OutputDevices> makeSystemOutputDevices(OutputDeviceOptions options);

}  // namespace tk
