// The names of the printer and serial ports: exactly LPT1..LPT4 and
// COM1..COM4, in any letter case, trailing blanks ignored.
#include <cctype>

#include "platform/system/output_devices.h"

namespace tk {

std::string Port::name() const {
  return std::string(kind == Kind::Printer ? "LPT" : "COM") + std::to_string(number);
}

std::optional<Port> portNamed(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  if (name.size() != 4) return std::nullopt;
  std::string prefix;
  for (char c : name.substr(0, 3)) prefix += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const char digit = name[3];
  if (digit < '1' || digit > '4') return std::nullopt;
  if (prefix == "LPT") return Port{Port::Kind::Printer, digit - '0'};
  if (prefix == "COM") return Port{Port::Kind::Serial, digit - '0'};
  return std::nullopt;
}

}  // namespace tk
