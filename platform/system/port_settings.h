// What each port is on this machine, read from the environment:
//   TALLYKEEPER_LPT1 ... TALLYKEEPER_LPT4  a device path, or "|command args"
//   TALLYKEEPER_COM1 ... TALLYKEEPER_COM4  a serial device path
// Leading and trailing blanks of a setting are ignored. A command is split
// on blanks and tabs (no quoting, no shell). An unset TALLYKEEPER_LPT1 means
// "|lp" when lp is on the PATH; every other unset port, and a setting that
// is empty or blank (LPT1's included), is no port at all.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/output_devices.h"

namespace tk {

// Looks up one environment variable; nothing when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The process's own environment.
EnvironmentLookup processEnvironment();

struct PortSetting {
  enum class Kind { None, Device, Command };
  Kind kind = Kind::None;
  std::string devicePath;             // Device
  std::vector<std::string> command;   // Command: the program and its arguments, never empty
};

// The name of the variable that configures `port`: "TALLYKEEPER_LPT2".
std::string portVariable(const Port& port);

// The setting of `port` under `environment`, with LPT1's default. A
// command setting with no program ("|" alone) is no port.
PortSetting portSettingOf(const Port& port, const EnvironmentLookup& environment);

}  // namespace tk
