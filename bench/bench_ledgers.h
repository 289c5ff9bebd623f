// The ledgers the benchmarks work on, made quickly: records as a ledger
// grows over the years, added in one commit; a ledger of each size made
// once per run, and copies of it for benchmarks that change it; the owner
// identifier of the benchmarks; and the growth of peak resident memory.
#pragma once

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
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

namespace tk::bench {

inline constexpr const char* kBenchOwner = "Bench01";

inline const char* const kCategories[] = {"Food",   "Rent",  "Travel", "Books", "Fuel",  "Garden",
                                          "Health", "Gifts", "Phone",  "Power", "Water", "Taxes"};

inline void useBenchOwner() {
  if (!hasOwnerSecret() && !installOwnerSecret(kBenchOwner).ok()) std::fprintf(stderr, "no owner secret\n");
}

// Records as a ledger grows: a few a day over the years, 12 categories and
// about 40 descriptions, laid end to end.
inline std::vector<uint8_t> ledgerImages(int count, unsigned seed) {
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

// The `Made` of `count` (constructed from it), made at the first asking and
// kept for the run: a ledger of each size made once.
template <class Made>
Made& madeOncePerCount(int count) {
  static std::map<int, std::unique_ptr<Made>> made;
  auto& one = made[count];
  if (!one) one = std::make_unique<Made>(count);
  return *one;
}

// A ledger folder of `count` records, made once per size for the run.
class BenchLedger {
 public:
  static const std::string& folderFor(int count) { return madeOncePerCount<BenchLedger>(count).folder_.path(); }

  explicit BenchLedger(int count) {
    useBenchOwner();
    ExpenseFile tallys(folder_.path());
    tallys.create();
    tallys.open(AccessMode::Shared);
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
inline long statusKibibytes(const char* field) {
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

inline double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace tk::bench
