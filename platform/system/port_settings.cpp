// Port settings from the environment.
#include "platform/system/port_settings.h"

#include <cstdlib>
#include <string_view>

#include "platform/system/program_search.h"
#include "platform/values/fixed_text.h"

namespace tk {

namespace {

// Turns a port's environment variable into a PortSetting. The variable is read through the lookup
// handed to portSettingOf, and processEnvironment supplies one backed by getenv. A value that is
// present goes to settingFromText, where the first character after trimming decides between
// command and device path. The search for lp runs only when the variable is absent.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string> splitOnBlanks(std::string_view text) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && isBlank(text[at])) ++at;
    const size_t start = at;
    while (at < text.size() && !isBlank(text[at])) ++at;
    // False only when blanks ran to the end of the text, so no empty word is stored.
    if (at > start) words.emplace_back(text.substr(start, at - start));
  }
  return words;
}

PortSetting settingFromText(const Port& port, std::string_view text) {
  PortSetting setting;
  text = trimBlanksAndTabs(text);
  if (text.empty()) return setting;
  if (text.front() == '|') {
    // A serial port is a device only; a command there is no port.
    if (port.kind != Port::Kind::Printer) return setting;
    setting.command = splitOnBlanks(text.substr(1));
    if (!setting.command.empty()) setting.kind = PortSetting::Kind::Command;
    return setting;
  }
  setting.kind = PortSetting::Kind::Device;
  setting.devicePath = std::string(text);
  return setting;
}

}  // namespace

EnvironmentLookup processEnvironment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    // Copied, because a later change to the environment may overwrite what getenv points to.
    return std::string(value);
  };
}

std::string portVariable(const Port& port) { return "TALLYKEEPER_" + port.name(); }

PortSetting portSettingOf(const Port& port, const EnvironmentLookup& environment) {
  // Tests presence, not content: a variable set to "" returns here and so switches off the lp
  // default.
  if (const std::optional<std::string> text = environment(portVariable(port))) return settingFromText(port, *text);
  const bool isFirstPrinter = port.kind == Port::Kind::Printer && port.number == 1;
  // The path found is not kept; the command holds the bare name.
  if (isFirstPrinter && findProgram("lp", environment("PATH"))) {
    PortSetting setting;
    setting.kind = PortSetting::Kind::Command;
    setting.command = {"lp"};
    return setting;
  }
  return PortSetting{};
}

}  // namespace tk
