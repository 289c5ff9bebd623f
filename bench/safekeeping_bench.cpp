// Speed of keeping a ledger safe, on enciphered ledgers of 100,000 and
// 1,000,000 records: a backup into a new folder, the check of every page
// and record (with the growth of peak resident memory), a change of owner
// identifier, and a restore in the place of a ledger (its check included;
// the check alone is the second figure).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/ledger_files.h"
#include "bench_ledgers.h"
#include "platform/storage/ledger_backup.h"
#include "platform/storage/ledger_check.h"
#include "platform/storage/ledger_rekey.h"
#include "platform/storage/ledger_restore.h"
#include "platform/storage/owner_secret.h"
#include "platform/storage/indexed_file.h"

namespace tk {
namespace {

using namespace bench;

int recordsOf(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

void BM_Backup(benchmark::State& state) {
  const std::string& folder = BenchLedger::folderFor(recordsOf(state));
  const test::ScratchFolder destinations;
  int serial = 0;
  for (auto _ : state) {
    const std::string destination = destinations.file("backup" + std::to_string(serial++));
    const Result<BackupOutcome> made = backupLedger(tallysDeclaration(), folder, destination, {});
    if (!made.ok() || made.value().records != recordsOf(state)) state.SkipWithError("backup failed");
    state.PauseTiming();
    std::filesystem::remove_all(destination);
    state.ResumeTiming();
  }
}

void BM_Check(benchmark::State& state) {
  const std::string& folder = BenchLedger::folderFor(recordsOf(state));
  double peak = 0;
  for (auto _ : state) {
    const PeakMemory memory;
    LedgerCheck check;
    const FileCode code = checkLedger(tallysDeclaration(), folder, AccessMode::Reader, check);
    if (code != FileCode::None || !check.whole() || check.records != recordsOf(state)) {
      state.SkipWithError("check failed");
    }
    peak = std::max(peak, memory.growthMebibytes());
  }
  state.counters["peak_rss_growth_MiB"] = peak;
}

void BM_Rekey(benchmark::State& state) {
  const std::string& folder = BenchLedger::folderFor(recordsOf(state));
  for (auto _ : state) {
    state.PauseTiming();
    {
      LedgerCopy copy(folder);
      state.ResumeTiming();
      const Result<RekeyOutcome> changed = rekeyLedger(tallysDeclaration(), copy.folder(), "Bench02");
      state.PauseTiming();
      if (!changed.ok()) state.SkipWithError("rekey failed");
    }
    // The benchmarks' own identifier again, for the ledgers made once.
    if (!installOwnerSecret(kBenchOwner).ok()) state.SkipWithError("no owner secret");
    state.ResumeTiming();
  }
}

void BM_Restore(benchmark::State& state) {
  const std::string& backup = BenchLedger::folderFor(recordsOf(state));
  for (auto _ : state) {
    state.PauseTiming();
    {
      LedgerCopy copy(backup);
      state.ResumeTiming();
      const Result<RestoreOutcome> put =
          restoreLedger(tallysDeclaration(), copy.folder(), backup, {.discardCurrent = true});
      state.PauseTiming();
      if (!put.ok() || !put.value().restored) state.SkipWithError("restore failed");
    }
    state.ResumeTiming();
  }
}

BENCHMARK(BM_Backup)->Arg(100000)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Check)->Arg(100000)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rekey)->Arg(100000)->Arg(1000000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Restore)->Arg(100000)->Arg(1000000)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tk
