// `tallykeeper report NAME [options]`: the reports that the command line
// knows, their options, and one run of the report frame without the
// screen: no dialog, no progress window, no viewer; the same passes and
// the same bytes as a report to a file.
#include "reports/report_command.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "app/commands/command_ledger.h"
#include "app/commands/command_line.h"
#include "app/commands/command_messages.h"
#include "app/commands/command_options.h"
#include "app/commands/command_output.h"
#include "app/commands/name_suggestion.h"
#include "app/commands/progress_line.h"
#include "platform/values/quoted_text.h"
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

constexpr std::string_view kCommand = "report";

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

// The names of the reports, for suggestions.
std::vector<std::string_view> reportNames() {
  std::vector<std::string_view> names;
  for (const CommandReport& report : kCommandReports) names.push_back(report.name);
  return names;
}

Result<CommandRun> readCommand(const CommandOptions& options, int currentYear) {
  if (options.positional().empty()) return Error{0, "the name of a report is needed"};
  if (options.positional().size() > 1) return Error{0, "unexpected argument: " + escapedText(options.positional()[1])};

  CommandRun run;
  const std::string& name = options.positional()[0];
  for (const CommandReport& report : kCommandReports) {
    if (report.name == name) run.report = &report;
  }
  if (run.report == nullptr) return Error{0, unknownName("unknown report", name, reportNames())};

  const Result<std::optional<DayRange>> range = dayRangeOf(options, currentYear);
  if (!range) return range.error();
  run.dateRange = range.value().has_value();
  if (std::string problem = checkTaken(run.report->dates, run.dateRange, "--from and --to", name); !problem.empty()) {
    return Error{0, problem};
  }
  if (run.dateRange) {
    run.options.FromDate = range.value()->from;
    run.options.ToDate = range.value()->to;
  }

  const Result<std::optional<std::string>> category = ledgerTextOf(options, "--category", run.options.OP_CATG.width());
  if (!category) return category.error();
  const Result<std::optional<std::string>> description =
      ledgerTextOf(options, "--description", run.options.OP_DESC.width());
  if (!description) return description.error();
  if (std::string problem = checkTaken(run.report->category, category.value().has_value(), "--category", name);
      !problem.empty()) {
    return Error{0, problem};
  }
  if (std::string problem =
          checkTaken(run.report->description, description.value().has_value(), "--description", name);
      !problem.empty()) {
    return Error{0, problem};
  }
  if (category.value()) run.options.OP_CATG = *category.value();
  if (description.value()) run.options.OP_DESC = *description.value();

  run.outputFile = options.value("--output");
  run.ownerFile = options.value("--owner-file");
  return run;
}

// The count of records read, on the progress line of a terminal's
// standard error, a few times a second.
class CommandProgress final : public ProgressSink {
 public:
  void show(int64_t count) override { line_.show("records read: " + groupedCount(static_cast<size_t>(count))); }

 private:
  ProgressLine line_;
};

constexpr int64_t kTerminalProgressInterval = 250;  // milliseconds

int RunReportCommand(const CommandOptions& options) {
  SystemClock clock;
  Result<CommandRun> read = readCommand(options, clock.currentYear());
  if (!read) return usageError(kCommand, read.error().text);
  const CommandRun& command = read.value();

  CommandLedger ledger(options.ledgerFolder());
  ExpenseFile& expenses = ledger.file;
  if (const std::optional<CommandRefusal> refusal = openLedgerForCommand(ledger, LedgerUse::Read, command.ownerFile)) {
    say(refusal->reason);
    return refusal->exitCode;
  }
  if (expenses.records() < 1) {
    std::fputs("THERE ARE NO RECORDS IN THE DATA FILE\nAdd at least one record before running\n"
               "any reports.  Thank you.\n",
               stderr);
    return kExitRefused;
  }

  Result<CommandOutput> opened = CommandOutput::open(kCommand, command.outputFile, ledger.folder());
  if (!opened) return refuse(opened.error().text);
  CommandOutput& output = opened.value();

  const ReportDefinition report = command.report->make(command.dateRange);
  Status written;
  Status closed;
  {
    CommandProgress terminal;
    ProgressCounter progress(&terminal, kTerminalProgressInterval);
    ReportOutput lines(output.sink(), ReportOutput::Stream::Plain);
    written = WriteReport(report, expenses, command.options, lines, progress, clock);
    closed = lines.close();
  }
  const std::string ledgerName = expenses.name();
  expenses.close();
  if (!written) {
    return refuse("report: the report stopped: " + ledgerName +
                  " cannot be read: " + quoteAsError(fileCodeOf(written.error())));
  }
  if (!closed) return refuse(output.failedWrite(kCommand, closed.error()));
  return kExitDone;
}

}  // namespace

const CommandDeclaration& reportCommand() {
  static const CommandDeclaration command{
      kCommand,
      "NAME [--from DATE --to DATE] [--category TEXT]\n[--description TEXT] [--output FILE]",
      "write one report, as the program writes it to a file",
      "Writes one report, exactly as a report to a file (code page 437, CR LF), to\n"
      "standard output or to FILE. It reads the ledger only, and runs while the\n"
      "program holds the ledger elsewhere. NAME is one of:\n"
      "  summary-by-category                   whole ledger, or --from/--to\n"
      "  summary-by-description                whole ledger, or --from/--to\n"
      "  detail-by-category-and-description    --from --to --category --description\n"
      "  detail-by-category                    --from --to --category\n"
      "  detail-all-categories                 --from --to\n"
      "  detail-daily-subtotals                --from --to\n"
      "DATE is YYYY-MM-DD, MM/DD/YYYY or MM/DD/YY.",
      {
          {"--from", "DATE", "the first day (with --to; both days included)"},
          {"--to", "DATE", "the last day of the range"},
          {"--category", "TEXT", "the category selected (exact, case counts)"},
          {"--description", "TEXT", "the description selected (exact, case counts)"},
          {"--output", "FILE", "write to FILE (- or none: standard output)"},
      },
      RunReportCommand};
  return command;
}

}  // namespace tk
