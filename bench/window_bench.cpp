// Speed of the window service where the viewer and the report progress
// window lean on it: a display field redisplayed on a 50-row screen (each
// time with a new value, as a progress count is), and a list over 1.2
// million lines jumped to its last line and back to its first.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/display/keys.h"
#include "platform/values/clock.h"
#include "platform/window/window_service.h"

namespace tk {
namespace {

// A terminal that takes what it is shown and has no keys.
class QuietTerminal final : public Terminal {
 public:
  void present(const ScreenBuffer& screen, int, int) override { shownCells += screen.rows() * screen.columns(); }
  std::optional<InputEvent> nextEvent(bool) override { return std::nullopt; }
  void tone(int, int) override {}
  void placePointer(int, int) override {}
  int availableRows() const override { return 50; }
  long shownCells = 0;
};

void BM_RedisplayProgressCount(benchmark::State& state) {
  QuietTerminal terminal;
  ManualClock clock(70744, 1);
  WindowService windows(terminal, clock);
  windows.setRows(50);
  double count = 0;
  WindowLayout layout;
  layout.height = 50;
  layout.baseColour = colour(PcColour::White, PcColour::Blue);
  layout.texts = {{14, 32, "Generating Report", layout.baseColour}, {16, 27, "Process cycles:", layout.baseColour}};
  layout.fields = {FieldDeclaration::makeDisplay({16, 45, "n8B", bindNumber(count), layout.baseColour, layout.baseColour})};
  auto window = windows.open(layout);
  for (auto _ : state) {
    count += 1;
    window->redisplay(1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RedisplayProgressCount);

// Ctrl+PgDn and Ctrl+PgUp over a list of 1.2 million lines on a 50-row screen.
void BM_ListJumpsToLastAndFirstLine(benchmark::State& state) {
  std::vector<std::string> lines(static_cast<size_t>(state.range(0)));
  for (size_t i = 0; i < lines.size(); ++i) lines[i] = "line " + std::to_string(i);
  VectorListSource source(lines);
  QuietTerminal terminal;
  ManualClock clock(70744, 1);
  WindowService windows(terminal, clock);
  windows.setRows(50);
  WindowLayout layout;
  layout.height = 50;
  layout.fields = {FieldDeclaration::makeList({1, 1, 45, 80, &source, 0x70, 0x07})};
  auto window = windows.open(layout);
  for (auto _ : state) {
    windows.pressKey(key::kCtrlPgUp);
    windows.pressKey(key::kCtrlPgDn);  // pressed keys come first: this one is read first
    window->handleWaitingKeys();
    benchmark::DoNotOptimize(window->listPosition(1));
  }
}
BENCHMARK(BM_ListJumpsToLastAndFirstLine)->Arg(1000)->Arg(1'200'000);

}  // namespace
}  // namespace tk
