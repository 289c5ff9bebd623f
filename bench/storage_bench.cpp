// Speed of the indexed-file service on enciphered ledgers of 100,000 and
// 1,000,000 records: one committed addition (median), a full read in TKK1
// and in TKK2 order from a fresh opening (records per second), and
// building both keys.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/ledger_files.h"
#include "platform/storage/owner_secret.h"

namespace tk {
namespace {

const char* const kCategories[] = {"Food", "Rent", "Travel", "Books", "Fuel", "Garden", "Health", "Gifts",
                                   "Phone", "Power", "Water", "Taxes", "Repairs", "Clothes", "Music", "Cinema"};

// A ledger folder of `count` records, made once per size for the run.
class BenchLedger {
 public:
  static const std::string& folderFor(int count) {
    static std::map<int, std::unique_ptr<BenchLedger>> made;
    auto& ledger = made[count];
    if (!ledger) ledger = std::make_unique<BenchLedger>(count);
    return ledger->folder_;
  }

  explicit BenchLedger(int count) {
    if (!hasOwnerSecret() && !installOwnerSecret("Bench01").ok()) std::fprintf(stderr, "no owner secret\n");
    char pattern[] = "/tmp/tk-bench-XXXXXX";
    folder_ = ::mkdtemp(pattern);
    ExpenseFile tallys(folder_);
    tallys.create();
    tallys.open(kAccessShared);
    // Entered day by day, as a ledger grows, a few records a day.
    std::mt19937 random(count);
    std::vector<uint8_t> images;
    images.reserve(static_cast<size_t>(count) * kExpenseRecordLength);
    std::vector<uint8_t> image(kExpenseRecordLength);
    ExpenseRecord record;
    for (int i = 0; i < count; ++i) {
      record.Datefld = 40000 + i / 8;
      record.Timefld = 1 + (i % 8) * 1000000 + static_cast<int32_t>(random() % 1000000);
      record.Catagory = kCategories[random() % std::size(kCategories)];
      record.Description = "Item " + std::to_string(random() % 500);
      record.Amount = PackedAmount::fromCents(static_cast<int64_t>(random() % 1000000)).value();
      encodeRecord(record, image);
      images.insert(images.end(), image.begin(), image.end());
    }
    if (tallys.file().addRecords(images) != kNoError) {
      std::fprintf(stderr, "bench ledger: %s\n", std::string(tallys.errorText()).c_str());
    }
    tallys.close();
  }
  ~BenchLedger() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

 private:
  std::string folder_;
};

void BM_AddOneCommittedRecord(benchmark::State& state) {
  const std::string& folder = BenchLedger::folderFor(static_cast<int>(state.range(0)));
  ExpenseFile tallys(folder);
  tallys.open(kAccessShared);
  std::vector<double> milliseconds;
  int serial = 0;
  for (auto _ : state) {
    tallys.record.clear();
    tallys.record.Datefld = 200000 + serial++;
    tallys.record.Timefld = 1;
    tallys.record.Catagory = "Bench";
    tallys.record.Description = "Added";
    const auto start = std::chrono::steady_clock::now();
    const int code = tallys.add();
    milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (code != kNoError) state.SkipWithError("add failed");
  }
  // Take the additions out again, so that later readings see the same ledger.
  tallys.close();
  tallys.open(kAccessShared);
  tallys.setToKeyEnd(TallysKey::TKK1);
  while (tallys.previous() == kNoError && tallys.record.Datefld >= 200000) tallys.deleteRecord();
  std::sort(milliseconds.begin(), milliseconds.end());
  state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
  state.counters["p90_ms"] = milliseconds[milliseconds.size() * 9 / 10];
}

void BM_FullReadInKeyOrder(benchmark::State& state) {
  const std::string& folder = BenchLedger::folderFor(static_cast<int>(state.range(0)));
  const auto key = static_cast<TallysKey>(state.range(1));
  int64_t read = 0;
  for (auto _ : state) {
    ExpenseFile tallys(folder);  // a fresh opening: nothing in memory yet
    tallys.open(kAccessShared);
    tallys.setToKeyStart(key);
    while (tallys.next() == kNoError) ++read;
    benchmark::DoNotOptimize(tallys.record.Amount);
    if (tallys.errorCode() != kRecordNotAvailable) state.SkipWithError("read failed");
  }
  state.counters["records_per_s"] = benchmark::Counter(static_cast<double>(read), benchmark::Counter::kIsRate);
}

void BM_BuildKeys(benchmark::State& state) {
  const std::string& folder = BenchLedger::folderFor(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ExpenseFile tallys(folder);
    tallys.open(kAccessExclusive);
    if (tallys.buildKeys() != kNoError) state.SkipWithError("build keys failed");
  }
}

BENCHMARK(BM_AddOneCommittedRecord)->Arg(100000)->Arg(1000000)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullReadInKeyOrder)
    ->ArgsProduct({{100000, 1000000}, {1, 2}})
    ->ArgNames({"records", "key"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildKeys)->Arg(100000)->Arg(1000000)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tk
