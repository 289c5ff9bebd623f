// The curses backend on a pseudo-terminal that plays an xterm: the byte
// sequences of real keys and mouse reports arrive as the service's codes,
// the screen goes out as Unicode in the right colours with only the changed
// cells written, a small terminal gets its notice, a 50-row screen on a
// shorter terminal follows the cursor, and a hangup or a signal ends the
// program with the terminal restored.
#include "platform/terminal/curses_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/terminal/terminal_guard.h"
#include "platform/display/keys.h"

namespace tk {
namespace {

using namespace std::chrono_literals;

// A pseudo-terminal: the test plays the terminal on the master side.
struct Pty {
  int master = -1;
  int slave = -1;

  explicit Pty(int rows = 25, int cols = 80) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) std::abort();
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  }
  ~Pty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  void type(const std::string& bytes) const {
    if (write(master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  }
  // Everything the program has written so far.
  std::string output() const {
    std::string out;
    char buffer[4096];
    for (;;) {
      pollfd fd{master, POLLIN, 0};
      if (poll(&fd, 1, 30) <= 0) break;
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<size_t>(n));
    }
    return out;
  }
  void resize(int rows, int cols) const {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    ioctl(master, TIOCSWINSZ, &size);
    raise(SIGWINCH);  // the test process has no controlling terminal to get it from
  }
};

std::unique_ptr<CursesTerminal> openOn(const Pty& pty) {
  CursesTerminal::Options options;
  options.inputFd = pty.slave;
  options.outputFd = pty.slave;
  options.terminalType = "xterm-256color";
  auto opened = CursesTerminal::open(options);
  if (!opened) {
    ADD_FAILURE() << opened.error().text;
    return nullptr;
  }
  return std::move(opened).value();
}

class CursesTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    terminal = openOn(pty);
    ASSERT_TRUE(terminal);
    pty.output();
  }
  void TearDown() override { terminal.reset(); }

  // The events that `bytes` make, waiting until `expected` of them came
  // (or a second passed), and then a little longer for any extra.
  std::vector<InputEvent> eventsFor(const std::string& bytes, size_t expected) {
    pty.type(bytes);
    std::vector<InputEvent> out;
    auto deadline = std::chrono::steady_clock::now() + (expected == 0 ? 150ms : 1s);
    while (std::chrono::steady_clock::now() < deadline) {
      if (auto event = terminal->nextEvent(false)) {
        out.push_back(*event);
        if (out.size() >= expected) deadline = std::min(deadline, std::chrono::steady_clock::now() + 60ms);
      } else {
        std::this_thread::sleep_for(2ms);
      }
    }
    return out;
  }
  std::vector<int> keysFor(const std::string& bytes, size_t expected) {
    std::vector<int> keys;
    for (const InputEvent& event : eventsFor(bytes, expected)) keys.push_back(event.key);
    return keys;
  }

  Pty pty;
  std::unique_ptr<CursesTerminal> terminal;
};

TEST_F(CursesTerminalTest, KeySequencesBecomeKeyCodes) {
  struct Case {
    const char* bytes;
    std::vector<int> keys;
  };
  const Case cases[] = {
      {"\033OP", {key::kF1}},          {"\033OQ", {key::kF1 + 1}},       {"\033OS", {key::kF1 + 3}},
      {"\033[15~", {key::kF1 + 4}},    {"\033[21~", {key::kF10}},        {"\033[24~", {key::kF1 + 11}},
      {"\033OA", {key::kUp}},          {"\033OB", {key::kDown}},         {"\033OC", {key::kRight}},
      {"\033OD", {key::kLeft}},        {"\033OH", {key::kHome}},         {"\033OF", {key::kEnd}},
      {"\033[5~", {key::kPgUp}},       {"\033[6~", {key::kPgDn}},        {"\033[5;5~", {key::kCtrlPgUp}},
      {"\033[6;5~", {key::kCtrlPgDn}}, {"\033[Z", {key::kShiftTab}},     {"\033[3~", {key::kDelete}},
      {"\033[2~", {key::kInsert}},     {"\x7f", {key::kBackspace}},      {"\r", {key::kEnter}},
      {"\t", {key::kTab}},             {"\033", {key::kEsc}},            {"\033f", {key::altLetter('f')}},
      {"\033X", {key::altLetter('X')}}, {"a", {'a'}},                    {"\xc3\xa9", {0x82}},
      {"\xe2\x82\xac", {key::kUnmappable}}, {"x\033OA", {'x', key::kUp}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keysFor(c.bytes, c.keys.size()), c.keys) << "sequence " << &c - cases;
  }
}

// Keys that this terminal type does not describe arrive all the same: the
// sequences of tmux and screen, the Linux console and rxvt, sent to a
// program that was told it runs in an xterm (as inside tmux with TERM
// left at xterm-256color).
TEST_F(CursesTerminalTest, KeysOfOtherTerminalsAreReadWhateverTheTypeSays) {
  struct Case {
    const char* bytes;
    int key;
  };
  const Case cases[] = {
      {"\033[1~", key::kHome},      {"\033[4~", key::kEnd},       {"\033[7~", key::kHome},
      {"\033[8~", key::kEnd},       {"\033[H", key::kHome},       {"\033[F", key::kEnd},
      {"\033[[A", key::kF1},        {"\033[[E", key::kF1 + 4},    {"\033[11~", key::kF1},
      {"\033[5^", key::kCtrlPgUp},  {"\033[6^", key::kCtrlPgDn},  {"\033[A", key::kUp},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keysFor(c.bytes, 1), std::vector<int>{c.key}) << "sequence " << &c - cases;
  }
  // A mouse report with a number past any integer is dropped, and the
  // terminal reads on.
  EXPECT_EQ(keysFor("\033[<0;99999999999;5M\033[<0;99999999999;5ma", 1), std::vector<int>{'a'});
}

TEST_F(CursesTerminalTest, EscAloneWaitsOnlyForTheEscapeDelay) {
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(keysFor("\033", 1), std::vector<int>{key::kEsc});
  EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);
  // A sequence that comes in two parts, within the delay, is still one key.
  pty.type("\033O");
  std::this_thread::sleep_for(5ms);
  EXPECT_EQ(keysFor("B", 1), std::vector<int>{key::kDown});
}

TEST_F(CursesTerminalTest, MouseReportsBecomeClicksAtScreenCells) {
  // SGR reports: button;column;row, M for a press, m for a release.
  std::vector<InputEvent> got = eventsFor("\033[<0;10;5M\033[<0;10;5m\033[<0;10;5M\033[<0;10;5m", 2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].key, key::kMouseLeft);
  EXPECT_EQ(got[0].row, 5);
  EXPECT_EQ(got[0].col, 10);
  EXPECT_EQ(got[1].key, key::kMouseDoubleClick);

  EXPECT_EQ(keysFor("\033[<2;3;3M\033[<2;3;3m", 1), std::vector<int>{key::kMouseRight});
  EXPECT_EQ(keysFor("\033[<64;3;3M", 1), std::vector<int>{key::kMouseWheelUp});
  EXPECT_EQ(keysFor("\033[<65;3;3M", 1), std::vector<int>{key::kMouseWheelDown});
  EXPECT_EQ(keysFor("\033[<0;81;3M\033[<0;81;3m", 0), std::vector<int>{}) << "right of the screen";
}

TEST_F(CursesTerminalTest, HeldButtonRepeatsAndFollowsTheDrag) {
  std::vector<InputEvent> got = eventsFor("\033[<0;20;7M", 2);  // pressed, not released
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0].key, key::kMouseLeft);
  EXPECT_EQ(got[1].key, key::kMouseLeftHeld);
  EXPECT_EQ(got[1].row, 7);
  // Motion with the button down (button 0 + 32).
  got = eventsFor("\033[<32;20;9M", 1);
  ASSERT_GE(got.size(), 1u);
  EXPECT_EQ(got[0].key, key::kMouseLeftHeld);
  EXPECT_EQ(got[0].row, 9);
  eventsFor("\033[<0;20;9m", 0);
  EXPECT_EQ(keysFor("", 0), std::vector<int>{}) << "released: no more repeats";
}

TEST_F(CursesTerminalTest, WaitingReturnsWhenAKeyComes) {
  std::thread typist([this] {
    std::this_thread::sleep_for(50ms);
    pty.type("q");
  });
  std::optional<InputEvent> event = terminal->nextEvent(true);
  typist.join();
  ASSERT_TRUE(event);
  EXPECT_EQ(event->key, 'q');
}

TEST_F(CursesTerminalTest, ScreenGoesOutAsUnicodeInPcColoursAndOnlyChangesAreWritten) {
  ScreenBuffer screen(25);
  screen.clear(0x07);
  screen.put(1, 1, "\xDA\xC4\xBF", 0x1E);  // yellow on blue
  screen.put(2, 1, "\x07\xCF\x05", 0x4F);  // white on red
  screen.put(3, 1, "Bright", 0xC0);        // black on light red
  terminal->present(screen, 0, 0);
  const std::string first = pty.output();
  EXPECT_NE(first.find("┌─┐"), std::string::npos);
  EXPECT_NE(first.find("•╧♣"), std::string::npos);
  for (const char* colour : {"93", "44", "97", "41", "30", "101"}) {
    EXPECT_TRUE(first.find(std::string("[") + colour + "m") != std::string::npos ||
                first.find(std::string(";") + colour + "m") != std::string::npos ||
                first.find(std::string("[") + colour + ";") != std::string::npos)
        << "colour " << colour;
  }

  screen.put(3, 1, "b", 0xC0);
  terminal->present(screen, 3, 2);
  const std::string second = pty.output();
  EXPECT_NE(second.find('b'), std::string::npos);
  EXPECT_EQ(second.find("right"), std::string::npos) << second;
  EXPECT_EQ(second.find("┌"), std::string::npos) << second;

  terminal->present(screen, 3, 2);
  EXPECT_EQ(pty.output().find("b"), std::string::npos) << "nothing changed, nothing written";
}

TEST_F(CursesTerminalTest, SmallTerminalShowsANoticeAndDropsKeysUntilLargeEnough) {
  ScreenBuffer screen(25);
  screen.put(1, 1, "Ledger", 0x07);
  terminal->present(screen, 0, 0);
  pty.output();

  pty.resize(20, 70);
  EXPECT_EQ(keysFor("", 1), std::vector<int>{key::kResize});
  EXPECT_TRUE(terminal->tooSmall());
  EXPECT_EQ(terminal->availableRows(), 20);
  terminal->present(screen, 0, 0);
  std::string shown = pty.output();
  EXPECT_NE(shown.find("at least 80 columns and 25 rows"), std::string::npos);
  EXPECT_EQ(keysFor("abc", 0), std::vector<int>{}) << "typed blind";

  pty.resize(30, 100);
  EXPECT_EQ(keysFor("", 1), std::vector<int>{key::kResize});
  EXPECT_FALSE(terminal->tooSmall());
  EXPECT_NE(pty.output().find("Ledger"), std::string::npos) << "the screen is back without a new present";
  EXPECT_EQ(keysFor("a", 1), std::vector<int>{'a'});
  EXPECT_EQ(terminal->availableRows(), 30);
}

TEST_F(CursesTerminalTest, FiftyRowsOnAShorterTerminalFollowTheCursor) {
  pty.resize(30, 80);
  EXPECT_EQ(keysFor("", 1), std::vector<int>{key::kResize});
  ScreenBuffer screen(50);
  for (int row = 1; row <= 50; ++row) screen.put(row, 1, "row " + std::to_string(row) + ".", 0x07);
  terminal->present(screen, 0, 0);
  std::string shown = pty.output();
  EXPECT_NE(shown.find("row 30."), std::string::npos);
  EXPECT_EQ(shown.find("row 31."), std::string::npos);

  terminal->present(screen, 40, 1);  // rows 11 to 40 now
  shown = pty.output();
  EXPECT_NE(shown.find("row 40."), std::string::npos);
  std::vector<InputEvent> click = eventsFor("\033[<0;5;1M\033[<0;5;1m", 1);
  ASSERT_EQ(click.size(), 1u);
  EXPECT_EQ(click[0].row, 11) << "the top terminal row shows screen row 11";

  terminal->present(screen, 0, 0);  // the cursor hidden: the band stays
  EXPECT_EQ(eventsFor("\033[<0;5;30M\033[<0;5;30m", 1).at(0).row, 40);
}

TEST_F(CursesTerminalTest, PointerIsRecordedAndTonesRingTheBell) {
  terminal->placePointer(13, 40);
  EXPECT_EQ(terminal->pointerRow(), 13);
  EXPECT_EQ(terminal->pointerCol(), 40);
  terminal->tone(150, 16);
  EXPECT_EQ(terminal->bellCount(), 1);
  EXPECT_NE(pty.output().find('\a'), std::string::npos);
}

TEST_F(CursesTerminalTest, OnlyOneTerminalAtATime) {
  auto second = CursesTerminal::open(CursesTerminal::Options{pty.slave, pty.slave, "xterm-256color"});
  EXPECT_FALSE(second.ok());
}

TEST(CursesTerminalColours, FewerColoursGetBoldAndReverseVideo) {
  struct Case {
    const char* terminalType;
    Attr attr;
    std::vector<std::string> sequences;  // each must be in what is written
  };
  const Case cases[] = {
      {"xterm", 0x1E, {"\033[1m", "\033[33m", "\033[44m"}},  // 8 colours: yellow is bold brown
      {"xterm", 0xC0, {"\033[30m", "\033[41m"}},             // the bright background is dropped
      {"vt100", 0x70, {"\033[7m"}},                          // no colours: reverse video
  };
  for (const Case& c : cases) {
    Pty pty;
    auto opened = CursesTerminal::open(CursesTerminal::Options{pty.slave, pty.slave, c.terminalType});
    ASSERT_TRUE(opened.ok()) << c.terminalType;
    pty.output();
    ScreenBuffer screen(25);
    screen.put(5, 5, "Sample", c.attr);
    opened.value()->present(screen, 0, 0);
    const std::string out = pty.output();
    ASSERT_NE(out.find("Sample"), std::string::npos);
    const std::string before = out.substr(0, out.find("Sample"));
    for (const std::string& sequence : c.sequences) {
      // ncurses may join attributes into one sequence: accept "1;33" for "1" and "33".
      const std::string code = sequence.substr(2, sequence.size() - 3);
      const bool found = before.find(sequence) != std::string::npos || before.find(";" + code + "m") != std::string::npos ||
                         before.find("[" + code + ";") != std::string::npos || before.find(";" + code + ";") != std::string::npos;
      EXPECT_TRUE(found) << c.terminalType << " " << int(c.attr) << " wants " << code;
    }
  }
}

TEST(CursesTerminalOpen, RefusesWhatIsNotATerminalOrAnUnknownType) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_FALSE(CursesTerminal::open(CursesTerminal::Options{fds[0], fds[1], "xterm-256color"}).ok());
  close(fds[0]);
  close(fds[1]);
  Pty pty;
  auto unknown = CursesTerminal::open(CursesTerminal::Options{pty.slave, pty.slave, "no-such-terminal-type"});
  ASSERT_FALSE(unknown.ok());
  EXPECT_NE(unknown.error().text.find("no-such-terminal-type"), std::string::npos);
}

// A type without cursor addressing would run the program on a blank
// screen: it is refused, in words, before anything reaches the terminal.
TEST(CursesTerminalOpen, RefusesATerminalThatCannotPlaceTheCursor) {
  Pty pty;
  auto dumb = CursesTerminal::open(CursesTerminal::Options{pty.slave, pty.slave, "dumb"});
  ASSERT_FALSE(dumb.ok());
  EXPECT_NE(dumb.error().text.find("dumb"), std::string::npos) << dumb.error().text;
  EXPECT_NE(dumb.error().text.find("cursor"), std::string::npos) << dumb.error().text;
  EXPECT_EQ(pty.output(), "");
  // The refusal leaves nothing behind: a usable terminal opens after it.
  auto xterm = CursesTerminal::open(CursesTerminal::Options{pty.slave, pty.slave, "xterm-256color"});
  EXPECT_TRUE(xterm.ok());
}

bool modesEqual(const termios& a, const termios& b) {
  return a.c_lflag == b.c_lflag && a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag;
}

TEST(CursesTerminalEnd, ClosingRestoresTheTerminalModes) {
  Pty pty;
  termios before{};
  tcgetattr(pty.slave, &before);
  {
    auto terminal = openOn(pty);
    ASSERT_TRUE(terminal);
    termios during{};
    tcgetattr(pty.slave, &during);
    EXPECT_FALSE(modesEqual(before, during)) << "curses took the terminal over";
  }
  termios after{};
  tcgetattr(pty.slave, &after);
  EXPECT_TRUE(modesEqual(before, after));
  const std::string out = pty.output();
  EXPECT_NE(out.find("\033[?1049l"), std::string::npos) << "left the alternate screen";
  EXPECT_NE(out.find("\033[?1002l"), std::string::npos) << "mouse motion reports off";
}

class CursesTerminalDeath : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(CursesTerminalDeath, HangupEndsTheProgramAsSighupWithTheHooksRun) {
  EXPECT_EXIT(
      {
        Pty pty;
        auto terminal = openOn(pty);
        terminal_guard::addShutdownHook([] { std::fputs("[files closed]", stderr); });
        close(pty.master);
        pty.master = -1;
        terminal->nextEvent(true);
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGHUP), "\\[files closed\\]");
}

TEST_F(CursesTerminalDeath, SignalWhileWaitingRestoresThenRunsTheHooks) {
  EXPECT_EXIT(
      {
        Pty pty;
        termios before{};
        tcgetattr(pty.slave, &before);
        auto terminal = openOn(pty);
        const int slave = pty.slave;
        terminal_guard::addShutdownHook([slave, before] {
          termios now{};
          tcgetattr(slave, &now);
          std::fputs(modesEqual(before, now) ? "[restored first]" : "[not restored]", stderr);
        });
        std::thread([] {
          std::this_thread::sleep_for(50ms);
          kill(getpid(), SIGTERM);
        }).detach();
        terminal->nextEvent(true);
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "\\[restored first\\]");
}

}  // namespace
}  // namespace tk
