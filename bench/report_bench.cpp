// The whole process `tallykeeper report NAME ... --output FILE` on ledgers of
// 100,000 and 1,000,000 records (12 categories, 40 descriptions, ten years
// of dates from 1 January 1994), made once per size with the storage
// service's bulk add: the wall time of each run (from starting the process
// to its end, as a user waits for it), the mean of five and the fastest
// (best_s, what the program costs when nothing else takes the machine), and
// its peak resident memory.
// Goals (goal_s; 128 MiB each): at 1,000,000 records the summary by
// category of the whole file 0.30 s, the summary by description 0.5 s,
// the detail report of all categories over the whole ten years (about 80
// MB of lines) 0.60 s and the one with daily subtotals 1.5 s, the same two
// over one month 0.5 s, monthly over the ten years 0.35 s; each report as
// CSV (and JSON) within the goal of its text; at 100,000 records every
// summary 0.14 s, of which the key derivation of the owner identifier
// (Argon2id) is about 0.11 s. The program is the release build's
// tallykeeper beside this benchmark's folder (build-bench/tallykeeper), or
// TALLYKEEPER_BINARY.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/ledger_files.h"
#include "bench_ledgers.h"
#include "platform/storage/owner_secret.h"
#include "platform/values/clock.h"
#include "reports/detail_daily_subtotals.h"
#include "reports/detail_reports.h"
#include "reports/report_output.h"
#include "reports/report_run.h"
#include "tests/support/scratch_folder.h"

extern char** environ;

namespace tk {
namespace {

constexpr const char* kOwner = "Bench01";

const char* const kCategories[] = {"Food", "Rent", "Travel", "Books", "Fuel", "Garden",
                                   "Health", "Gifts", "Phone", "Power", "Water", "Taxes"};
const char* const kDescriptions[] = {
    "Bread",    "Milk",    "Cheese",   "Apples",  "Coffee",  "Tea",     "Rice",     "Pasta",   "Fish",    "Beef",
    "Train",    "Bus",     "Taxi",     "Flight",  "Hotel",   "Novel",   "Atlas",    "Diesel",  "Petrol",  "Seeds",
    "Tools",    "Doctor",  "Dentist",  "Glasses", "Flowers", "Toys",    "Mobile",   "Landline", "Gas",    "Electric",
    "Water bill", "Income tax", "Council", "Repairs", "Shoes", "Coat",  "Cinema",   "Music",   "Stamps",  "Paper"};

// A ledger folder of `count` records, made once per size for the run: ten
// years of days, the same number of records each day at distinct times.
class BenchLedger {
 public:
  static const std::string& folderFor(int count) { return bench::madeOncePerCount<BenchLedger>(count).folder_.path(); }

  explicit BenchLedger(int count) {
    // Made by a child process, so that this one stays small: a process
    // started from it would otherwise count its memory as its own peak.
    const pid_t child = ::fork();
    if (child == 0) {
      make(folder_.path(), count);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
  }

 private:
  static void make(const std::string& folder, int count) {
    if (!installOwnerSecret(kOwner).ok()) std::fprintf(stderr, "no owner secret\n");
    ExpenseFile tallys(folder);
    tallys.create();
    tallys.open(AccessMode::Shared);
    constexpr int kDays = 3652;
    const int perDay = (count + kDays - 1) / kDays;
    std::mt19937 random(static_cast<unsigned>(count));
    std::vector<uint8_t> images;
    images.reserve(static_cast<size_t>(count) * kExpenseRecordLength);
    std::vector<uint8_t> image(kExpenseRecordLength);
    ExpenseRecord record;
    for (int i = 0; i < count; ++i) {
      record.Datefld = 70496 + i / perDay;                // from 1 January 1994, ten years on
      record.Timefld = 1 + (i % perDay) * 3000 + static_cast<int32_t>(random() % 3000);
      record.Catagory = kCategories[random() % std::size(kCategories)];
      record.Description = kDescriptions[random() % std::size(kDescriptions)];
      record.Amount = PackedAmount::fromCents(static_cast<int64_t>(random() % 50000)).value();
      encodeRecord(record, image);
      images.insert(images.end(), image.begin(), image.end());
    }
    if (tallys.file().addRecords(images) != FileCode::None) {
      std::fprintf(stderr, "bench ledger: %s\n", std::string(tallys.errorText()).c_str());
    }
    tallys.close();
  }

  test::ScratchFolder folder_;
};

std::string programPath() {
  if (const char* given = std::getenv("TALLYKEEPER_BINARY")) return given;
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "tallykeeper").string();
}

struct ProcessRun {
  bool ok = false;
  double seconds = 0;
  double peakMiB = 0;
};

// Starts the program in `folder` with `arguments` and waits for it.
ProcessRun runProcess(const std::string& folder, const std::vector<std::string>& arguments) {
  const std::string program = programPath();
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = {std::string("TALLYKEEPER_OWNER=") + kOwner};
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (std::string(*variable).rfind("TALLYKEEPER_OWNER=", 0) != 0) environment.emplace_back(*variable);
  }
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ProcessRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  struct rusage usage {};
  if (::wait4(child, &status, 0, &usage) != child) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// `arguments` after "report"; the goal at 1,000,000 records, and at
// 100,000.
void BM_WholeReportProcess(benchmark::State& state, std::vector<std::string> arguments, double goalSeconds,
                           double goalSecondsAtATenth) {
  const int records = static_cast<int>(state.range(0));
  const std::string& folder = BenchLedger::folderFor(records);
  arguments.insert(arguments.begin(), "report");
  arguments.insert(arguments.end(), {"--output", "report.txt"});
  double peak = 0;
  double best = 0;
  for (auto _ : state) {
    const ProcessRun run = runProcess(folder, arguments);
    if (!run.ok) {
      state.SkipWithError("the report did not run (is build-bench/tallykeeper built?)");
      break;
    }
    state.SetIterationTime(run.seconds);
    peak = std::max(peak, run.peakMiB);
    best = best == 0 ? run.seconds : std::min(best, run.seconds);
  }
  state.counters["peak_MiB"] = peak;
  state.counters["best_s"] = best;
  state.counters["goal_s"] = records >= 1000000 ? goalSeconds : goalSecondsAtATenth;
  state.counters["goal_MiB"] = 128;
}

using Arguments = std::vector<std::string>;

// The ledger's ten years, and one month of them.
const Arguments kAllDays = {"--from", "1994-01-01", "--to", "2003-12-31"};
const Arguments kOneMonth = {"--from", "1999-06-01", "--to", "1999-06-30"};

Arguments with(const char* report, const Arguments& range, const Arguments& more = {}) {
  Arguments arguments = {report};
  arguments.insert(arguments.end(), range.begin(), range.end());
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

const Arguments kCsv = {"--format", "csv"};
const Arguments kJson = {"--format", "json"};

#define TK_REPORT_BENCHMARK(name, arguments, goal, goalAtATenth, ...) \
  BENCHMARK_CAPTURE(BM_WholeReportProcess, name, arguments, goal, goalAtATenth) \
      __VA_ARGS__->ArgName("records")                                        \
      ->UseManualTime()                                                      \
      ->Iterations(5)                                                        \
      ->Unit(benchmark::kMillisecond)

TK_REPORT_BENCHMARK(summary_by_category, Arguments{"summary-by-category"}, 0.30, 0.14, ->Arg(100000)->Arg(1000000));
TK_REPORT_BENCHMARK(summary_by_description, Arguments{"summary-by-description"}, 0.5, 0.14,
                    ->Arg(100000)->Arg(1000000));
TK_REPORT_BENCHMARK(summary_by_category_range, with("summary-by-category", kAllDays), 0.30, 0.14, ->Arg(100000));
TK_REPORT_BENCHMARK(summary_by_description_range, with("summary-by-description", kAllDays), 0.5, 0.14,
                    ->Arg(100000));
TK_REPORT_BENCHMARK(detail_all_categories, with("detail-all-categories", kAllDays), 0.60, 0.14, ->Arg(1000000));
TK_REPORT_BENCHMARK(detail_daily_subtotals, with("detail-daily-subtotals", kAllDays), 1.5, 0.15, ->Arg(1000000));
TK_REPORT_BENCHMARK(detail_all_categories_one_month, with("detail-all-categories", kOneMonth), 0.5, 0.05,
                    ->Arg(1000000));
TK_REPORT_BENCHMARK(detail_daily_subtotals_one_month, with("detail-daily-subtotals", kOneMonth), 0.5, 0.05,
                    ->Arg(1000000));
TK_REPORT_BENCHMARK(monthly, Arguments{"monthly"}, 0.35, 0.14, ->Arg(100000)->Arg(1000000));
TK_REPORT_BENCHMARK(monthly_by_description_chart, (Arguments{"monthly", "--by", "description", "--chart"}), 0.35,
                    0.14, ->Arg(1000000));
// The figures: each within the goal of its text.
TK_REPORT_BENCHMARK(summary_by_category_csv, with("summary-by-category", {}, kCsv), 0.30, 0.14, ->Arg(1000000));
TK_REPORT_BENCHMARK(summary_by_description_csv, with("summary-by-description", {}, kCsv), 0.5, 0.14,
                    ->Arg(1000000));
TK_REPORT_BENCHMARK(detail_all_categories_csv, with("detail-all-categories", kAllDays, kCsv), 0.60, 0.14,
                    ->Arg(1000000));
TK_REPORT_BENCHMARK(detail_daily_subtotals_csv, with("detail-daily-subtotals", kAllDays, kCsv), 1.5, 0.15,
                    ->Arg(1000000));
TK_REPORT_BENCHMARK(monthly_csv, with("monthly", {}, kCsv), 0.35, 0.14, ->Arg(1000000));
TK_REPORT_BENCHMARK(detail_all_categories_json, with("detail-all-categories", kAllDays, kJson), 0.60, 0.14,
                    ->Arg(1000000));

// A sink that counts the bytes and keeps none.
class CountingSink final : public OutputSink {
 public:
  Status write(std::string_view bytes) override {
    written += static_cast<int64_t>(bytes.size());
    return Status::success();
  }
  Status finish() override { return Status::success(); }
  int64_t written = 0;
};

// The report alone, inside this process, over the whole ten years of the
// ledger opened with `access`: with others denied writing, the file is
// read in large batches, so the figure shows what the report's own passes,
// layout and pictures cost besides a fast reading. Registered after the
// whole-process runs: a process started from this one once it has held
// the ledger would count this one's memory in its own peak.
void BM_DetailReportInProcess(benchmark::State& state, ReportDefinition (*make)(), AccessMode access) {
  const int records = static_cast<int>(state.range(0));
  const std::string& folder = BenchLedger::folderFor(records);
  if (!installOwnerSecret(kOwner).ok()) {
    state.SkipWithError("no owner secret");
    return;
  }
  ExpenseFile expenses(folder);
  if (expenses.open(access) != FileCode::None) {
    state.SkipWithError("the ledger does not open");
    return;
  }
  OptionRecord options;
  options.FromDate = 70496;                // 1 January 1994
  options.ToDate = 70496 + 3652 - 1;       // 31 December 2003
  SystemClock clock;
  int64_t written = 0;
  for (auto _ : state) {
    CountingSink sink;
    ReportOutput output(sink, ReportOutput::Stream::Plain);
    ProgressCounter progress(nullptr);
    const Status status = WriteReport(make(), expenses, options, output, progress, clock);
    if (!status || !output.close()) {
      state.SkipWithError("the report stopped");
      break;
    }
    written = sink.written;
  }
  expenses.close();
  state.counters["output_MB"] = static_cast<double>(written) / 1e6;
}

ReportDefinition allCategories() { return detailReport(DetailSelection::AllCategories); }
ReportDefinition dailySubtotals() { return dailySubtotalsReport(); }

BENCHMARK_CAPTURE(BM_DetailReportInProcess, detail_all_categories_shared, allCategories, AccessMode::Shared)
    ->Arg(1000000)
    ->ArgName("records")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DetailReportInProcess, detail_daily_subtotals_shared, dailySubtotals, AccessMode::Shared)
    ->Arg(1000000)
    ->ArgName("records")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tk
