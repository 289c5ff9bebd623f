// How PC text colours show on a terminal. A PC attribute holds the
// background in its high nibble and the foreground in its low nibble, each
// in the PC order (black, blue, green, cyan, red, magenta, brown, light
// grey, then the bright versions); terminals number their colours in the
// ANSI order (black, red, green, yellow, blue, magenta, cyan, white).
#pragma once

#include "platform/display/screen.h"

namespace tk::pc_colours {

// The terminal colour number (0..15) of a PC colour (0..15).
constexpr int terminalColour(int pcColour) {
  constexpr int kBase[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kBase[pcColour & 7] + (pcColour & 8);
}

struct TerminalStyle {
  int foreground = -1;  // a terminal colour number, -1 for the terminal's own
  int background = -1;
  bool bold = false;
  bool reverse = false;
  friend bool operator==(const TerminalStyle&, const TerminalStyle&) = default;
};

// How `attr` shows on a terminal of `colours` colours. With 16 or more the
// colours are exact. With 8, a bright foreground is the normal colour in
// bold and a bright background is shown as the normal one. Without colours,
// a background other than black is reverse video and a bright foreground
// is bold.
TerminalStyle styleFor(Attr attr, int colours);

}  // namespace tk::pc_colours
