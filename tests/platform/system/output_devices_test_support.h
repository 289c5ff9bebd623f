// Support for the output devices' tests: a scratch folder, small scripts
// standing in for print commands, an environment of the test's own, and
// reading a file back.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "platform/system/port_settings.h"
#include "platform/system/system_output_devices.h"
#include "platform/values/file_code.h"

namespace tk::testing {

class DeviceScratchFolder {
 public:
  DeviceScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tk-devices-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~DeviceScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  DeviceScratchFolder(const DeviceScratchFolder&) = delete;
  DeviceScratchFolder& operator=(const DeviceScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

  // Writes an executable shell script `name` into the folder.
  std::string script(const std::string& name, const std::string& body) const {
    const std::string scriptPath = file(name);
    std::ofstream(scriptPath) << "#!/bin/sh\n" << body << "\n";
    ::chmod(scriptPath.c_str(), 0755);
    return scriptPath;
  }

 private:
  std::string path_;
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

inline std::string contentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every byte value, then a report's line ends and page break: what a job
// must carry unchanged.
inline std::string everyByteValue() {
  std::string bytes;
  for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
  return bytes + "TOTALS\r\n\x0C\x0D";
}

}  // namespace tk::testing
