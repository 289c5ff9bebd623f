// The system's output devices: each port resolved from its setting to a
// print command, a printer device or a serial device; files as output files.
#include "platform/system/output_devices.h"

#include "platform/system/device_port.h"
#include "platform/system/print_command.h"
#include "platform/system/program_search.h"
#include "platform/system/output_file.h"
#include "platform/system/system_output_devices.h"
#include "platform/values/file_code.h"

namespace tk {

namespace {

Error noSettingError(const Port& port) {
  return Error{FileCode::FileNotFound, port.name() + " is not set up (" + portVariable(port) + ")"};
}

Error commandNotFoundError(const std::string& program) {
  return Error{FileCode::FileNotFound, "The print command " + program + " is not on the PATH"};
}

// Nothing is cached: printerReady() and openPort() each work out the port's setting anew through
// options_.environment, so a changed variable counts from the next call, and a port that tested
// ready can still fail to open.
class SystemOutputDevices final : public OutputDevices {
 public:
  explicit SystemOutputDevices(OutputDeviceOptions options) : options_(std::move(options)) {}

  bool printerReady(const Port& port) override {
    const PortSetting setting = portSettingOf(port, options_.environment);
    switch (setting.kind) {
      case PortSetting::Kind::None: return false;
      // Only the lookup is made here and no command is started, so a program that is found but
      // fails when run still tests ready.
      case PortSetting::Kind::Command: return programOf(setting).has_value();
      case PortSetting::Kind::Device: return deviceReady(setting.devicePath);
    }
    return false;
  }

  Result<std::unique_ptr<OutputSink>> openPort(const Port& port) override {
    const PortSetting setting = portSettingOf(port, options_.environment);
    switch (setting.kind) {
      case PortSetting::Kind::None: return noSettingError(port);
      case PortSetting::Kind::Command: {
        const std::optional<std::string> program = programOf(setting);
        // Both programOf() and this message take front(), so a Command setting must hold at least
        // one word; with the words "lp" and "-s", the program looked up and named here is "lp".
        if (!program) return commandNotFoundError(setting.command.front());
        return startPrintCommand(*program, setting.command, {options_.stallLimit, options_.endGrace});
      }
      case PortSetting::Kind::Device:
        // This has to come before either open below, because a setting may name a regular file and
        // the job would be appended to it. Without protectedFiles in the options the test is
        // skipped.
        if (options_.protectedFiles && reachesProtectedFile(*options_.protectedFiles, setting.devicePath)) {
          return fileError(FileCode::AccessDenied);
        }
        if (port.kind == Port::Kind::Serial) return openSerialDevice(setting.devicePath, options_.stallLimit);
        return openPrinterDevice(setting.devicePath, options_.stallLimit);
    }
    // Reached only with a kind that none of the cases handles; the answer is then the same as for
    // a port without a setting.
    return noSettingError(port);
  }

  Result<std::unique_ptr<OutputSink>> createFile(const std::string& path) override {
    return createOutputFile(path, options_.protectedFiles, options_.stallLimit);
  }

 private:
  // The command's program is found along the PATH of the settings, so the
  // readiness test and the start agree on what runs.
  std::optional<std::string> programOf(const PortSetting& setting) const {
    return findProgram(setting.command.front(), options_.environment("PATH"));
  }

  OutputDeviceOptions options_;
};

}  // namespace

std::unique_ptr<OutputDevices> makeSystemOutputDevices(OutputDeviceOptions options) {
  return std::make_unique<SystemOutputDevices>(std::move(options));
}

std::unique_ptr<OutputDevices> makeSystemOutputDevices(ProtectedFiles protectedFiles) {
  OutputDeviceOptions options;
  // The other options keep their defaults; filling this one turns on the check in openPort() and
  // gives createFile() a guard to pass on.
  options.protectedFiles = std::move(protectedFiles);
  return makeSystemOutputDevices(std::move(options));
}

}  // namespace tk
