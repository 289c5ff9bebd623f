// The text file viewer on a large file, in-process with the scripted
// terminal: time from the start of loading to the first screenful and to
// the whole file, the memory the viewer then holds, and the time to scroll
// to the last line and back, which must not grow with the file.
//
// Goals, for 100 MB of 80-character lines (about 1.2 million): first
// screenful within 0.1 s, whole file within 1 s, memory held within the
// file's size and 32 MiB, scrolling immediate.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/ledger_files.h"
#include "app/session.h"
#include "platform/scripted/scripted_terminal.h"
#include "platform/system/text_files.h"
#include "platform/values/clock.h"
#include "platform/window/window_service.h"
#include "tests/support/scratch_folder.h"
#include "viewer/view_text_file.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// The resident memory of the process, in bytes.
double residentBytes() {
  long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// A file of `bytes` bytes of numbered 80-character lines ended by CR LF,
// in a folder of its own that goes with it.
class LargeTextFile {
 public:
  explicit LargeTextFile(int64_t bytes) {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    std::string block;
    int64_t written = 0;
    for (int64_t line = 1; written < bytes; ++line) {
      std::string text = "Line " + std::to_string(line) + " ";
      text.resize(80, static_cast<char>('a' + line % 26));
      block += text + "\r\n";
      written += 82;
      if (block.size() >= (1 << 20)) {
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
        block.clear();
      }
      lines_ = line;
    }
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  const std::string& path() const { return path_; }
  const std::string& folder() const { return folder_.path(); }
  int64_t lines() const { return lines_; }

 private:
  tk::test::ScratchFolder folder_;
  std::string path_ = folder_.file("large.txt");
  int64_t lines_ = 0;
};

// The scripted terminal, with the moments the viewer reached its marks:
// the key that closed the large-file notice (the start of loading), the
// first screenful, the end of loading, and the keys that scroll.
class TimedTerminal final : public tk::Terminal {
 public:
  explicit TimedTerminal(tk::ScriptedTerminal& script) : script_(script) {}

  std::optional<Clock::time_point> loadingStarted, firstScreen, loaded, endPressed, endShown, homePressed, homeShown;
  double residentWhenLoaded = 0;
  std::string lastLineShown;

  void present(const tk::ScreenBuffer& screen, int cursorRow, int cursorCol) override {
    const Clock::time_point now = Clock::now();
    script_.present(screen, cursorRow, cursorCol);
    if (loadingStarted && !firstScreen && screen.text(1, 1, 7) == "Line 1 ") firstScreen = now;
    if (firstScreen && !loaded && screen.text(screen.rows(), 1, 9) == "Viewing: ") {
      loaded = now;
      residentWhenLoaded = residentBytes();
    }
    if (endPressed && !endShown) {
      endShown = now;
      lastLineShown = screen.text(15, 1, 20);
    }
    if (homePressed && !homeShown) homeShown = now;
  }
  std::optional<tk::InputEvent> nextEvent(bool wait) override {
    std::optional<tk::InputEvent> event = script_.nextEvent(wait);
    if (event && event->key == tk::key::kEnter && !loadingStarted) loadingStarted = Clock::now();
    if (event && event->key == tk::key::kEnd) endPressed = Clock::now();
    if (event && event->key == tk::key::kHome) homePressed = Clock::now();
    return event;
  }
  void tone(int hertz, int hundredths) override { script_.tone(hertz, hundredths); }
  void placePointer(int row, int col) override { script_.placePointer(row, col); }
  int availableRows() const override { return script_.availableRows(); }

 private:
  tk::ScriptedTerminal& script_;
};

// Views the file once: Ok on the large-file notice, End, Home, Exit.
void viewOnce(benchmark::State& state, const LargeTextFile& file) {
  tk::ScriptedTerminal script;
  TimedTerminal terminal(script);
  tk::ManualClock clock(70744, 3600001);
  tk::WindowService windows(terminal, clock);
  tk::ExpenseFile expenses(file.folder());
  tk::OptionFile options(file.folder());
  tk::Session session(windows, expenses, options);
  const std::unique_ptr<tk::TextFiles> textFiles = tk::makeSystemTextFiles();
  session.textFiles = textFiles.get();
  session.reportDestination = file.path();
  script.send("Enter End Home Esc");

  const double residentBefore = residentBytes();
  tk::ViewTextFile(session);

  if (!terminal.loadingStarted || !terminal.firstScreen || !terminal.loaded || !terminal.endShown ||
      !terminal.homeShown) {
    state.SkipWithError("the viewer did not reach every mark");
    return;
  }
  state.SetIterationTime(seconds(*terminal.loadingStarted, *terminal.loaded));
  state.counters["first_screen_ms"] = 1000 * seconds(*terminal.loadingStarted, *terminal.firstScreen);
  state.counters["whole_load_ms"] = 1000 * seconds(*terminal.loadingStarted, *terminal.loaded);
  state.counters["to_last_line_us"] = 1e6 * seconds(*terminal.endPressed, *terminal.endShown);
  state.counters["back_to_first_us"] = 1e6 * seconds(*terminal.homePressed, *terminal.homeShown);
  state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(file.path())) / (1 << 20);
  state.counters["held_MiB"] = (terminal.residentWhenLoaded - residentBefore) / (1 << 20);
  state.counters["lines"] = static_cast<double>(file.lines());
  const std::string expectedLast = "Line " + std::to_string(file.lines()) + " ";
  if (terminal.lastLineShown.rfind(expectedLast, 0) != 0) state.SkipWithError("End did not show the last line");
}

void BM_ViewLargeFile(benchmark::State& state) {
  const LargeTextFile file(state.range(0));
  for (auto _ : state) viewOnce(state, file);
}
// 100 MB, and 1 MB to show that scrolling costs the same.
BENCHMARK(BM_ViewLargeFile)->Arg(100'000'000)->Arg(1'000'000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Reading alone, for comparison: the text-file reader over the same file.
void BM_ReadLines(benchmark::State& state) {
  const LargeTextFile file(state.range(0));
  const std::unique_ptr<tk::TextFiles> files = tk::makeSystemTextFiles();
  for (auto _ : state) {
    auto reader = files->open(file.path());
    if (!reader) {
      state.SkipWithError("the file did not open");
      return;
    }
    int64_t lines = 0;
    for (;;) {
      auto line = reader.value()->nextLine();
      if (!line || !line.value()) break;
      benchmark::DoNotOptimize(line.value()->text.data());
      ++lines;
    }
    state.counters["lines"] = static_cast<double>(lines);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadLines)->Arg(100'000'000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
