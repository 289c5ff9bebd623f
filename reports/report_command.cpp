// `tallykeeper report NAME [options]`: the reports that the command line
// knows, their options, and one run of the report frame without the
// screen: no dialog, no progress window, no viewer; the same passes and
// the same bytes as a report to a file.
#include "reports/report_command.h"

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "app/command_ledger.h"
#include "app/command_line.h"
#include "app/command_options.h"
#include "platform/values/clock.h"
#include "reports/detail_daily_subtotals.h"
#include "reports/detail_reports.h"
#include "reports/report_destination.h"
#include "reports/report_output.h"
#include "reports/report_run.h"
#include "reports/summary_by_category.h"
#include "reports/summary_by_description.h"

namespace tk {
namespace {

// Whether a report takes an option.
enum class Takes { No, Optional, Required };

struct CommandReport {
  std::string_view name;
  Takes dates;  // --from and --to, always together
  Takes category;
  Takes description;
  // The report, over the date range when one was given.
  ReportDefinition (*make)(bool dateRange);
};

SummaryVariant variantFor(bool dateRange) {
  return dateRange ? SummaryVariant::DateRange : SummaryVariant::CompleteFile;
}

const CommandReport kCommandReports[] = {
    {"summary-by-category", Takes::Optional, Takes::No, Takes::No,
     [](bool range) { return summaryByCategoryReport(variantFor(range)); }},
    {"summary-by-description", Takes::Optional, Takes::No, Takes::No,
     [](bool range) { return summaryByDescriptionReport(variantFor(range)); }},
    {"detail-by-category-and-description", Takes::Required, Takes::Required, Takes::Required,
     [](bool) { return detailReport(DetailSelection::CategoryAndDescription); }},
    {"detail-by-category", Takes::Required, Takes::Required, Takes::No,
     [](bool) { return detailReport(DetailSelection::Category); }},
    {"detail-all-categories", Takes::Required, Takes::No, Takes::No,
     [](bool) { return detailReport(DetailSelection::AllCategories); }},
    {"detail-daily-subtotals", Takes::Required, Takes::No, Takes::No, [](bool) { return dailySubtotalsReport(); }},
};

constexpr const char* kProgram = "tallykeeper";

int usageError(const std::string& reason) {
  std::fprintf(stderr, "%s: report: %s\n%s", kProgram, reason.c_str(), usageText().c_str());
  return kUsageExitCode;
}

int refused(const std::string& lines) {
  std::fprintf(stderr, "%s", lines.c_str());
  return kExitRefused;
}

std::string cannotOpenLines(const std::string& name, FileCode code) {
  return "Report output cannot be opened:\n" + name + "\n" + quoteAsError(code) + "\n";
}

FileCode codeOf(const Error& error) {
  return error.code == 0 ? FileCode::AccessDenied : static_cast<FileCode>(error.code);
}

// The options of one report run, checked before the ledger is opened.
struct CommandRun {
  const CommandReport* report = nullptr;
  bool dateRange = false;
  OptionRecord options;
  std::optional<std::string> outputFile;
  std::optional<std::string> ownerFile;
};

// Checks one option against what the report takes; an error text or "".
std::string checkTaken(Takes takes, bool given, std::string_view option, std::string_view report) {
  if (takes == Takes::No && given) return std::string(report) + " takes no " + std::string(option);
  if (takes == Takes::Required && !given) return std::string(report) + " needs " + std::string(option);
  return "";
}

Result<CommandRun> readCommand(const std::vector<std::string>& arguments, int currentYear) {
  Result<CommandOptions> parsed = CommandOptions::parse(
      arguments, {"--from", "--to", "--category", "--description", "--output", "--owner-file"});
  if (!parsed) return parsed.error();
  const CommandOptions& options = parsed.value();
  if (options.positional().empty()) return Error{0, "the name of a report is needed"};
  if (options.positional().size() > 1) return Error{0, "unexpected argument: " + options.positional()[1]};

  CommandRun run;
  const std::string& name = options.positional()[0];
  for (const CommandReport& report : kCommandReports) {
    if (report.name == name) run.report = &report;
  }
  if (run.report == nullptr) return Error{0, "unknown report: " + name};

  const std::optional<std::string> from = options.value("--from");
  const std::optional<std::string> to = options.value("--to");
  if (from.has_value() != to.has_value()) return Error{0, "--from and --to go together"};
  run.dateRange = from.has_value();
  if (std::string problem = checkTaken(run.report->dates, run.dateRange, "--from and --to", name); !problem.empty()) {
    return Error{0, problem};
  }
  if (run.dateRange) {
    const std::optional<int32_t> fromDay = commandLineDate(*from, currentYear);
    if (!fromDay) return Error{0, "not a date: " + *from};
    const std::optional<int32_t> toDay = commandLineDate(*to, currentYear);
    if (!toDay) return Error{0, "not a date: " + *to};
    if (*fromDay > *toDay) return Error{0, "the --from date is after the --to date"};
    run.options.FromDate = *fromDay;
    run.options.ToDate = *toDay;
  }

  const std::optional<std::string> category = options.value("--category");
  const std::optional<std::string> description = options.value("--description");
  if (std::string problem = checkTaken(run.report->category, category.has_value(), "--category", name);
      !problem.empty()) {
    return Error{0, problem};
  }
  if (std::string problem = checkTaken(run.report->description, description.has_value(), "--description", name);
      !problem.empty()) {
    return Error{0, problem};
  }
  if (category) run.options.OP_CATG = *category;
  if (description) run.options.OP_DESC = *description;

  run.outputFile = options.value("--output");
  run.ownerFile = options.value("--owner-file");
  return run;
}

// A progress line on a terminal's standard error, a few times a second.
class TerminalProgress final : public ProgressSink {
 public:
  void show(int64_t count) override {
    std::fprintf(stderr, "\r%s: records read: %lld", kProgram, static_cast<long long>(count));
    std::fflush(stderr);
    shown_ = true;
  }
  ~TerminalProgress() override {
    if (shown_) std::fputs("\r\033[K", stderr);  // the line goes when the report is done
  }

 private:
  bool shown_ = false;
};

constexpr int64_t kTerminalProgressInterval = 250;  // milliseconds

}  // namespace

int RunReportCommand(const std::vector<std::string>& arguments) {
  SystemClock clock;
  Result<CommandRun> read = readCommand(arguments, clock.currentYear());
  if (!read) return usageError(read.error().text);
  const CommandRun& command = read.value();

  ExpenseFile expenses(".");
  if (const std::optional<CommandRefusal> refusal = openLedgerForCommand(expenses, LedgerUse::Read, command.ownerFile)) {
    std::fprintf(stderr, "%s: %s\n", kProgram, refusal->reason.c_str());
    return refusal->exitCode;
  }
  if (expenses.records() < 1) {
    return refused("THERE ARE NO RECORDS IN THE DATA FILE\nAdd at least one record before running\n"
                   "any reports.  Thank you.\n");
  }

  std::unique_ptr<OutputSink> sink;
  std::string outputName = "standard output";
  if (command.outputFile) {
    outputName = *command.outputFile;
    if (wouldOverwriteLedger(outputName, expenses.file().folder())) {
      return refused(cannotOpenLines(outputName, FileCode::AccessDenied));
    }
    Result<std::unique_ptr<OutputSink>> file = makeSystemOutputDevices()->createFile(outputName);
    if (!file) return refused(cannotOpenLines(outputName, codeOf(file.error())));
    sink = std::move(file).value();
  } else {
    sink = std::make_unique<StandardOutputSink>();
  }

  const ReportDefinition report = command.report->make(command.dateRange);
  Status written;
  Status closed;
  {
    std::optional<TerminalProgress> terminal;
    if (::isatty(STDERR_FILENO)) terminal.emplace();
    ProgressCounter progress(terminal ? &*terminal : nullptr, kTerminalProgressInterval);
    ReportOutput output(*sink, ReportOutput::Stream::Plain);
    written = WriteReport(report, expenses, command.options, output, progress, clock);
    closed = output.close();
  }
  const std::string ledgerName = expenses.name();
  expenses.close();
  if (!written) {
    std::fprintf(stderr, "%s: the report stopped: %s cannot be read: %s\n", kProgram, ledgerName.c_str(),
                 quoteAsError(codeOf(written.error())).c_str());
    return kExitRefused;
  }
  if (!closed) {
    std::fprintf(stderr, "%s: the report could not be written to %s: %s\n", kProgram, outputName.c_str(),
                 quoteAsError(codeOf(closed.error())).c_str());
    return kExitRefused;
  }
  return kExitDone;
}

}  // namespace tk
