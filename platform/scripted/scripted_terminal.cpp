// The scripted terminal: parsing scripts, replaying them and keeping the
// screen the program showed.
#include "platform/scripted/scripted_terminal.h"

#include <cctype>
#include <charconv>
#include <map>

#include "platform/display/cp437.h"
#include "platform/display/keys.h"
#include "platform/values/clock.h"

namespace tk {
namespace {

// Built once, on the first call. The transparent std::less<> lets parse() look up a string_view
// token without first making a std::string of it.
const std::map<std::string, int, std::less<>>& keyNames() {
  static const std::map<std::string, int, std::less<>> names = [] {
    std::map<std::string, int, std::less<>> m{
        {"Enter", key::kEnter},       {"Esc", key::kEsc},           {"Tab", key::kTab},
        {"Shift+Tab", key::kShiftTab}, {"Up", key::kUp},             {"Down", key::kDown},
        {"Left", key::kLeft},         {"Right", key::kRight},       {"Home", key::kHome},
        {"End", key::kEnd},           {"PgUp", key::kPgUp},         {"PgDn", key::kPgDn},
        {"Ctrl+PgUp", key::kCtrlPgUp}, {"Ctrl+PgDn", key::kCtrlPgDn}, {"Backspace", key::kBackspace},
        {"Delete", key::kDelete},     {"Insert", key::kInsert},     {"Space", ' '},
        {"Unmappable", key::kUnmappable}};
    // The F key codes follow one another from kF1, so F1 is kF1 + 0 and F12 is kF1 + 11.
    for (int i = 1; i <= 12; ++i) m["F" + std::to_string(i)] = key::kF1 + i - 1;
    for (char c = 'A'; c <= 'Z'; ++c) m[std::string("Alt+") + c] = key::altLetter(c);
    return m;
  }();
  return names;
}

// The names stand without their cell, since parse() cuts the token at '@' before looking here.
// Being apart from the key names, a bare "Click" is refused as an unknown key and "Enter@1,2" as
// an unknown mouse event.
const std::map<std::string, int, std::less<>>& mouseNames() {
  static const std::map<std::string, int, std::less<>> names{
      {"Click", key::kMouseLeft},          {"DoubleClick", key::kMouseDoubleClick},
      {"RightClick", key::kMouseRight},    {"LeftHeld", key::kMouseLeftHeld},
      {"RightHeld", key::kMouseRightHeld}, {"WheelUp", key::kMouseWheelUp},
      {"WheelDown", key::kMouseWheelDown}};
  return names;
}

// Screen bytes as UTF-8; byte 0 shows as a blank.
std::string shownText(std::string bytes) {
  for (char& c : bytes)
    if (c == 0) c = ' ';
  return cp437::toUtf8(bytes);
}

// The number must fill the whole text: for "5x" from_chars stops at the x, short of the end, and
// the token is refused, as are an empty text and a value too large for int. A leading minus is
// accepted, and the value is not compared with the size of the screen.
int number(std::string_view text, std::string_view token) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    throw std::invalid_argument("bad cell in script token: " + std::string(token));
  return value;
}

}  // namespace

// Goes through the script once; each branch leaves `i` just past what it used. A fault throws
// before anything is returned, so the caller never gets part of a script.
std::vector<InputEvent> ScriptedTerminal::parse(std::string_view script) {
  std::vector<InputEvent> events;
  size_t i = 0;
  while (i < script.size()) {
    if (script[i] == ' ' || script[i] == '\n' || script[i] == '\t') {
      ++i;
      continue;
    }
    // A quote opens typed text only where a token would begin. No blank is needed after the
    // closing quote: "ab"Enter gives a, b and Enter, while Enter"ab" is one token and an unknown
    // key.
    if (script[i] == '"') {  // typed text
      ++i;
      bool closed = false;
      while (i < script.size()) {
        char c = script[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // Whatever follows a backslash is taken as it stands, so \" does not close the text and \n
        // is the letter n, not a line break.
        if (c == '\\' && i < script.size()) c = script[i++];
        // Through uint8_t, a byte above 127 stays a positive code even where char is signed.
        events.push_back(InputEvent{static_cast<uint8_t>(c), 0, 0});
      }
      if (!closed) throw std::invalid_argument("unclosed text in script");
      continue;
    }
    size_t end = i;
    while (end < script.size() && script[end] != ' ' && script[end] != '\n' && script[end] != '\t') ++end;
    const std::string_view token = script.substr(i, end - i);
    i = end;
    // An '@' anywhere makes the token a mouse event; it is not tried as a key name after that.
    const size_t at = token.find('@');
    if (at != std::string_view::npos) {
      const auto name = mouseNames().find(token.substr(0, at));
      const std::string_view cell = token.substr(at + 1);
      const size_t comma = cell.find(',');
      if (name == mouseNames().end() || comma == std::string_view::npos)
        throw std::invalid_argument("unknown mouse event in script: " + std::string(token));
      // For Click@5,12 the cell is "5,12" and the comma at 1 splits it into row 5 and column 12.
      // With a second comma, as in "5,12,3", the column text is "12,3", which number() refuses.
      events.push_back(InputEvent{name->second, number(cell.substr(0, comma), token), number(cell.substr(comma + 1), token)});
      continue;
    }
    const auto name = keyNames().find(token);
    if (name == keyNames().end()) throw std::invalid_argument("unknown key in script: " + std::string(token));
    events.push_back(InputEvent{name->second, 0, 0});
  }
  return events;
}

std::string ScriptedTerminal::Snapshot::text(int row, int col, int width) const {
  return shownText(screen.text(row, col, width));
}

// A rectangle of no height or no width has no cell to differ, so the answer is true.
bool ScriptedTerminal::Snapshot::allAttr(int row, int col, int height, int width, Attr attr) const {
  for (int r = row; r < row + height; ++r)
    for (int c = col; c < col + width; ++c)
      if (screen.at(r, c).attr != attr) return false;
  return true;
}

bool ScriptedTerminal::Snapshot::allBytes(int row, int col, int height, int width, uint8_t ch) const {
  for (int r = row; r < row + height; ++r)
    for (int c = col; c < col + width; ++c)
      if (screen.at(r, c).ch != ch) return false;
  return true;
}

std::string ScriptedTerminal::Snapshot::dump() const {
  std::string out;
  for (int r = 1; r <= screen.rows(); ++r) out += (r < 10 ? " " : "") + std::to_string(r) + "|" + rowText(r) + "|\n";
  return out;
}

void ScriptedTerminal::add(std::string_view script, bool typedAhead) {
  // The whole script is parsed before the first entry is queued, so a bad token leaves the queue
  // as it was.
  for (const InputEvent& e : parse(script)) script_.push_back(Scripted{e, typedAhead});
}

ScriptedTerminal& ScriptedTerminal::send(std::string_view script) {
  add(script, false);
  return *this;
}

ScriptedTerminal& ScriptedTerminal::typeAhead(std::string_view script) {
  add(script, true);
  return *this;
}

// Nothing is parsed here: quotes, backslashes and blanks each become a key, unlike in send().
ScriptedTerminal& ScriptedTerminal::type(std::string_view text) {
  for (char c : text) script_.push_back(Scripted{InputEvent{static_cast<uint8_t>(c), 0, 0}, false});
  return *this;
}

ScriptedTerminal& ScriptedTerminal::event(InputEvent e) {
  script_.push_back(Scripted{e, false});
  return *this;
}

ScriptedTerminal& ScriptedTerminal::advanceClock(ManualClock& clock, int hundredths) {
  // The queue holds the clock's address, so the clock must live until the step has been replayed.
  script_.push_back(Scripted{ClockStep{&clock, hundredths}, false});
  return *this;
}

ScriptedTerminal& ScriptedTerminal::snapshot() {
  script_.push_back(Scripted{SnapshotStep{}, false});
  return *this;
}

// Other exceptions pass through to the caller. An empty result does not mean the script was used
// up; eventsLeft() tells that.
std::optional<std::string> ScriptedTerminal::run(const std::function<void()>& steps) {
  try {
    steps();
  } catch (const ScriptExhausted& exhausted) {
    return exhausted.screen();
  }
  return std::nullopt;
}

void ScriptedTerminal::present(const ScreenBuffer& screen, int cursorRow, int cursorCol) {
  shown_ = screen;
  cursor_ = Point{cursorRow, cursorCol};
  ++presents_;
}

// Carries out the steps it meets until an event can be returned. After typeAhead("Up"), snapshot()
// and send("Enter"), a check without waiting gets Up and the next check nothing, as the snapshot
// step is in front; a wait then takes the snapshot and returns Enter. Steps at the very end of a
// script still run before the throw.
std::optional<InputEvent> ScriptedTerminal::nextEvent(bool wait) {
  for (;;) {
    if (script_.empty()) {
      if (wait) throw ScriptExhausted(dump());
      return std::nullopt;
    }
    // Steps are never typed ahead: only a wait reads past them.
    if (!wait && !script_.front().typedAhead) return std::nullopt;
    // A copy, because pop_front() destroys the entry that the code below still reads.
    const Scripted front = script_.front();
    script_.pop_front();
    if (const auto* step = std::get_if<ClockStep>(&front.step)) {
      step->clock->advance(step->hundredths);
    } else if (std::holds_alternative<SnapshotStep>(front.step)) {
      snapshots_.push_back(Snapshot{shown_, cursor_, beepCount()});
    } else {
      return std::get<InputEvent>(front.step);
    }
  }
}

// The latest position replaces the one before, while the list keeps every placement in order.
void ScriptedTerminal::placePointer(int row, int col) {
  pointer_ = Point{row, col};
  pointerPlacements_.push_back(*pointer_);
}

int ScriptedTerminal::beepCount() const {
  int count = 0;
  for (const Tone& t : tones_)
    if (t.hertz == 150 && t.hundredths == 16) ++count;
  return count;
}

std::string ScriptedTerminal::rowText(int row) const { return shownText(shown_.rowText(row)); }

std::string ScriptedTerminal::text(int row, int col, int width) const {
  return shownText(shown_.text(row, col, width));
}

std::vector<std::string> ScriptedTerminal::rectangle(int top, int left, int height, int width) const {
  std::vector<std::string> out;
  for (int r = top; r < top + height; ++r) out.push_back(text(r, left, width));
  return out;
}

std::vector<std::string> ScriptedTerminal::lines() const { return rectangle(1, 1, shown_.rows(), ScreenBuffer::kColumns); }

std::string ScriptedTerminal::dump() const {
  std::string out;
  for (int r = 1; r <= shown_.rows(); ++r) {
    const std::string number = std::to_string(r);
    out += std::string(number.size() < 2 ? 1 : 0, ' ') + number + "|" + rowText(r) + "|\n";
  }
  // A hidden cursor has row 0 and gets no line.
  if (cursor_.row > 0) out += "cursor at row " + std::to_string(cursor_.row) + ", column " + std::to_string(cursor_.col) + "\n";
  return out;
}

}  // namespace tk
