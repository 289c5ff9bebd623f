// What checking the owner identifier at start costs a run: the start-up's
// path from the identifier to the first opening of the ledger, each run in
// a new process (as a start of the program is), with the check (the owner
// file read, its identifier checked against page 1, then the opening) and
// without it (the identifier installed, then the opening). Both derive the
// ledger's key once, which is most of either; the difference is the check's
// own reading of page 1. Also the check alone, its key already derived.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ledger_files.h"
#include "app/owner_identifier.h"
#include "platform/storage/cipher_vfs.h"
#include "platform/storage/owner_check.h"
#include "platform/storage/owner_secret.h"
#include "tests/support/scratch_folder.h"

namespace tk {
namespace {

constexpr const char* kOwner = "Bench03";

// A ledger folder of `count` records with an owner file beside it, made
// once per size for the run.
class CheckedLedger {
 public:
  static const CheckedLedger& of(int count) {
    static std::map<int, std::unique_ptr<CheckedLedger>> made;
    auto& ledger = made[count];
    if (!ledger) ledger = std::make_unique<CheckedLedger>(count);
    return *ledger;
  }

  explicit CheckedLedger(int count) {
    scratch.write("owner", std::string(kOwner) + "\n");
    // Made by another process, so that no key is derived in this one.
    const pid_t maker = ::fork();
    if (maker == 0) ::_exit(make(count) ? 0 : 1);
    int status = 0;
    ::waitpid(maker, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "bench ledger not made\n");
  }
  test::ScratchFolder scratch;
  const std::string folder = scratch.path();
  const std::string ownerFile = scratch.file("owner");

 private:
  bool make(int count) const {
    if (!initialiseCipherStorage().ok() || !installOwnerSecret(kOwner).ok()) return false;
    ExpenseFile tallys(folder);
    std::vector<uint8_t> images;
    std::vector<uint8_t> image(kExpenseRecordLength);
    ExpenseRecord record;
    for (int i = 0; i < count; ++i) {
      record.Datefld = 40000 + i / 8;
      record.Timefld = 1 + i % 8;
      record.Catagory = "Cat" + std::to_string(i % 16);
      record.Description = "Item " + std::to_string(i % 500);
      record.Amount = PackedAmount::fromCents(100 + i).value();
      encodeRecord(record, image);
      images.insert(images.end(), image.begin(), image.end());
    }
    return tallys.file().create(images) == FileCode::None;
  }
};

bool firstOpening(const std::string& folder) {
  ExpenseFile tallys(folder);
  return tallys.open(AccessMode::Shared) == FileCode::None && tallys.records() > 0;
}

// `work` in a new process, timed from the fork to its end.
template <class Work>
void timeInNewProcess(benchmark::State& state, Work work) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) ::_exit(initialiseCipherStorage().ok() && work() ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("failed");
  }
}

void BM_StartWithTheCheck(benchmark::State& state) {
  const CheckedLedger& ledger = CheckedLedger::of(static_cast<int>(state.range(0)));
  timeInNewProcess(state, [&] {
    return obtainOwnerIdentifier(ledger.ownerFile, ledger.folder).ok() && firstOpening(ledger.folder);
  });
}

void BM_StartWithoutTheCheck(benchmark::State& state) {
  const CheckedLedger& ledger = CheckedLedger::of(static_cast<int>(state.range(0)));
  timeInNewProcess(state, [&] { return installOwnerSecret(kOwner).ok() && firstOpening(ledger.folder); });
}

void BM_CheckWithItsKeyDerived(benchmark::State& state) {
  const CheckedLedger& ledger = CheckedLedger::of(static_cast<int>(state.range(0)));
  if (!installOwnerSecret(kOwner).ok()) state.SkipWithError("no owner secret");
  const std::string dataFile = ledger.folder + "/TALLYS.DAT";
  for (auto _ : state) {
    if (checkOwnerIdentifier(dataFile) != OwnerCheck::Opens) state.SkipWithError("the check failed");
  }
  forgetOwnerSecret();
}

BENCHMARK(BM_StartWithTheCheck)->Arg(1000)->Arg(100000)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartWithoutTheCheck)->Arg(1000)->Arg(100000)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckWithItsKeyDerived)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tk
