// The input rules: characters and control characters, Esc against
// Alt+letter, refused characters, the key sequences of the common
// terminals, double clicks, held buttons, and hostile input.
#include "platform/terminal/input_decoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/display/keys.h"

namespace tk {
namespace {

using namespace std::chrono_literals;

class InputDecoderTest : public ::testing::Test {
 protected:
  InputDecoder decoder;
  InputDecoder::Time start = std::chrono::steady_clock::now();

  void feed(std::u32string_view text) {
    for (char32_t ch : text) decoder.character(ch, start);
    decoder.inputDrained();
  }
  std::vector<int> typed(std::u32string_view text) {
    feed(text);
    return keys();
  }
  std::vector<int> keys() {
    std::vector<int> out;
    while (auto event = decoder.take()) out.push_back(event->key);
    return out;
  }
  std::vector<InputEvent> events() {
    std::vector<InputEvent> out;
    while (auto event = decoder.take()) out.push_back(*event);
    return out;
  }
  void press(MouseButton button, int row, int col, std::chrono::milliseconds at) {
    decoder.mouse({button, MouseAction::Press, row, col}, start + at);
  }
  void release(std::chrono::milliseconds at) { decoder.mouse({MouseButton::None, MouseAction::Release, 0, 0}, start + at); }
};

TEST_F(InputDecoderTest, CharactersBecomeKeys) {
  struct Case {
    std::u32string text;
    std::vector<int> keys;
  };
  const Case cases[] = {
      {U"a", {'a'}},
      {U"\r", {key::kEnter}},
      {U"\n", {key::kEnter}},
      {U"\t", {key::kTab}},
      {U"\x7f", {key::kBackspace}},
      {U"\b", {key::kBackspace}},
      {U"é£½", {0x82, 0x9C, 0xAB}},
      {U"⌂", {0x7F}},                                      // the house is a printable byte
      {U"€", {key::kUnmappable}},
      {U"♣", {key::kUnmappable}},                          // its byte is a control byte, not a key
      {U"\x01\x1a", {}},                                   // other control characters mean nothing
      {U"\x1b", {key::kEsc}},
      {U"\x1b" U"f", {key::altLetter('f')}},
      {U"\x1b" U"F", {key::altLetter('F')}},
      {U"\x1b" U"z", {key::kAltA + 25}},
      {U"\x1b" U"1", {key::kEsc, '1'}},                    // Esc and a non-letter stay two keys
      {U"\x1b\x1b", {key::kEsc, key::kEsc}},
      {U"\x1b\x1b" U"x", {key::kEsc, key::altLetter('x')}},
      {U"\x1b\r", {key::kEsc, key::kEnter}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(typed(c.text), c.keys) << "case " << &c - cases;
  }
}

TEST_F(InputDecoderTest, NamedKeysAndMouseCloseAnOpenEsc) {
  decoder.character(27, start);
  decoder.namedKey(key::kUp, start);
  EXPECT_EQ(keys(), (std::vector<int>{key::kEsc, key::kUp}));
  decoder.character(27, start);
  press(MouseButton::Right, 3, 4, 0ms);
  EXPECT_EQ(keys(), (std::vector<int>{key::kEsc, key::kMouseRight}));
  decoder.character(27, start);
  EXPECT_TRUE(decoder.sequenceOpen());
  EXPECT_EQ(keys(), std::vector<int>{}) << "Esc waits for what comes with it";
  decoder.inputDrained();
  EXPECT_EQ(keys(), std::vector<int>{key::kEsc});
}

TEST_F(InputDecoderTest, TerminalMouseReportsBecomeEventsAtScreenCells) {
  struct Case {
    std::u32string text;
    std::vector<int> keys;
  };
  const Case cases[] = {
      {U"\x1b[<0;10;5M\x1b[<0;10;5m", {key::kMouseLeft}},        // SGR: button;column;row
      {U"\x1b[<2;10;5M\x1b[<2;10;5m", {key::kMouseRight}},
      {U"\x1b[<1;10;5M\x1b[<1;10;5m", {}},                       // the middle button means nothing
      {U"\x1b[<64;10;5M\x1b[<65;10;5M", {key::kMouseWheelUp, key::kMouseWheelDown}},
      {U"\x1b[<66;10;5M", {}},                                   // a sideways wheel
      {U"\x1b[<0;81;5M\x1b[<0;81;5m", {}},                       // right of the screen
      {U"\x1b[<0;10;26M\x1b[<0;10;26m", {}},                     // below it
      {U"\x1b[<16;10;5M\x1b[<16;10;5m", {key::kMouseLeft}},      // with Ctrl held
      {U"\x1b[M !!\x1b[M#!!", {key::kMouseLeft}},                 // X10: 32 + button, column, row
      {U"\x1b[M\x60!!", {key::kMouseWheelUp}},
      {U"\x1b[1;5Ax", {'x'}},                                     // an unknown key is dropped whole
      {U"\x1b[", {key::kEsc, '['}},                               // Alt+[ stays what it was
  };
  for (const Case& c : cases) {
    EXPECT_EQ(typed(c.text), c.keys) << "case " << &c - cases;
    decoder.mouse({MouseButton::None, MouseAction::Release, 0, 0}, start);
    start += 1s;  // no double clicks across cases
  }
  typed(U"\x1b[<0;10;5M");
  EXPECT_FALSE(decoder.sequenceOpen());
  typed(U"\x1b[<0;1");
  EXPECT_TRUE(decoder.sequenceOpen()) << "the rest of a report is still to come";
  typed(U"0;5m");
  EXPECT_FALSE(decoder.sequenceOpen());
}

// The sequences that xterm, tmux and screen, the Linux console and rxvt
// send for the editing and function keys, each read whatever the terminal
// type named.
TEST_F(InputDecoderTest, EditingAndFunctionKeysOfTheCommonTerminals) {
  struct Case {
    const char* terminal;
    std::u32string text;
    int key;
  };
  const Case cases[] = {
      {"xterm", U"\x1b[H", key::kHome},          {"xterm", U"\x1b[F", key::kEnd},
      {"xterm", U"\x1bOH", key::kHome},          {"xterm", U"\x1bOF", key::kEnd},
      {"xterm", U"\x1b[1;1H", key::kHome},       {"xterm", U"\x1b[A", key::kUp},
      {"xterm", U"\x1bOB", key::kDown},          {"xterm", U"\x1b[C", key::kRight},
      {"xterm", U"\x1bOD", key::kLeft},          {"xterm", U"\x1b[2~", key::kInsert},
      {"xterm", U"\x1b[3~", key::kDelete},       {"xterm", U"\x1b[5~", key::kPgUp},
      {"xterm", U"\x1b[6~", key::kPgDn},         {"xterm", U"\x1b[5;5~", key::kCtrlPgUp},
      {"xterm", U"\x1b[6;5~", key::kCtrlPgDn},   {"xterm", U"\x1bOP", key::kF1},
      {"xterm", U"\x1bOS", key::kF1 + 3},        {"xterm", U"\x1b[15~", key::kF1 + 4},
      {"xterm", U"\x1b[17~", key::kF1 + 5},      {"xterm", U"\x1b[21~", key::kF10},
      {"xterm", U"\x1b[23~", key::kF1 + 10},     {"xterm", U"\x1b[24~", key::kF1 + 11},
      {"xterm", U"\x1b[Z", key::kShiftTab},      {"xterm", U"\x1bOM", key::kEnter},
      {"tmux", U"\x1b[1~", key::kHome},          {"tmux", U"\x1b[4~", key::kEnd},
      {"tmux", U"\x1bOA", key::kUp},             {"tmux", U"\x1b[5~", key::kPgUp},
      {"linux", U"\x1b[1~", key::kHome},         {"linux", U"\x1b[4~", key::kEnd},
      {"linux", U"\x1b[[A", key::kF1},           {"linux", U"\x1b[[E", key::kF1 + 4},
      {"linux", U"\x1b[3~", key::kDelete},       {"rxvt", U"\x1b[7~", key::kHome},
      {"rxvt", U"\x1b[8~", key::kEnd},           {"rxvt", U"\x1b[5^", key::kCtrlPgUp},
      {"rxvt", U"\x1b[6^", key::kCtrlPgDn},      {"rxvt", U"\x1b[11~", key::kF1},
      {"rxvt", U"\x1b[14~", key::kF1 + 3},       {"rxvt", U"\x1b[2~", key::kInsert},
  };
  for (const Case& c : cases) {
    // Each sequence, and the sequence between two typed letters.
    EXPECT_EQ(typed(c.text), std::vector<int>{c.key}) << c.terminal << ", case " << &c - cases;
    EXPECT_EQ(typed(U"a" + c.text + U"b"), (std::vector<int>{'a', c.key, 'b'})) << c.terminal << ", case " << &c - cases;
  }
}

TEST_F(InputDecoderTest, KeysWithModifiersTheProgramDoesNotKnowAreDropped) {
  const std::u32string cases[] = {U"\x1b[1;5H", U"\x1b[3;2~", U"\x1b[5;3~", U"\x1bO5A", U"\x1b[7^",
                                  U"\x1b[99~",   U"\x1bOa",    U"\x1b[[F",   U"\x1b[?1;2c"};
  for (const std::u32string& text : cases) {
    EXPECT_EQ(typed(text + U"x"), std::vector<int>{'x'}) << "case " << &text - cases;
  }
  EXPECT_EQ(typed(U"\x1bO"), std::vector<int>{key::altLetter('O')}) << "Esc O with nothing after it";
  EXPECT_EQ(typed(U"\x1bO\r"), (std::vector<int>{key::altLetter('O'), key::kEnter}));
}

// What a hostile or broken terminal may send: numbers past any integer,
// sequences without end. Each is dropped and what follows is read as ever.
TEST_F(InputDecoderTest, OverlongNumbersAndSequencesAreDroppedAndInputGoesOn) {
  const std::u32string longDigits(40, U'9');
  const std::u32string cases[] = {
      U"\x1b[<0;99999999999;5M",                      // a column past any int
      U"\x1b[<0;5;99999999999999999999M",
      U"\x1b[<99999999999;5;5M",
      U"\x1b[<0;" + longDigits + U";5M",               // longer than any sequence
      U"\x1b[" + longDigits + U"~",
      U"\x1b[5" + std::u32string(40, U';') + U"~",
      U"\x1bO" + longDigits + U"A",
      U"\x1b[M\U0010FFFF\U0010FFFF\U0010FFFF",        // X10 with characters far past the screen
  };
  for (const std::u32string& text : cases) {
    EXPECT_EQ(typed(text + U"x"), std::vector<int>{'x'}) << "case " << &text - cases;
    EXPECT_FALSE(decoder.sequenceOpen());
  }
  // A report that ends in its limits still counts.
  EXPECT_EQ(typed(U"\x1b[<0;0080;0025M"), std::vector<int>{key::kMouseLeft});
}

TEST_F(InputDecoderTest, MouseRowsFollowTheViewAndItsRows) {
  decoder.setView(11, 50);  // the terminal's top row shows screen row 11
  std::vector<int> rows;
  for (const char32_t* text : {U"\x1b[<0;3;1M\x1b[<0;3;1m", U"\x1b[<2;3;30M\x1b[<2;3;30m", U"\x1b[<2;3;41M"}) {
    feed(text);
  }
  for (const InputEvent& event : events()) rows.push_back(event.row);
  EXPECT_EQ(rows, (std::vector<int>{11, 40})) << "terminal row 41 is screen row 51, past the screen";
}

TEST_F(InputDecoderTest, DoubleClickIsTwoLeftPressesOnOneCellWithinTheInterval) {
  press(MouseButton::Left, 5, 10, 0ms);
  release(50ms);
  press(MouseButton::Left, 5, 10, 300ms);
  release(350ms);
  press(MouseButton::Left, 5, 10, 500ms);  // a third press starts over
  release(550ms);
  press(MouseButton::Left, 5, 11, 600ms);  // another cell
  release(650ms);
  press(MouseButton::Left, 5, 11, 1100ms);  // too late
  release(1150ms);
  press(MouseButton::Right, 5, 11, 1200ms);
  release(1250ms);
  std::vector<InputEvent> got = events();
  const std::vector<int> expected = {key::kMouseLeft, key::kMouseDoubleClick, key::kMouseLeft,
                                     key::kMouseLeft, key::kMouseLeft,        key::kMouseRight};
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].key, expected[i]) << i;
  EXPECT_EQ(got[1].row, 5);
  EXPECT_EQ(got[1].col, 10);
}

TEST_F(InputDecoderTest, WheelTurnsAreEvents) {
  press(MouseButton::WheelUp, 2, 3, 0ms);
  press(MouseButton::WheelDown, 2, 3, 10ms);
  EXPECT_EQ(keys(), (std::vector<int>{key::kMouseWheelUp, key::kMouseWheelDown}));
  EXPECT_FALSE(decoder.nextTick().has_value()) << "a wheel turn holds nothing down";
}

TEST_F(InputDecoderTest, AHeldButtonRepeatsUntilReleased) {
  press(MouseButton::Left, 7, 20, 0ms);
  EXPECT_EQ(keys(), std::vector<int>{key::kMouseLeft});
  ASSERT_TRUE(decoder.nextTick().has_value());
  EXPECT_EQ(*decoder.nextTick(), start + InputDecoder::kHoldDelay);

  decoder.tick(start + InputDecoder::kHoldDelay - 1ms);
  EXPECT_EQ(keys(), std::vector<int>{});
  decoder.tick(start + InputDecoder::kHoldDelay);
  decoder.tick(start + InputDecoder::kHoldDelay + InputDecoder::kHoldRepeat);
  // Dragged to another cell: the repeat follows it at once.
  decoder.mouse({MouseButton::Left, MouseAction::Motion, 8, 20}, start + 600ms);
  // A long pause produces one repeat, not a burst.
  decoder.tick(start + 5000ms);
  std::vector<InputEvent> got = events();
  ASSERT_EQ(got.size(), 4u);
  for (const InputEvent& e : got) EXPECT_EQ(e.key, key::kMouseLeftHeld);
  EXPECT_EQ(got[0].row, 7);
  EXPECT_EQ(got[2].row, 8);
  EXPECT_EQ(got[3].row, 8);

  release(5100ms);
  EXPECT_FALSE(decoder.nextTick().has_value());
  decoder.tick(start + 9000ms);
  EXPECT_EQ(keys(), std::vector<int>{});
}

TEST_F(InputDecoderTest, RightButtonHoldsAndMotionWithoutButtonEndsAHold) {
  press(MouseButton::Right, 4, 4, 0ms);
  decoder.tick(start + InputDecoder::kHoldDelay);
  EXPECT_EQ(keys(), (std::vector<int>{key::kMouseRight, key::kMouseRightHeld}));
  decoder.mouse({MouseButton::None, MouseAction::Motion, 4, 5}, start + 500ms);
  EXPECT_FALSE(decoder.nextTick().has_value());
}

}  // namespace
}  // namespace tk
