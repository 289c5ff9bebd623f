// The program's named colours: the ones that mean the same in every window
// of the program (the field with the focus, a button, a list), so that each
// window says what it shows and a change of the program's look lands in one
// place. A colour that belongs to one window alone (its ground, its bands,
// its shadow on what lies under it) stays with that window's layout.
#pragma once

#include "platform/display/colours.h"

namespace tk::palette {

// The field or button that has the focus; a window's one button that is
// always chosen (the message window's Ok).
inline constexpr Attr kSelected = colour(PcColour::Yellow, PcColour::Red);
// A button without the focus.
inline constexpr Attr kButton = colour(PcColour::White, PcColour::Green);
// The lines of a list, and its line under the cursor.
inline constexpr Attr kList = colour(PcColour::Black, PcColour::LightGrey);
inline constexpr Attr kListHighlight = colour(PcColour::LightGrey, PcColour::Black);

}  // namespace tk::palette
