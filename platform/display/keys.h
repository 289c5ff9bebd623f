// Key and mouse codes that the window service reports. Printable keys are
// their code page 437 byte (32..255); everything else is 256 or above.
#pragma once

namespace tk::key {

inline constexpr int kNone = 0;
inline constexpr int kEsc = 256;
inline constexpr int kEnter = 257;
inline constexpr int kTab = 258;
inline constexpr int kShiftTab = 259;
inline constexpr int kBackspace = 260;
inline constexpr int kDelete = 261;
inline constexpr int kUp = 262;
inline constexpr int kLeft = 263;
inline constexpr int kRight = 264;
inline constexpr int kHome = 265;
inline constexpr int kEnd = 266;
inline constexpr int kPgUp = 267;
inline constexpr int kPgDn = 268;
inline constexpr int kDown = 269;
inline constexpr int kCtrlPgUp = 270;
inline constexpr int kCtrlPgDn = 271;
inline constexpr int kInsert = 272;
inline constexpr int kUnmappable = 273;  // a typed character without a code page 437 form
inline constexpr int kF1 = 301;  // F1..F12 are 301..312
inline constexpr int kF10 = 310;
inline constexpr int kAltA = 401;  // Alt+A..Alt+Z are 401..426
inline constexpr int kMouseLeft = 4001;
inline constexpr int kMouseDoubleClick = 4002;
inline constexpr int kMouseRight = 4003;
inline constexpr int kMouseWheelUp = 4004;
inline constexpr int kMouseWheelDown = 4005;
inline constexpr int kMouseLeftHeld = 4006;   // left button still down (repeats)
inline constexpr int kMouseRightHeld = 4007;  // right button still down (repeats)
inline constexpr int kResize = 5000;

inline constexpr int altLetter(char letter) {
  return kAltA + ((letter >= 'a' && letter <= 'z') ? letter - 'a' : letter - 'A');
}

}  // namespace tk::key
