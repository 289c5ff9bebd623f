// What the page seals cost the ledger on 100,000 and 1,000,000 records: one
// committed addition (median and 90th percentile), an opening of the
// expense file and a full read in TKK1 order, each both as the first in a
// run (a new process, which has seen none of the ledger's pages yet) and
// as a later one in the same run.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/ledger_files.h"
#include "bench_ledgers.h"
#include "platform/storage/owner_secret.h"
#include "tests/support/scratch_folder.h"

namespace tk {
namespace {

// A ledger folder of `count` records, made once per size for the run.
class SealedLedger {
 public:
  static const std::string& folderFor(int count) { return bench::madeOncePerCount<SealedLedger>(count).folder_.path(); }

  explicit SealedLedger(int count) {
    if (!hasOwnerSecret() && !installOwnerSecret("Bench02").ok()) std::fprintf(stderr, "no owner secret\n");
    // Made by another process, so that this one starts as a new run would.
    const pid_t maker = ::fork();
    if (maker == 0) {
      make(count);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(maker, &status, 0);
    // The key itself is derived once, here, as the program does at its
    // first opening; the processes of the measurements inherit it.
    std::FILE* data = std::fopen(folder_.file("TALLYS.DAT").c_str(), "rb");
    unsigned char salt[kOwnerSaltBytes] = {};
    if (data == nullptr || std::fread(salt, 1, sizeof salt, data) != sizeof salt || !ownerKeyForSalt(salt).ok()) {
      std::fprintf(stderr, "bench ledger not made\n");
    }
    if (data != nullptr) std::fclose(data);
  }

 private:
  void make(int count) {
    ExpenseFile tallys(folder_.path());
    tallys.create();
    tallys.open(AccessMode::Shared);
    std::mt19937 random(count);
    std::vector<uint8_t> images;
    images.reserve(static_cast<size_t>(count) * kExpenseRecordLength);
    std::vector<uint8_t> image(kExpenseRecordLength);
    ExpenseRecord record;
    for (int i = 0; i < count; ++i) {
      record.Datefld = 40000 + i / 8;
      record.Timefld = 1 + (i % 8) * 1000000 + static_cast<int32_t>(random() % 1000000);
      record.Catagory = "Cat" + std::to_string(random() % 16);
      record.Description = "Item " + std::to_string(random() % 500);
      record.Amount = PackedAmount::fromCents(static_cast<int64_t>(random() % 1000000)).value();
      encodeRecord(record, image);
      images.insert(images.end(), image.begin(), image.end());
    }
    if (static_cast<int>(tallys.file().addRecords(images)) != 0) std::fprintf(stderr, "bench ledger not made\n");
    tallys.close();
  }

  test::ScratchFolder folder_;
};

// Reads the whole ledger in TKK1 order; the number of records read.
int64_t readAll(const std::string& folder) {
  ExpenseFile tallys(folder);
  if (tallys.open(AccessMode::Shared) != FileCode::None || tallys.setToKeyStart(TallysKey::TKK1) != FileCode::None) {
    return -1;
  }
  int64_t read = 0;
  while (tallys.next() == FileCode::None) ++read;
  return tallys.errorCode() == FileCode::RecordNotAvailable ? read : -1;
}

void BM_SealedAdd(benchmark::State& state) {
  const std::string& folder = SealedLedger::folderFor(static_cast<int>(state.range(0)));
  ExpenseFile tallys(folder);
  if (tallys.open(AccessMode::Shared) != FileCode::None) state.SkipWithError("open failed");
  std::vector<double> milliseconds;
  int serial = 0;
  for (auto _ : state) {
    tallys.record.clear();
    tallys.record.Datefld = 300000 + serial++;
    tallys.record.Timefld = 1;
    tallys.record.Catagory = "Bench";
    tallys.record.Description = "Sealed";
    const auto start = std::chrono::steady_clock::now();
    const FileCode code = tallys.add();
    milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (code != FileCode::None) state.SkipWithError("add failed");
  }
  // The additions go again, so that later readings see the same ledger.
  tallys.close();
  tallys.open(AccessMode::Shared);
  tallys.setToKeyEnd(TallysKey::TKK1);
  while (tallys.previous() == FileCode::None && tallys.record.Datefld >= 300000) tallys.deleteRecord();
  std::sort(milliseconds.begin(), milliseconds.end());
  state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
  state.counters["p90_ms"] = milliseconds[milliseconds.size() * 9 / 10];
}

void BM_SealedOpen(benchmark::State& state) {
  const std::string& folder = SealedLedger::folderFor(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ExpenseFile tallys(folder);
    if (tallys.open(AccessMode::Shared) != FileCode::None) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(tallys.records());
  }
}

void BM_SealedFullRead(benchmark::State& state) {
  const std::string& folder = SealedLedger::folderFor(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (readAll(folder) != state.range(0)) state.SkipWithError("read failed");
  }
  state.counters["records_per_s"] =
      benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

// `work` in a new process, timed from the fork to its end (the fork and
// exit of a process alone take well under a millisecond).
template <class Work>
void timeInNewProcess(benchmark::State& state, Work work) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) ::_exit(work() ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("failed");
  }
}

void BM_SealedFirstOpenInARun(benchmark::State& state) {
  const std::string& folder = SealedLedger::folderFor(static_cast<int>(state.range(0)));
  timeInNewProcess(state, [&] {
    ExpenseFile tallys(folder);
    return tallys.open(AccessMode::Shared) == FileCode::None && tallys.records() > 0;
  });
}

void BM_SealedFirstFullReadInARun(benchmark::State& state) {
  const std::string& folder = SealedLedger::folderFor(static_cast<int>(state.range(0)));
  timeInNewProcess(state, [&] { return readAll(folder) == state.range(0); });
}

BENCHMARK(BM_SealedFirstOpenInARun)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SealedFirstFullReadInARun)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SealedAdd)->Arg(100000)->Arg(1000000)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SealedOpen)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SealedFullRead)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tk
