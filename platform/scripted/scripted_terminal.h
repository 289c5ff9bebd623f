// A terminal for tests: it replays a script of key and mouse events and
// keeps what the program showed, so that a test can drive any procedure of
// the program unchanged and then read the screen.
//
// Script texts are tokens separated by blanks:
//   key names      F1..F12, Enter, Esc, Tab, Shift+Tab, Up, Down, Left, Right,
//                  Home, End, PgUp, PgDn, Ctrl+PgUp, Ctrl+PgDn, Backspace,
//                  Delete, Insert, Space, Alt+A..Alt+Z
//   typed text     "Food" (in double quotes; \" and \\ inside), each byte a key
//   mouse events   Click@row,col  DoubleClick@row,col  RightClick@row,col
//                  LeftHeld@row,col  RightHeld@row,col  WheelUp@row,col
//                  WheelDown@row,col
// An unknown token is a fault of the test: send() throws std::invalid_argument.
//
// Between the events a script may hold steps that act when the program,
// waiting for input, reads past them: advanceClock() moves a manual clock
// on, snapshot() keeps the screen as the program shows it then (snapshots()).
//
// Events are delivered when the program waits for input. An event sent with
// typeAhead() is also seen by the program's checks for waiting keystrokes
// (keys the user typed while the program was busy); other events are not.
//
// When the program waits for input and the script has run out, nextEvent
// throws ScriptExhausted, whose what() holds the screen as the program
// showed it: a test that does not catch it fails with the screen in its
// report (gtest prints it), and EXPECT_NO_THROW shows it too. run() turns
// it into a value.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/display/terminal.h"

namespace tk {

class ManualClock;

class ScriptExhausted : public std::runtime_error {
 public:
  explicit ScriptExhausted(const std::string& screenDump)
      : std::runtime_error("the script ran out while the program waited for input; the screen:\n" + screenDump),
        screen_(screenDump) {}
  const std::string& screen() const { return screen_; }

 private:
  std::string screen_;
};

class ScriptedTerminal final : public Terminal {
 public:
  struct Tone {
    int hertz;
    int hundredths;
    friend bool operator==(const Tone&, const Tone&) = default;
  };
  struct Point {
    int row;
    int col;
    friend bool operator==(const Point&, const Point&) = default;
  };
  // The screen as the program showed it at one moment, with the cursor and
  // the number of beeps so far.
  struct Snapshot {
    ScreenBuffer screen{25};
    Point cursor{0, 0};
    int beeps = 0;

    std::string text(int row, int col, int width) const;  // UTF-8
    std::string rowText(int row) const { return text(row, 1, ScreenBuffer::kColumns); }
    Attr attrAt(int row, int col) const { return screen.at(row, col).attr; }
    // True when every cell of the rectangle has `attr`.
    bool allAttr(int row, int col, int height, int width, Attr attr) const;
    // True when every cell of the rectangle holds `ch`.
    bool allBytes(int row, int col, int height, int width, uint8_t ch) const;
    std::string dump() const;  // the lines, numbered
  };

  explicit ScriptedTerminal(int availableRows = 50) : availableRows_(availableRows) {}

  // ---- The script ----
  ScriptedTerminal& send(std::string_view script);
  ScriptedTerminal& typeAhead(std::string_view script);
  ScriptedTerminal& type(std::string_view text);  // each byte a typed key
  ScriptedTerminal& event(InputEvent event);
  // Steps: `clock` moves on by `hundredths`; the screen is kept.
  ScriptedTerminal& advanceClock(ManualClock& clock, int hundredths);
  ScriptedTerminal& snapshot();
  size_t eventsLeft() const { return script_.size(); }  // the steps too
  // The codes of a script, for comparing with the keys a window reports.
  static std::vector<InputEvent> parse(std::string_view script);

  // Runs `steps`; the screen dump when the script ran out, nothing when
  // the steps ran to their end.
  std::optional<std::string> run(const std::function<void()>& steps);

  // ---- What the program showed ----
  const ScreenBuffer& screen() const { return shown_; }
  int rows() const { return shown_.rows(); }
  // Texts in UTF-8, each code page 437 byte shown as its character.
  std::string rowText(int row) const;
  std::string text(int row, int col, int width) const;
  std::vector<std::string> rectangle(int top, int left, int height, int width) const;
  std::vector<std::string> lines() const;
  std::string dump() const;  // the lines, numbered, with the cursor
  Attr attrAt(int row, int col) const { return shown_.inside(row, col) ? shown_.at(row, col).attr : 0; }
  Point cursor() const { return cursor_; }  // {0, 0} when hidden
  int presentCount() const { return presents_; }
  // The snapshots the script's steps took, in order.
  const std::vector<Snapshot>& snapshots() const { return snapshots_; }

  // ---- Sound and the pointer ----
  const std::vector<Tone>& tones() const { return tones_; }
  int beepCount() const;  // the tones of 150 Hz for 16 hundredths
  std::optional<Point> pointer() const { return pointer_; }
  const std::vector<Point>& pointerPlacements() const { return pointerPlacements_; }

  // ---- Terminal ----
  void present(const ScreenBuffer& screen, int cursorRow, int cursorCol) override;
  std::optional<InputEvent> nextEvent(bool wait) override;
  void tone(int hertz, int hundredths) override { tones_.push_back(Tone{hertz, hundredths}); }
  void placePointer(int row, int col) override;
  int availableRows() const override { return availableRows_; }

 private:
  struct ClockStep {
    ManualClock* clock;
    int hundredths;
  };
  struct SnapshotStep {};
  struct Scripted {
    std::variant<InputEvent, ClockStep, SnapshotStep> step;
    bool typedAhead;
  };
  void add(std::string_view script, bool typedAhead);

  int availableRows_;
  std::deque<Scripted> script_;
  ScreenBuffer shown_{25};
  Point cursor_{0, 0};
  int presents_ = 0;
  std::vector<Tone> tones_;
  std::optional<Point> pointer_;
  std::vector<Point> pointerPlacements_;
  std::vector<Snapshot> snapshots_;
};

}  // namespace tk
