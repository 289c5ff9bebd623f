// The rules that turn terminal input into the window service's codes.
#include "platform/terminal/input_decoder.h"

#include <algorithm>
#include <vector>

#include "platform/display/cp437.h"
#include "platform/display/keys.h"
#include "platform/display/screen.h"

namespace tk {
namespace {

bool isLetter(char32_t ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }
bool isParameter(char32_t ch) { return ch >= 0x20 && ch <= 0x3F; }  // digits, ';' and the like
bool isFinal(char32_t ch) { return ch >= 0x40 && ch <= 0x7E; }

// The numbers of a sequence's parameters ("5;5" is 5 and 5; an empty one
// is 0), each capped at the decoder's largest number; nothing when the
// parameters hold anything but digits and ';'.
std::optional<std::vector<int>> numbers(std::u32string_view text) {
  std::vector<int> out{0};
  for (char32_t ch : text) {
    if (ch == ';') {
      out.push_back(0);
    } else if (ch >= '0' && ch <= '9') {
      int& n = out.back();
      n = std::min(n * 10 + static_cast<int>(ch - '0'), InputDecoder::kLargestNumber);
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// The modifier of a key sequence: 1 (none) when absent; Ctrl is 5.
int modifierOf(const std::vector<int>& params) { return params.size() >= 2 ? params[1] : 1; }
constexpr int kNoModifier = 1;
constexpr int kCtrl = 5;

// ESC [ number ~, and rxvt's ESC [ number ^ (the key with Ctrl).
std::optional<int> numberedKey(int number, int modifier) {
  if (modifier == kCtrl && number == 5) return key::kCtrlPgUp;
  if (modifier == kCtrl && number == 6) return key::kCtrlPgDn;
  if (modifier != kNoModifier) return std::nullopt;
  switch (number) {
    case 1: case 7: return key::kHome;
    case 2: return key::kInsert;
    case 3: return key::kDelete;
    case 4: case 8: return key::kEnd;
    case 5: return key::kPgUp;
    case 6: return key::kPgDn;
    case 11: case 12: case 13: case 14: case 15: return key::kF1 + (number - 11);
    case 17: case 18: case 19: case 20: case 21: return key::kF1 + 5 + (number - 17);
    case 23: case 24: return key::kF1 + 10 + (number - 23);
    default: return std::nullopt;
  }
}

// The cursor keys and Home and End, after ESC [ or ESC O.
std::optional<int> cursorKey(char32_t final) {
  switch (final) {
    case 'A': return key::kUp;
    case 'B': return key::kDown;
    case 'C': return key::kRight;
    case 'D': return key::kLeft;
    case 'H': return key::kHome;
    case 'F': return key::kEnd;
    default: return std::nullopt;
  }
}

std::optional<int> csiKey(const std::vector<int>& params, char32_t final) {
  if (final == '~') return numberedKey(params[0], modifierOf(params));
  if (final == '^') return params.size() == 1 ? numberedKey(params[0], kCtrl) : std::nullopt;
  if (final == 'Z' && params.size() == 1 && params[0] == 0) return key::kShiftTab;
  // ESC [ A, and ESC [ 1 ; 1 A with its modifier spelled out.
  if (params[0] > 1 || modifierOf(params) != kNoModifier) return std::nullopt;
  return cursorKey(final);
}

std::optional<int> ss3Key(const std::vector<int>& params, char32_t final) {
  if (params.size() > 1 || params[0] > 1) return std::nullopt;  // a modifier: a key the program does not know
  if (final >= 'P' && final <= 'S') return key::kF1 + static_cast<int>(final - 'P');
  if (final == 'M') return key::kEnter;
  return cursorKey(final);
}

// A character of an X10 mouse report as a number (its code less 32).
int x10Number(char32_t ch) {
  return static_cast<int>(std::min<char32_t>(ch, InputDecoder::kLargestNumber + 32)) - 32;
}

}  // namespace

void InputDecoder::setView(int firstRow, int rows) {
  firstRow_ = firstRow;
  rows_ = rows;
}

void InputDecoder::emit(int key, int row, int col) { events_.push_back(InputEvent{key, row, col}); }

void InputDecoder::typed(char32_t ch) {
  switch (ch) {
    case 27: state_ = State::Escape; return;
    case '\r':
    case '\n': emit(key::kEnter); return;
    case '\t': emit(key::kTab); return;
    case 8:
    case 127: emit(key::kBackspace); return;
    default: break;
  }
  if (ch < 32) return;  // other control characters mean nothing here
  std::optional<uint8_t> byte = cp437::fromUnicode(ch);
  emit(byte && *byte >= 32 ? *byte : key::kUnmappable);
}

// An Esc, Esc '[' or Esc 'O' that nothing completed: the keys they were.
void InputDecoder::closeSequence() {
  if (state_ == State::Escape) {
    emit(key::kEsc);
  } else if (state_ == State::Csi && sequence_.empty() && !overlong_) {
    emit(key::kEsc);
    emit('[');
  } else if (state_ == State::Ss3 && sequence_.empty() && !overlong_) {
    emit(key::altLetter('O'));
  }
  state_ = State::Normal;
  sequence_.clear();
  overlong_ = false;
}

void InputDecoder::collect(char32_t ch) {
  if (sequence_.size() < kLongestSequence)
    sequence_ += ch;
  else
    overlong_ = true;
}

// The final byte of an ESC [ or ESC O sequence: its key, or nothing.
void InputDecoder::sequenceDone(char32_t final) {
  const State state = state_;
  const std::optional<std::vector<int>> params = overlong_ ? std::nullopt : numbers(sequence_);
  state_ = State::Normal;
  sequence_.clear();
  overlong_ = false;
  if (!params) return;
  const std::optional<int> code = state == State::Csi ? csiKey(*params, final) : ss3Key(*params, final);
  if (code) emit(*code);
}

void InputDecoder::character(char32_t ch, Time now) {
  switch (state_) {
    case State::Normal:
      typed(ch);
      return;
    case State::Escape:
      if (ch == '[') {
        state_ = State::Csi;
        sequence_.clear();
      } else if (ch == 'O') {
        state_ = State::Ss3;
        sequence_.clear();
      } else if (isLetter(ch)) {
        state_ = State::Normal;
        emit(key::altLetter(static_cast<char>(ch)));
      } else {
        closeSequence();
        typed(ch);
      }
      return;
    case State::Csi:
      if (sequence_.empty() && ch == '<') {
        state_ = State::SgrMouse;
      } else if (sequence_.empty() && ch == 'M') {
        state_ = State::X10Mouse;
      } else if (sequence_.empty() && ch == '[') {
        state_ = State::LinuxFunction;
      } else if (isParameter(ch)) {
        collect(ch);
      } else if (isFinal(ch)) {
        sequenceDone(ch);
      } else {
        // Not part of a sequence: it ends the sequence, unknown, and counts on its own.
        state_ = State::Normal;
        sequence_.clear();
        overlong_ = false;
        typed(ch);
      }
      return;
    case State::Ss3:
      if (isParameter(ch)) {
        collect(ch);
      } else if (isFinal(ch)) {
        sequenceDone(ch);
      } else {
        closeSequence();  // Alt+O, and then what was typed after it
        typed(ch);
      }
      return;
    case State::LinuxFunction:
      state_ = State::Normal;
      if (ch >= 'A' && ch <= 'E') {
        emit(key::kF1 + static_cast<int>(ch - 'A'));
      } else if (!isFinal(ch)) {
        typed(ch);
      }
      return;
    case State::SgrMouse:
      if ((ch >= '0' && ch <= '9') || ch == ';') {
        collect(ch);
      } else {
        const std::u32string fields = std::move(sequence_);
        const bool overlong = overlong_;
        state_ = State::Normal;
        sequence_.clear();
        overlong_ = false;
        if ((ch == 'M' || ch == 'm') && !overlong) sgrMouseDone(fields, ch == 'm', now);
      }
      return;
    case State::X10Mouse:
      sequence_ += ch;
      if (sequence_.size() == 3) {
        const int code = x10Number(sequence_[0]);
        const int col = x10Number(sequence_[1]);
        const int row = x10Number(sequence_[2]);
        state_ = State::Normal;
        sequence_.clear();
        if (code >= 0 && col >= 1 && row >= 1) terminalMouse(code, (code & 3) == 3 && (code & 64) == 0, row, col, now);
      }
      return;
  }
}

void InputDecoder::sgrMouseDone(std::u32string_view text, bool released, Time now) {
  const std::optional<std::vector<int>> fields = numbers(text);
  if (!fields || fields->size() != 3) return;
  terminalMouse((*fields)[0], released, (*fields)[2], (*fields)[1], now);
}

// A report in the terminal's own terms: xterm's button code (low bits the
// button, 32 motion, 64 the wheel), the terminal cell from 1.
void InputDecoder::terminalMouse(int buttonCode, bool released, int termRow, int termCol, Time now) {
  MouseReport report;
  report.row = termRow + firstRow_ - 1;
  report.col = termCol;
  const int button = buttonCode & 3;
  if (buttonCode & 64) {
    if (button > 1 || released) return;  // sideways wheels
    report.button = button == 0 ? MouseButton::WheelUp : MouseButton::WheelDown;
    report.action = MouseAction::Press;
  } else {
    report.button = button == 0 ? MouseButton::Left : button == 1 ? MouseButton::Middle
                                  : button == 2 ? MouseButton::Right : MouseButton::None;
    report.action = (buttonCode & 32) ? MouseAction::Motion : released ? MouseAction::Release : MouseAction::Press;
  }
  const bool inside = report.row >= 1 && report.row <= rows_ && report.col >= 1 &&
                      report.col <= ScreenBuffer::kColumns && termRow >= 1;
  if (inside || report.action == MouseAction::Release) mouse(report, now);
}

void InputDecoder::namedKey(int code, Time /*now*/) {
  closeSequence();
  emit(code);
}

void InputDecoder::leftPress(int row, int col, Time now) {
  const bool isDouble = havePress_ && !pressWasDouble_ && row == pressRow_ && col == pressCol_ &&
                        now - pressTime_ <= kDoubleClickInterval;
  emit(isDouble ? key::kMouseDoubleClick : key::kMouseLeft, row, col);
  havePress_ = true;
  pressWasDouble_ = isDouble;
  pressRow_ = row;
  pressCol_ = col;
  pressTime_ = now;
}

void InputDecoder::mouse(const MouseReport& report, Time now) {
  closeSequence();
  switch (report.action) {
    case MouseAction::Press:
      switch (report.button) {
        case MouseButton::Left:
          leftPress(report.row, report.col, now);
          break;
        case MouseButton::Right:
          emit(key::kMouseRight, report.row, report.col);
          break;
        case MouseButton::WheelUp:
          emit(key::kMouseWheelUp, report.row, report.col);
          return;
        case MouseButton::WheelDown:
          emit(key::kMouseWheelDown, report.row, report.col);
          return;
        case MouseButton::Middle:
        case MouseButton::None:
          return;
      }
      held_ = report.button;
      heldRow_ = report.row;
      heldCol_ = report.col;
      nextRepeat_ = now + kHoldDelay;
      return;
    case MouseAction::Release:
      held_ = MouseButton::None;
      return;
    case MouseAction::Motion:
      if (report.button != MouseButton::Left && report.button != MouseButton::Right) {
        held_ = MouseButton::None;
        return;
      }
      if (held_ == report.button && (report.row != heldRow_ || report.col != heldCol_)) {
        heldRow_ = report.row;
        heldCol_ = report.col;
        emit(held_ == MouseButton::Left ? key::kMouseLeftHeld : key::kMouseRightHeld, heldRow_, heldCol_);
        nextRepeat_ = now + kHoldRepeat;
      }
      return;
  }
}

void InputDecoder::inputDrained() {
  // A mouse report or a key sequence in the middle is completed by the rest
  // of it; only an Esc (or Esc '[', Esc 'O') that nothing followed stands alone.
  const bool bare = sequence_.empty() && !overlong_;
  if (state_ == State::Escape || (state_ == State::Csi && bare) || (state_ == State::Ss3 && bare)) closeSequence();
}

void InputDecoder::tick(Time now) {
  if (held_ == MouseButton::None || now < nextRepeat_) return;
  emit(held_ == MouseButton::Left ? key::kMouseLeftHeld : key::kMouseRightHeld, heldRow_, heldCol_);
  // One repeat per tick: a program that was busy gets no burst of them.
  nextRepeat_ = now + kHoldRepeat;
}

std::optional<InputDecoder::Time> InputDecoder::nextTick() const {
  if (held_ == MouseButton::None) return std::nullopt;
  return nextRepeat_;
}

std::optional<InputEvent> InputDecoder::take() {
  if (events_.empty()) return std::nullopt;
  InputEvent event = events_.front();
  events_.pop_front();
  return event;
}

}  // namespace tk
