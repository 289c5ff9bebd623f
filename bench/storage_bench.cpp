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
#include "platform/storage/owner_secret.h"
#include "tests/support/scratch_folder.h"

namespace tk {
namespace {

const char* const kCategories[] = {"Food", "Rent", "Travel", "Books", "Fuel", "Garden",
                                   "Health", "Gifts", "Phone", "Power", "Water", "Taxes"};

void useBenchOwner() {
  if (!hasOwnerSecret() && !installOwnerSecret("Bench01").ok()) std::fprintf(stderr, "no owner secret\n");
}

// Records as a ledger grows: a few a day over the years, 12 categories and
// about 40 descriptions, laid end to end.
std::vector<uint8_t> ledgerImages(int count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> images;
  images.reserve(static_cast<size_t>(count) * kExpenseRecordLength);
  std::vector<uint8_t> image(kExpenseRecordLength);
  ExpenseRecord record;
  const int perDay = std::max(1, (count + 3649) / 3650);
  for (int i = 0; i < count; ++i) {
    record.Datefld = 70000 + i / perDay;
    record.Timefld = 1 + (i % perDay) * (8639999 / perDay);
    record.Catagory = kCategories[random() % std::size(kCategories)];
    record.Description = "Item " + std::to_string(random() % 40);
    record.Amount = PackedAmount::fromCents(1 + static_cast<int64_t>(random() % 1000000)).value();
    encodeRecord(record, image);
    images.insert(images.end(), image.begin(), image.end());
  }
  return images;
}

// A ledger folder of `count` records, made once per size for the run.
class BenchLedger {
 public:
  static const std::string& folderFor(int count) {
    static std::map<int, std::unique_ptr<BenchLedger>> made;
    auto& ledger = made[count];
    if (!ledger) ledger = std::make_unique<BenchLedger>(count);
    return ledger->folder_.path();
  }

  explicit BenchLedger(int count) {
    useBenchOwner();
    ExpenseFile tallys(folder_.path());
    tallys.create();
    tallys.open(kAccessShared);
    if (tallys.file().addRecords(ledgerImages(count, static_cast<unsigned>(count))) != FileCode::None) {
      std::fprintf(stderr, "bench ledger: %s\n", std::string(tallys.errorText()).c_str());
    }
    tallys.close();
  }

 private:
  test::ScratchFolder folder_;
};

// A copy of a bench ledger for benchmarks that change it.
class LedgerCopy {
 public:
  explicit LedgerCopy(const std::string& from) {
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
      std::filesystem::copy_file(entry.path(), folder_.file(entry.path().filename().string()));
    }
    ::sync();  // the copy on disk, so that no first commit waits for it
  }
  const std::string& folder() const { return folder_.path(); }

 private:
  test::ScratchFolder folder_;
};

// Peak resident memory: VmHWM is set back to the present size, so that the
// growth of a later stretch can be read.
long statusKibibytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  }
  return 0;
}

class PeakMemory {
 public:
  PeakMemory() {
    ::malloc_trim(0);  // what earlier benchmarks freed is given back, so that growth shows
    std::ofstream("/proc/self/clear_refs") << "5";
    start_ = statusKibibytes("VmRSS:");
  }
  double growthMebibytes() const { return static_cast<double>(statusKibibytes("VmHWM:") - start_) / 1024.0; }

 private:
  long start_;
};

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void reportMedian(benchmark::State& state, std::vector<double> milliseconds) {
  if (milliseconds.empty()) return;
  std::sort(milliseconds.begin(), milliseconds.end());
  state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
  state.counters["p90_ms"] = milliseconds[milliseconds.size() * 9 / 10];
}

void BM_AddOneCommittedRecord(benchmark::State& state) {
  LedgerCopy copy(BenchLedger::folderFor(static_cast<int>(state.range(0))));
  ExpenseFile tallys(copy.folder());
  tallys.open(kAccessShared);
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
  const auto access = static_cast<uint8_t>(state.range(2));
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
    tallys.open(kAccessExclusive);
    if (tallys.buildKeys() != FileCode::None) state.SkipWithError("build keys failed");
  }
}

// As the program deletes: the deletion under the shared access, then the
// file closed, opened exclusively, packed, closed and opened shared again.
void BM_DeleteAndPack(benchmark::State& state) {
  LedgerCopy copy(BenchLedger::folderFor(static_cast<int>(state.range(0))));
  ExpenseFile tallys(copy.folder());
  tallys.open(kAccessShared);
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
    if (code == FileCode::None) code = tallys.open(kAccessExclusive);
    if (code == FileCode::None) code = tallys.pack();
    tallys.close();
    if (code == FileCode::None) code = tallys.open(kAccessShared);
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
    tallys.open(kAccessShared);
    const PeakMemory memory;
    state.ResumeTiming();
    if (tallys.file().addRecords(images) != FileCode::None) state.SkipWithError("add records failed");
    state.PauseTiming();
    peak = std::max(peak, memory.growthMebibytes());
    tallys.close();
    folder.reset();  // removed while the timing is paused
    state.ResumeTiming();
  }
  state.counters["peak_rss_growth_MiB"] = peak;
}

BENCHMARK(BM_AddOneCommittedRecord)->Arg(100000)->Arg(1000000)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullReadInKeyOrder)
    // Exclusive, shared (others may read and write) and a reader's access
    // (0x40: a report while the program holds the ledger elsewhere).
    ->ArgsProduct({{100000, 1000000}, {1, 2}, {kAccessExclusive, kAccessShared, kAccessReader}})
    ->ArgNames({"records", "key", "access"})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildKeys)->Arg(100000)->Arg(1000000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteAndPack)->Arg(100000)->Arg(1000000)->Iterations(21)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddRecordsInOneCommit)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tk
