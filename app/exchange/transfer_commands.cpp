// `tallykeeper import FILE` and `tallykeeper export`: the options, the
// ledger opened for the command, the files read and written, and the
// messages on standard error with the exit code.
#include "app/exchange/transfer_commands.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "app/command_ledger.h"
#include "app/command_line.h"
#include "app/command_options.h"
#include "app/exchange/import_batch.h"
#include "app/exchange/ledger_export.h"
#include "app/exchange/progress_line.h"
#include "platform/storage/owner_secret.h"
#include "platform/storage/record_layout.h"
#include "platform/storage/sharing_lock.h"
#include "platform/values/clock.h"

namespace tk {
namespace {

// At most this many failing rows are named; the rest are counted.
constexpr size_t kRowProblemsShown = 20;

void say(const std::string& text) { std::fprintf(stderr, "tallykeeper: %s\n", text.c_str()); }

int usageError(std::string_view command, const std::string& problem) {
  std::fprintf(stderr, "tallykeeper: %.*s: %s\n%s", static_cast<int>(command.size()), command.data(),
               problem.c_str(), usageText().c_str());
  return kUsageExitCode;
}

std::string rowsCounted(size_t count) { return groupedCount(count) + (count == 1 ? " row" : " rows"); }

// The ledger of the command, closed and the owner secret forgotten on
// every way out.
class CommandLedger {
 public:
  ~CommandLedger() {
    file.close();
    forgetOwnerSecret();
  }
  ExpenseFile file{"."};
};

Result<std::string> readWholeFile(const std::string& path) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return fileError(fileCodeOfErrno(errno));
  std::string text;
  char block[1 << 16];
  size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, in)) > 0) text.append(block, got);
  const bool failed = std::ferror(in) != 0;
  const int error = errno;
  std::fclose(in);
  if (failed) return fileError(fileCodeOfErrno(error));
  return text;
}

void reportProblems(const std::string& path, const std::vector<RowProblem>& problems) {
  const size_t shown = std::min(problems.size(), kRowProblemsShown);
  for (size_t i = 0; i < shown; ++i) {
    std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), problems[i].line, problems[i].reason.c_str());
  }
  if (problems.size() > shown) {
    const size_t rest = problems.size() - shown;
    std::fprintf(stderr, "%s: and %s more %s\n", path.c_str(), groupedCount(rest).c_str(), rest == 1 ? "row" : "rows");
  }
  say("import: nothing added: " + rowsCounted(problems.size()) + " of " + path +
      (problems.size() == 1 ? " fails" : " fail"));
}

// True when `path` names one of the ledger's own files.
bool isLedgerFile(const std::string& path) {
  const std::string& label = tallysDeclaration().label;
  std::vector<std::string> names{dataFileName(label)};
  for (size_t key = 1; key <= tallysDeclaration().keys.size(); ++key) names.push_back(keyFileName(label, key));
  for (const std::string& name : names) {
    std::error_code ignored;
    if (std::filesystem::equivalent(path, name, ignored)) return true;
  }
  return false;
}

// Standard output, or a file made for the export; a file is removed again
// when the export fails, so that no half of a ledger is taken for a whole.
class ExportOutput {
 public:
  static Result<ExportOutput> open(const std::optional<std::string>& path) {
    if (!path) return ExportOutput(stdout, "");
    std::FILE* out = std::fopen(path->c_str(), "wb");
    if (out == nullptr) return fileError(fileCodeOfErrno(errno));
    return ExportOutput(out, *path);
  }

  Status write(std::string_view piece) {
    if (std::fwrite(piece.data(), 1, piece.size(), stream_) != piece.size()) return fileError(fileCodeOfErrno(errno));
    return Status::success();
  }

  // Writes out what is buffered and, for a file, closes it.
  Status finish() {
    const bool flushed = std::fflush(stream_) == 0;
    const int error = errno;
    const bool closed = path_.empty() || std::fclose(stream_) == 0;
    if (!path_.empty()) stream_ = nullptr;
    if (!flushed || !closed) return fileError(fileCodeOfErrno(flushed ? errno : error));
    return Status::success();
  }

  void discard() {
    if (path_.empty()) return;
    if (stream_ != nullptr) std::fclose(stream_);
    stream_ = nullptr;
    std::remove(path_.c_str());
  }

  const std::string& name() const { return path_; }

 private:
  ExportOutput(std::FILE* stream, std::string path) : stream_(stream), path_(std::move(path)) {}
  std::FILE* stream_;
  std::string path_;  // empty for standard output
};

// Opens the ledger again for a steady reading: read only with others
// denied writing, so that the export is of one moment and the storage may
// read the ledger in large batches. While another program writes the
// ledger the export reads alongside it instead, a record at a time.
FileCode reopenForSteadyReading(ExpenseFile& file) {
  constexpr uint8_t kAccessReaderDenyingWriters = 0x20;
  file.close();
  const FileCode steady = file.open(kAccessReaderDenyingWriters);
  return steady == FileCode::SharingViolation ? file.open(kAccessReader) : steady;
}

// True when the current folder holds a ledger (its data file).
bool ledgerIsHere() {
  struct stat data {};
  return ::stat("TALLYS.DAT", &data) == 0 || errno != ENOENT;
}

// The day range of --from and --to, or the reason they are wrong.
Result<std::optional<DayRange>> dayRangeOf(const CommandOptions& options) {
  const std::optional<std::string> from = options.value("--from"), to = options.value("--to");
  if (!from && !to) return std::optional<DayRange>();
  if (!from || !to) return Error{0, "--from and --to go together"};
  const int year = SystemClock().currentYear();
  const std::optional<int32_t> first = commandLineDate(*from, year), last = commandLineDate(*to, year);
  if (!first) return Error{0, "--from: not a date: " + *from};
  if (!last) return Error{0, "--to: not a date: " + *to};
  if (*first > *last) return Error{0, "--from " + *from + " is after --to " + *to};
  return std::optional<DayRange>(DayRange{*first, *last});
}

}  // namespace

int RunImportCommand(const std::vector<std::string>& arguments) {
  const Result<CommandOptions> parsed = CommandOptions::parse(arguments, {"--owner-file"});
  if (!parsed) return usageError("import", parsed.error().text);
  const CommandOptions& options = parsed.value();
  if (options.positional().size() != 1) return usageError("import", "import takes one FILE, the CSV file to read");
  const std::string& path = options.positional().front();

  Result<std::string> text = readWholeFile(path);
  if (!text) {
    say("import: " + path + " cannot be read: " + quoteAsError(static_cast<FileCode>(text.error().code)));
    return kExitRefused;
  }

  // The rows are read and checked before the ledger is touched, so that a
  // file with bad rows never creates a ledger where there was none.
  ProgressLine progress;
  ImportBatch batch = ImportBatch::fromCsv(text.value(), [&](size_t rows) {
    progress.show("Reading " + path + ": " + groupedCount(rows) + " rows");
  });
  text = std::string();  // the rows are in the batch now
  progress.clear();
  if (!batch.problems().empty() && !ledgerIsHere()) {
    reportProblems(path, batch.problems());
    return kExitRefused;
  }

  CommandLedger ledger;
  if (const auto refused = openLedgerForCommand(ledger.file, LedgerUse::Write, options.value("--owner-file"))) {
    say(refused->reason);
    return refused->exitCode;
  }
  progress.show("Comparing with the ledger");
  if (const FileCode read = batch.refuseKeysInLedger(ledger.file); read != FileCode::None) {
    progress.clear();
    say("import: nothing added: " + ledger.file.name() + " could not be read: " + quoteAsCode(read));
    return kExitRefused;
  }
  if (!batch.problems().empty()) {
    progress.clear();
    reportProblems(path, batch.problems());
    return kExitRefused;
  }

  progress.show("Adding " + groupedCount(batch.size()) + " records to " + ledger.file.name());
  const Status added = batch.addTo(ledger.file);
  progress.clear();
  if (!added) {
    say("import: nothing added: " + quoteAsCode(static_cast<FileCode>(added.error().code)));
    return kExitRefused;
  }
  std::printf("%s %s added to %s\n", groupedCount(batch.size()).c_str(), batch.size() == 1 ? "record" : "records",
              ledger.file.name().c_str());
  return kExitDone;
}

int RunExportCommand(const std::vector<std::string>& arguments) {
  const Result<CommandOptions> parsed =
      CommandOptions::parse(arguments, {"--format", "--from", "--to", "--output", "--owner-file"});
  if (!parsed) return usageError("export", parsed.error().text);
  const CommandOptions& options = parsed.value();
  if (!options.positional().empty()) return usageError("export", "unexpected argument: " + options.positional()[0]);
  const std::string formatName = options.value("--format").value_or("csv");
  if (formatName != "csv" && formatName != "journal") {
    return usageError("export", "--format is csv or journal, not " + formatName);
  }
  const ExportFormat format = formatName == "csv" ? ExportFormat::Csv : ExportFormat::Journal;
  const Result<std::optional<DayRange>> range = dayRangeOf(options);
  if (!range) return usageError("export", range.error().text);
  const std::optional<std::string> outputPath = options.value("--output");

  CommandLedger ledger;
  if (const auto refused = openLedgerForCommand(ledger.file, LedgerUse::Read, options.value("--owner-file"))) {
    say(refused->reason);
    return refused->exitCode;
  }
  if (const FileCode reopened = reopenForSteadyReading(ledger.file); reopened != FileCode::None) {
    say("export: " + ledger.file.name() + " could not be opened: " + quoteAsCode(reopened));
    return kExitRefused;
  }
  if (outputPath && isLedgerFile(*outputPath)) {
    say("export: " + *outputPath + " is a file of the ledger itself; choose another --output");
    return kExitRefused;
  }

  Result<ExportOutput> opened = ExportOutput::open(outputPath);
  if (!opened) {
    say("export: " + *outputPath + " cannot be written: " + quoteAsError(static_cast<FileCode>(opened.error().code)));
    return kExitRefused;
  }
  ExportOutput& output = opened.value();
  bool writeFailed = false;
  const Result<ExportTally> tally = exportLedger(ledger.file, format, range.value(), [&](std::string_view piece) {
    Status written = output.write(piece);
    writeFailed = !written;
    return written;
  });
  const Status finished = tally ? output.finish() : Status(tally.error());
  if (!finished) {
    output.discard();
    const auto code = static_cast<FileCode>(finished.error().code);
    if (writeFailed || tally) {
      say("export: " + (output.name().empty() ? std::string("standard output") : output.name()) +
          " could not be written: " + quoteAsError(code));
    } else {
      say("export: " + ledger.file.name() + " could not be read: " + quoteAsCode(code));
    }
    return kExitRefused;
  }
  if (tally.value().withoutDate > 0) {
    say("export: " + groupedCount(tally.value().withoutDate) +
        " records without a valid date are written as comments of the journal");
  }
  return kExitDone;
}

}  // namespace tk
