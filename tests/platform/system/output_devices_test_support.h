// Support for the output devices' tests: a scratch folder with small
// scripts standing in for print commands, and an environment of the test's
// own.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/system/port_settings.h"
#include "platform/system/system_output_devices.h"
#include "platform/values/file_code.h"
#include "support/scratch_folder.h"

namespace tk::testing {

// The scratch folder, with small scripts standing in for print commands.
class DeviceScratchFolder : public test::ScratchFolder {
 public:
  // Writes an executable shell script `name` into the folder.
  std::string script(const std::string& name, const std::string& body) const {
    const std::string scriptPath = write(name, "#!/bin/sh\n" + body + "\n");
    ::chmod(scriptPath.c_str(), 0755);
    return scriptPath;
  }
};

// An environment holding exactly `variables`.
inline EnvironmentLookup environmentOf(std::map<std::string, std::string> variables) {
  return [variables = std::move(variables)](const std::string& name) -> std::optional<std::string> {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

// The system's devices under `variables`, giving a stalled device up
// after `stallLimit` and killing a stalled print command `endGrace` after
// asking it to end.
inline std::unique_ptr<OutputDevices> devicesWith(std::map<std::string, std::string> variables,
                                                  std::chrono::milliseconds stallLimit = std::chrono::milliseconds(300),
                                                  std::chrono::milliseconds endGrace = std::chrono::milliseconds(200)) {
  OutputDeviceOptions options;
  options.environment = environmentOf(std::move(variables));
  options.stallLimit = stallLimit;
  options.endGrace = endGrace;
  return makeSystemOutputDevices(std::move(options));
}

// Every byte value, then a report's line ends and page break: what a job
// must carry unchanged.
inline std::string everyByteValue() {
  std::string bytes;
  for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
  return bytes + "TOTALS\r\n\x0C\x0D";
}

}  // namespace tk::testing
