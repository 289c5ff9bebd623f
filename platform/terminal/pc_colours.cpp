// PC text attributes as terminal colours and video attributes.
#include "platform/terminal/pc_colours.h"

namespace tk::pc_colours {

// Splits the attribute into nibbles and picks one of three tiers by colour count; fields a tier
// leaves unset keep their defaults.
TerminalStyle styleFor(Attr attr, int colours) {
  const int foreground = attr & 0x0F;
  const int background = (attr >> 4) & 0x0F;
  TerminalStyle style;
  if (colours >= 16) {
    style.foreground = terminalColour(foreground);
    style.background = terminalColour(background);
  } else if (colours >= 8) {
    // Attribute 0x1E has foreground 14: 14 & 7 is 6, terminal colour 3, and bold carries the
    // dropped bright bit.
    style.foreground = terminalColour(foreground & 7);
    style.background = terminalColour(background & 7);
    style.bold = (foreground & 8) != 0;
  } else {
    style.bold = (foreground & 8) != 0;
    // Background 8, bright black, masks to 0 and so is not reversed.
    style.reverse = (background & 7) != 0;
  }
  return style;
}

}  // namespace tk::pc_colours
