// The rules that turn terminal input into the window service's codes.
#include "platform/terminal/input_decoder.h"

#include "platform/display/cp437.h"
#include "platform/display/keys.h"
#include "platform/display/screen.h"

namespace tk {
namespace {

constexpr size_t kLongestSequence = 32;

bool isLetter(char32_t ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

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

// An Esc, or Esc and '[', that nothing completed: the keys they were.
void InputDecoder::closeSequence() {
  if (state_ == State::Escape) {
    emit(key::kEsc);
  } else if (state_ == State::Csi && sequence_.empty()) {
    emit(key::kEsc);
    emit('[');
  }
  state_ = State::Normal;
  sequence_.clear();
}

void InputDecoder::character(char32_t ch, Time now) {
  switch (state_) {
    case State::Normal:
      typed(ch);
      return;
    case State::Escape:
      if (isLetter(ch)) {
        state_ = State::Normal;
        emit(key::altLetter(static_cast<char>(ch)));
      } else if (ch == '[') {
        state_ = State::Csi;
        sequence_.clear();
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
      } else if (ch >= 0x20 && ch <= 0x3F && sequence_.size() < kLongestSequence) {
        sequence_ += ch;  // parameters of a sequence no key table knows
      } else {
        // Its final byte: an unknown key, dropped whole.
        state_ = State::Normal;
        sequence_.clear();
        if (ch < 0x40 || ch > 0x7E) typed(ch);
      }
      return;
    case State::SgrMouse:
      if ((ch >= '0' && ch <= '9') || ch == ';') {
        if (sequence_.size() < kLongestSequence) sequence_ += ch;
      } else {
        const std::u32string fields = std::move(sequence_);
        state_ = State::Normal;
        sequence_.clear();
        if (ch == 'M' || ch == 'm') sgrMouseDone(fields, ch == 'm', now);
      }
      return;
    case State::X10Mouse:
      sequence_ += ch;
      if (sequence_.size() == 3) {
        const int code = static_cast<int>(sequence_[0]) - 32;
        const int col = static_cast<int>(sequence_[1]) - 32;
        const int row = static_cast<int>(sequence_[2]) - 32;
        state_ = State::Normal;
        sequence_.clear();
        if (code >= 0 && col >= 1 && row >= 1) terminalMouse(code, (code & 3) == 3 && (code & 64) == 0, row, col, now);
      }
      return;
  }
}

void InputDecoder::sgrMouseDone(std::u32string_view text, bool released, Time now) {
  int fields[3] = {0, 0, 0};
  int field = 0;
  for (char32_t ch : text) {
    if (ch == ';') {
      if (++field > 2) return;
    } else {
      fields[field] = fields[field] * 10 + static_cast<int>(ch - '0');
    }
  }
  if (field != 2) return;
  terminalMouse(fields[0], released, fields[2], fields[1], now);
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
  // of it; only an Esc (or Esc '[') that nothing followed stands alone.
  if (state_ == State::Escape || (state_ == State::Csi && sequence_.empty())) closeSequence();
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
