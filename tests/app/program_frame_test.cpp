// The program frame: the greeting and farewell animations frame by frame,
// the run from greeting to farewell, and the command line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/greeting.h"
#include "app/start_program.h"
#include "support/app_session.h"

namespace tk::test {
namespace {

// A clock that keeps, at every pause, what the terminal showed then: the
// window service shows the screen before it pauses.
class FrameClock final : public Clock {
 public:
  explicit FrameClock(const ScriptedTerminal& terminal) : terminal_(terminal) {}
  int32_t today() override { return kToday; }
  int32_t now() override { return kNow; }
  void pause(int hundredths) override { frames.push_back({hundredths, terminal_.screen()}); }

  struct Frame {
    int hundredths;
    ScreenBuffer screen;
  };
  std::vector<Frame> frames;

 private:
  const ScriptedTerminal& terminal_;
};

// Where text stands on a screen: "row,col:text" for each row that is not
// blank, joined by "; ".
std::string placement(const ScreenBuffer& screen) {
  std::string out;
  for (int row = 1; row <= screen.rows(); ++row) {
    const std::string text = screen.rowText(row);
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    const size_t last = text.find_last_not_of(' ');
    if (!out.empty()) out += "; ";
    out += std::to_string(row) + "," + std::to_string(first + 1) + ":" + text.substr(first, last - first + 1);
  }
  return out;
}

bool allCellsIn(const ScreenBuffer& screen, Attr attr) {
  for (int row = 1; row <= screen.rows(); ++row)
    for (int col = 1; col <= 80; ++col)
      if (screen.at(row, col).attr != attr) return false;
  return true;
}

struct Expected {
  size_t frame;
  int hundredths;
  const char* shown;
};

void expectFrames(const std::vector<FrameClock::Frame>& frames, std::initializer_list<Expected> expected, Attr attr) {
  for (const Expected& e : expected) {
    SCOPED_TRACE("frame " + std::to_string(e.frame));
    ASSERT_LT(e.frame, frames.size());
    EXPECT_EQ(frames[e.frame].hundredths, e.hundredths);
    EXPECT_EQ(placement(frames[e.frame].screen), e.shown);
    EXPECT_TRUE(allCellsIn(frames[e.frame].screen, attr));
  }
}

long totalPause(const std::vector<FrameClock::Frame>& frames) {
  long total = 0;
  for (const auto& frame : frames) total += frame.hundredths;
  return total;
}

TEST(Greeting, SlidesInFromColumnOneThenRisesOffTheTop) {
  ScriptedTerminal terminal;
  FrameClock clock(terminal);
  WindowService windows(terminal, clock);
  PlayGreeting(windows);

  // 35 steps of the slide, the pause of a second, 9 steps of the rise.
  ASSERT_EQ(clock.frames.size(), 45u);
  EXPECT_EQ(totalPause(clock.frames), 35 * 4 + 100 + 9 * 5);
  expectFrames(clock.frames,
               {{0, 4, "9,1:Hi there!"},
                {1, 4, "9,2:Hi there!"},
                {17, 4, "9,18:Hi there!"},
                {34, 4, "9,35:Hi there!"},
                {35, 100, "9,35:Hi there!"},
                {36, 5, "8,35:Hi there!"},
                {43, 5, "1,35:Hi there!"},
                {44, 5, ""}},
               0x03);
  EXPECT_EQ(terminal.pointerPlacements().front(), (ScriptedTerminal::Point{1, 1}));
  // The service's own colours are back afterwards.
  windows.clearScreen();
  EXPECT_EQ(windows.screen().at(1, 1).attr, 0x07);
}

TEST(Farewell, FallsDiagonallyAndIsCutAtTheEdges) {
  ScriptedTerminal terminal;
  FrameClock clock(terminal);
  WindowService windows(terminal, clock);
  PlayFarewell(windows);

  // The pause of a second at row 13, then 13 steps from row 14 to row 26.
  ASSERT_EQ(clock.frames.size(), 14u);
  EXPECT_EQ(totalPause(clock.frames), 100 + 13 * 10);
  expectFrames(clock.frames,
               {{0, 100, "13,38:Bye!"},
                {1, 10, "14,42:Bye!"},
                {9, 10, "22,74:Bye!"},
                {10, 10, "23,78:Bye"},
                {11, 10, ""},
                {13, 10, ""}},
               0x0E);
  EXPECT_TRUE(allCellsIn(windows.screen(), 0x07));
  EXPECT_EQ(placement(windows.screen()), "");
}

// The whole run: greeting, main window (its first step is not acted on),
// closing window, farewell, exit code 0; every pause costs nothing.
TEST(StartProgram, RunsFromGreetingToFarewell) {
  AppSession app;
  app.send(menu::kFirstStep).send(menu::kExit).snapshot().send("F10 Enter");
  int exitCode = -1;
  const Outcome outcome = app.run([&] { exitCode = StartProgram(app.session, {}); });
  ASSERT_FALSE(outcome.ranOut) << *outcome.ranOut;
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(app.clock.pausedHundredths(), 285 + 230);
  EXPECT_EQ(app.shot(0).text(4, 7, 32), "Thank you for using Tallykeeper!");
  EXPECT_TRUE(allCellsIn(app.windows.screen(), 0x07));
  EXPECT_EQ(placement(app.windows.screen()), "");
  EXPECT_EQ(app.terminal.eventsLeft(), 0u);
}

}  // namespace
}  // namespace tk::test
