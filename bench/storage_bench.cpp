// Speed and memory of the indexed-file service on enciphered ledgers of
// 100,000 and 1,000,000 records: one committed addition (median), a full
// read in TKK1 and in TKK2 order from a fresh file object under each access
// (time and the growth of peak resident memory), building both keys,
// deleting a record with the pack that follows it (median, and peak memory),
// and adding 1,000,000 records in one commit.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/ledger_files.h"
#include "bench_ledgers.h"
#include "platform/storage/owner_secret.h"

namespace tk {
namespace {

using namespace bench;

void reportMedian(benchmark::State& state, std::vector<double> milliseconds) {
  if (milliseconds.empty()) return;
  std::sort(milliseconds.begin(), milliseconds.end());
  state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
  state.counters["p90_ms"] = milliseconds[milliseconds.size() * 9 / 10];
}

void BM_AddOneCommittedRecord(benchmark::State& state) {
  LedgerCopy copy(BenchLedger::folderFor(static_cast<int>(state.range(0))));
  ExpenseFile tallys(copy.folder());
  tallys.open(AccessMode::Shared);
  std::vector<double> milliseconds;
  int serial = 0;
  for (auto _ : state) {
    tallys.record.clear();
    tallys.record.Datefld = 200000 + serial++;
    tallys.record.Timefld = 1;
    tallys.record.Catagory = "Bench";
    tallys.record.Description = "Added";
    tallys.record.Amount = PackedAmount::fromCents(100).value();
    const auto start = std::chrono::steady_clock::now();
    const FileCode code = tallys.add();
    milliseconds.push_back(millisecondsSince(start));
    if (code != FileCode::None) state.SkipWithError("add failed");
  }
  reportMedian(state, milliseconds);
}

void BM_FullReadInKeyOrder(benchmark::State& state) {
  const std::string& folder = BenchLedger::folderFor(static_cast<int>(state.range(0)));
  const auto key = static_cast<TallysKey>(state.range(1));
  const auto access = static_cast<AccessMode>(state.range(2));
  int64_t read = 0;
  double peak = 0;
  for (auto _ : state) {
    const PeakMemory memory;
    ExpenseFile tallys(folder);  // a fresh opening: nothing in memory yet
    tallys.open(access);
    tallys.setToKeyStart(key);
    while (tallys.next() == FileCode::None) ++read;
    benchmark::DoNotOptimize(tallys.record.Amount);
    if (tallys.errorCode() != FileCode::RecordNotAvailable) state.SkipWithError("read failed");
    tallys.close();
    peak = std::max(peak, memory.growthMebibytes());
  }
  state.counters["records_per_s"] = benchmark::Counter(static_cast<double>(read), benchmark::Counter::kIsRate);
  state.counters["peak_rss_growth_MiB"] = peak;
}

void BM_BuildKeys(benchmark::State& state) {
  LedgerCopy copy(BenchLedger::folderFor(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    ExpenseFile tallys(copy.folder());
    tallys.open(AccessMode::Exclusive);
    if (tallys.buildKeys() != FileCode::None) state.SkipWithError("build keys failed");
  }
}

// As the program deletes: the deletion under the shared access, then the
// file closed, opened exclusively, packed, closed and opened shared again.
void BM_DeleteAndPack(benchmark::State& state) {
  LedgerCopy copy(BenchLedger::folderFor(static_cast<int>(state.range(0))));
  ExpenseFile tallys(copy.folder());
  tallys.open(AccessMode::Shared);
  const int32_t records = tallys.records();
  std::mt19937 random(7);
  std::vector<double> milliseconds;
  double peak = 0;
  for (auto _ : state) {
    // A record somewhere in the ledger, found by its bookmark.
    Bookmark victim = 1 + static_cast<Bookmark>(random() % static_cast<unsigned>(records));
    while (tallys.readAt(victim) != FileCode::None) victim = 1 + victim % records;
    const PeakMemory memory;
    const auto start = std::chrono::steady_clock::now();
    FileCode code = tallys.deleteRecord();
    tallys.close();
    if (code == FileCode::None) code = tallys.open(AccessMode::Exclusive);
    if (code == FileCode::None) code = tallys.pack();
    tallys.close();
    if (code == FileCode::None) code = tallys.open(AccessMode::Shared);
    milliseconds.push_back(millisecondsSince(start));
    peak = std::max(peak, memory.growthMebibytes());
    if (code != FileCode::None) state.SkipWithError("delete and pack failed");
  }
  reportMedian(state, milliseconds);
  state.counters["max_ms"] = *std::max_element(milliseconds.begin(), milliseconds.end());
  state.counters["peak_rss_growth_MiB"] = peak;
}

void BM_AddRecordsInOneCommit(benchmark::State& state) {
  useBenchOwner();
  const int count = static_cast<int>(state.range(0));
  const std::vector<uint8_t> images = ledgerImages(count, 99);
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto folder = std::make_unique<test::ScratchFolder>();
    ExpenseFile tallys(folder->path());
    tallys.create();
    tallys.open(AccessMode::Shared);
    const PeakMemory memory;
    state.ResumeTiming();
    if (tallys.file().addRecords(images) != FileCode::None) state.SkipWithError("add records failed");
    state.PauseTiming();
    peak = std::max(peak, memory.growthMebibytes());
    tallys.close();
    folder.reset();  // removed outside the timing
    state.ResumeTiming();
  }
  state.counters["peak_rss_growth_MiB"] = peak;
}

BENCHMARK(BM_AddOneCommittedRecord)->Arg(100000)->Arg(1000000)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullReadInKeyOrder)
    // Exclusive, shared (others may read and write) and a reader's access
    // (a report while the program holds the ledger elsewhere), by their
    // access bytes.
    ->ArgsProduct({{100000, 1000000},
                   {1, 2},
                   {static_cast<int64_t>(AccessMode::Exclusive), static_cast<int64_t>(AccessMode::Shared),
                    static_cast<int64_t>(AccessMode::Reader)}})
    ->ArgNames({"records", "key", "access"})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildKeys)->Arg(100000)->Arg(1000000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteAndPack)->Arg(100000)->Arg(1000000)->Iterations(21)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddRecordsInOneCommit)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tk
