// Speed of `tallykeeper import` and `tallykeeper export` on 1,000,000
// expenses, run as the commands run (options, owner identifier, ledger
// opened and closed): an import of a CSV file into an empty ledger, an
// export of the ledger so made to a CSV file and to a journal, and an import
// of 1,000 rows into that full ledger; and a bank's file of 1,000,000 rows
// (semicolons, decimal comma, DD.MM.YYYY, negative debits, categories by
// rules) into an empty ledger, the same file again (every row already
// there), and 1,000 new rows of it into the full ledger; and a bank's file
// without times, newest first, whose rows of one day and payee move on by
// hundredths.
// Each is one timed run in wall time; the peak memory of the process is
// shown after it.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/commands/command_line.h"
#include "app/commands/command_options.h"
#include "app/exchange/transfer_commands.h"
#include "tests/support/scratch_folder.h"

namespace tk {
namespace {

constexpr int kRows = 1000000;

const char* const kCategories[] = {"Food", "Rent", "Travel", "Books", "Fuel", "Garden", "Health", "Gifts",
                                   "Phone", "Power", "Water", "Taxes", "Repairs", "Clothes", "Music", "Cinema"};

// A folder with an owner file and a CSV file of kRows expenses in date
// order, forty a day from 1 January 1960, made once for the run.
class BenchFolder {
 public:
  static BenchFolder& get() {
    static BenchFolder folder;
    return folder;
  }
  const std::string& path() const { return folder_.path(); }

 private:
  BenchFolder() {
    folder_.write("owner", "Bench01\n");
    std::FILE* csv = std::fopen(folder_.file("rows.csv").c_str(), "w");
    std::fputs("date,time,category,description,amount\n", csv);
    std::mt19937 random(2026);
    int year = 1960, month = 1, day = 1;
    const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int i = 0; i < kRows; ++i) {
      const int slot = i % 40;
      if (i > 0 && slot == 0) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        if (++day > monthDays[month - 1] + (month == 2 && leap ? 1 : 0)) day = 1, ++month;
        if (month > 12) month = 1, ++year;
      }
      const int hundredths = slot * 216000 + static_cast<int>(random() % 200000);
      std::fprintf(csv, "%04d-%02d-%02d,%02d:%02d:%02d.%02d,%s,Item %u,%u.%02u\n", year, month, day,
                   hundredths / 360000, hundredths / 6000 % 60, hundredths / 100 % 60, hundredths % 100,
                   kCategories[random() % std::size(kCategories)], static_cast<unsigned>(random() % 500),
                   static_cast<unsigned>(random() % 10000), static_cast<unsigned>(random() % 100));
    }
    std::fclose(csv);
  }

  test::ScratchFolder folder_;
};

// Runs a command with its words in the bench folder, as if started there.
int runInFolder(const CommandDeclaration& command, const std::vector<std::string>& arguments) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(BenchFolder::get().path());
  const Result<CommandOptions> options = CommandOptions::parse(arguments, command.options);
  const int exitCode = options ? command.run(options.value()) : kUsageExitCode;
  std::filesystem::current_path(before);
  return exitCode;
}

// The rules that give a bank row its category: a payee starting with it.
void writeBankRules(const std::string& folder) {
  std::FILE* rules = std::fopen((folder + "/rules.txt").c_str(), "w");
  for (const char* category : kCategories) std::fprintf(rules, "%s * -> %s\n", category, category);
  std::fclose(rules);
}

// The bank's file: the rows of rows.csv in its dialect, the expenses as
// negative amounts, one credit in a hundred, the categories left to rules.
void writeBankFile(const std::string& folder) {
  std::FILE* in = std::fopen((folder + "/rows.csv").c_str(), "r");
  std::FILE* out = std::fopen((folder + "/bank.csv").c_str(), "w");
  std::fputs("Buchungstag;Uhrzeit;Empfaenger;Betrag\n", out);
  char line[256];
  std::fgets(line, sizeof line, in);  // the header
  for (int row = 0; std::fgets(line, sizeof line, in) != nullptr; ++row) {
    int year, month, day;
    char time[16], category[32], description[64], amount[32];
    if (std::sscanf(line, "%d-%d-%d,%15[^,],%31[^,],%63[^,],%31s", &year, &month, &day, time, category, description,
                    amount) != 7) {
      continue;
    }
    for (char* c = amount; *c; ++c)
      if (*c == '.') *c = ',';
    std::fprintf(out, "%02d.%02d.%04d;%s;%s %s;%s%s\n", day, month, year, time, category, description,
                 row % 100 == 99 ? "" : "-", amount);
  }
  std::fclose(in);
  std::fclose(out);
  writeBankRules(folder);
}

const std::vector<std::string> kBankOptions = {"--delimiter", ";", "--decimal-mark", ",", "--date-format",
                                               "DD.MM.YYYY", "--debits", "negative", "--rules", "rules.txt",
                                               "--columns", "date=Buchungstag,time=Uhrzeit,description=Empfaenger,amount=Betrag",
                                               "--owner-file", "owner"};

std::vector<std::string> withBankOptions(std::string file) {
  std::vector<std::string> arguments{std::move(file)};
  arguments.insert(arguments.end(), kBankOptions.begin(), kBankOptions.end());
  return arguments;
}

void removeLedger(const std::string& folder) {
  for (const char* name : {"TALLYS.DAT", "TALLYS.K01", "TALLYS.K02"}) std::filesystem::remove(folder + "/" + name);
}

double peakMegabytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_ImportMillionRowsIntoAnEmptyLedger(benchmark::State& state) {
  const std::string& folder = BenchFolder::get().path();
  for (auto _ : state) {
    state.PauseTiming();
    removeLedger(folder);
    state.ResumeTiming();
    if (runInFolder(importCommand(), {"rows.csv", "--owner-file", "owner"}) != 0) state.SkipWithError("import failed");
  }
  state.counters["rows"] = kRows;
  state.counters["peak_MB"] = peakMegabytes();
}

void BM_ExportMillionRecords(benchmark::State& state) {
  const bool journal = state.range(0) == 1;
  std::vector<std::string> arguments{"--output", journal ? "out.journal" : "out.csv", "--owner-file", "owner"};
  if (journal) arguments.insert(arguments.end(), {"--format", "journal"});
  for (auto _ : state) {
    if (runInFolder(exportCommand(), arguments) != 0) state.SkipWithError("export failed (import first)");
  }
  state.counters["records"] = kRows;
  state.counters["peak_MB"] = peakMegabytes();
}

// A month's bank statement into the full ledger: the rows are compared
// with every record for repeated keys before they are added.
void BM_ImportThousandRowsIntoTheFullLedger(benchmark::State& state) {
  const std::string& folder = BenchFolder::get().path();
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::FILE* csv = std::fopen((folder + "/more.csv").c_str(), "w");
    std::fputs("date,time,category,description,amount\n", csv);
    for (int i = 0; i < 1000; ++i) std::fprintf(csv, "1999-06-%02d,12:00:00,Bank,New %d-%d,9.99\n", 1 + i % 30, run, i);
    std::fclose(csv);
    ++run;
    state.ResumeTiming();
    if (runInFolder(importCommand(), {"more.csv", "--owner-file", "owner"}) != 0) state.SkipWithError("import failed");
  }
  state.counters["rows"] = 1000;
}

void BM_ImportBankFileIntoAnEmptyLedger(benchmark::State& state) {
  const std::string& folder = BenchFolder::get().path();
  writeBankFile(folder);
  for (auto _ : state) {
    state.PauseTiming();
    removeLedger(folder);
    state.ResumeTiming();
    if (runInFolder(importCommand(), withBankOptions("bank.csv")) != 0) state.SkipWithError("import failed");
  }
  state.counters["rows"] = kRows;
  state.counters["peak_MB"] = peakMegabytes();
}

// The same download again: every row is found in the ledger and skipped.
void BM_ImportTheSameBankFileAgain(benchmark::State& state) {
  for (auto _ : state) {
    if (runInFolder(importCommand(), withBankOptions("bank.csv")) != 0) state.SkipWithError("import failed");
  }
  state.counters["rows"] = kRows;
  state.counters["peak_MB"] = peakMegabytes();
}

void BM_ImportThousandNewBankRowsIntoTheFullLedger(benchmark::State& state) {
  const std::string& folder = BenchFolder::get().path();
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::FILE* csv = std::fopen((folder + "/new.csv").c_str(), "w");
    std::fputs("Buchungstag;Uhrzeit;Empfaenger;Betrag\n", csv);
    for (int i = 0; i < 1000; ++i) std::fprintf(csv, "%02d.06.1999;12:00;Food New %d-%d;-9,99\n", 1 + i % 30, run, i);
    std::fclose(csv);
    ++run;
    state.ResumeTiming();
    if (runInFolder(importCommand(), withBankOptions("new.csv")) != 0) state.SkipWithError("import failed");
  }
  state.counters["rows"] = 1000;
}

// A bank that keeps no times and writes the newest day first: 1,000,000
// rows without a time column, forty payees a day and eight rows a day to
// each, so that seven of every eight rows move on by hundredths to keep
// their keys apart.
void BM_ImportBankFileWithoutTimesIntoAnEmptyLedger(benchmark::State& state) {
  const std::string& folder = BenchFolder::get().path();
  std::FILE* csv = std::fopen((folder + "/untimed.csv").c_str(), "w");
  std::fputs("Buchungstag;Empfaenger;Betrag\n", csv);
  constexpr int kSameDay = 8, kPayees = 40, kDays = kRows / kSameDay / kPayees;
  for (int i = 0; i < kRows; ++i) {
    const int group = i / kSameDay, payee = group % kPayees, dayIndex = kDays - 1 - group / kPayees;
    std::fprintf(csv, "%02d.%02d.%04d;%s Shop %d;-%d,%02d\n", 1 + dayIndex % 25, 1 + dayIndex % 300 / 25,
                 1990 + dayIndex / 300, kCategories[payee % std::size(kCategories)], payee, 1 + i % kSameDay,
                 i % 100);
  }
  std::fclose(csv);
  writeBankRules(folder);
  std::vector<std::string> arguments = withBankOptions("untimed.csv");
  arguments[std::find(arguments.begin(), arguments.end(), "--columns") - arguments.begin() + 1] =
      "date=Buchungstag,description=Empfaenger,amount=Betrag";
  for (auto _ : state) {
    state.PauseTiming();
    removeLedger(folder);
    state.ResumeTiming();
    if (runInFolder(importCommand(), arguments) != 0) state.SkipWithError("import failed");
  }
  state.counters["rows"] = kRows;
  state.counters["peak_MB"] = peakMegabytes();
}

BENCHMARK(BM_ImportMillionRowsIntoAnEmptyLedger)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportMillionRecords)->Arg(0)->Arg(1)->ArgName("journal")->Iterations(1)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportThousandRowsIntoTheFullLedger)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportBankFileIntoAnEmptyLedger)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportTheSameBankFileAgain)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportThousandNewBankRowsIntoTheFullLedger)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportBankFileWithoutTimesIntoAnEmptyLedger)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tk
