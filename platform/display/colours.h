// PC text colours by name. An attribute holds the background in its high
// nibble and the foreground in its low nibble; colour(White, Blue) is the
// attribute of white text on blue (1Fh), so that a layout says what it shows
// instead of a bare number.
#pragma once

#include <cstdint>

#include "platform/display/screen.h"

namespace tk {

enum class PcColour : uint8_t {
  Black, Blue, Green, Cyan, Red, Magenta, Brown, LightGrey,
  DarkGrey, LightBlue, LightGreen, LightCyan, LightRed, LightMagenta, Yellow, White,
};

constexpr Attr colour(PcColour foreground, PcColour background) {
  return static_cast<Attr>((static_cast<uint8_t>(background) << 4) | static_cast<uint8_t>(foreground));
}

}  // namespace tk
