// Turns what a terminal delivers (typed Unicode characters, keys it has
// named) into the key and mouse codes of the window service: Esc followed
// at once by a letter is Alt+letter, a character is its code page 437 byte
// or refused, the terminal's mouse reports (xterm's SGR form, and the older
// X10 form) become clicks at screen cells, two left presses on one cell
// within the click interval are a double click, and a mouse button held
// down repeats. Unknown escape sequences are dropped whole. Knows nothing
// of curses, so that its rules can be tested on their own.
//
// The editing and function keys are also read from the sequences that the
// common terminals send, whatever the terminal type claims (a terminal type
// names the sequences of one terminal; a multiplexer or a console may send
// others): ESC [ with a number and ~ (1 and 7 Home, 4 and 8 End, 2 Insert,
// 3 Delete, 5 PgUp, 6 PgDn, 11 to 24 the function keys; 5 and 6 with the
// Ctrl modifier ;5, or with rxvt's ^ instead of ~, Ctrl+PgUp and
// Ctrl+PgDn), ESC [ or ESC O with A B C D (arrows), H (Home), F (End),
// ESC O with P Q R S (F1 to F4) and M (the keypad's Enter), ESC [ [ with
// A to E (F1 to F5 of the Linux console), ESC [ Z (Shift+Tab). Sequences
// with other modifiers are keys the program does not know, and are dropped.
// ESC O with nothing after it is Alt+O.
//
// What a terminal sends is not trusted: every number in a sequence is
// capped at kLargestNumber, and a sequence longer than kLongestSequence is
// dropped whole.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display/terminal.h"

namespace tk {

enum class MouseButton { None, Left, Middle, Right, WheelUp, WheelDown };
enum class MouseAction { Press, Release, Motion };

struct MouseReport {
  MouseButton button = MouseButton::None;  // for Motion: the button held, or None
  MouseAction action = MouseAction::Press;
  int row = 0;  // the screen cell, from 1
  int col = 0;
};

class InputDecoder {
 public:
  using Time = std::chrono::steady_clock::time_point;

  // Two left presses on one cell this close together are a double click.
  static constexpr std::chrono::milliseconds kDoubleClickInterval{400};
  // A button held down this long repeats, then at every kHoldRepeat.
  static constexpr std::chrono::milliseconds kHoldDelay{400};
  static constexpr std::chrono::milliseconds kHoldRepeat{100};
  // Limits on what a sequence may hold.
  static constexpr int kLargestNumber = 9999;
  static constexpr size_t kLongestSequence = 32;

  // Which screen rows the terminal shows: terminal row 1 is screen row
  // `firstRow`, and a screen has `rows` rows of 80 columns. Mouse reports
  // outside the screen are dropped (releases excepted).
  void setView(int firstRow, int rows);

  // A character as typed (control characters included: 27 is Esc).
  void character(char32_t ch, Time now);
  // A key the terminal has already named: a code of platform/display/keys.h.
  void namedKey(int code, Time now);
  // A mouse report at a screen cell.
  void mouse(const MouseReport& report, Time now);
  // Nothing more is waiting to be read: an Esc still open stands alone.
  void inputDrained();
  // Produces the repeats of a held button that are due by `now`.
  void tick(Time now);
  // When tick will next have something to produce, if ever.
  std::optional<Time> nextTick() const;

  // The next decoded event.
  std::optional<InputEvent> take();
  // True while an escape sequence is open (more of it may be waiting).
  bool sequenceOpen() const { return state_ != State::Normal; }

 private:
  // Escape: ESC read. Csi: ESC [. Ss3: ESC O. LinuxFunction: ESC [ [.
  enum class State { Normal, Escape, Csi, Ss3, LinuxFunction, SgrMouse, X10Mouse };

  void emit(int key, int row = 0, int col = 0);
  void typed(char32_t ch);
  void closeSequence();
  void collect(char32_t ch);
  void sequenceDone(char32_t final);
  void sgrMouseDone(std::u32string_view text, bool released, Time now);
  void terminalMouse(int buttonCode, bool released, int termRow, int termCol, Time now);
  void leftPress(int row, int col, Time now);

  std::deque<InputEvent> events_;
  State state_ = State::Normal;
  std::u32string sequence_;  // what an open sequence has collected
  bool overlong_ = false;    // the sequence ran past kLongestSequence

  int firstRow_ = 1;
  int rows_ = 25;

  // The last left press, for double clicks.
  bool havePress_ = false;
  bool pressWasDouble_ = false;
  int pressRow_ = 0, pressCol_ = 0;
  Time pressTime_{};

  // The button held down, for repeats.
  MouseButton held_ = MouseButton::None;
  int heldRow_ = 0, heldCol_ = 0;
  Time nextRepeat_{};
};

}  // namespace tk
