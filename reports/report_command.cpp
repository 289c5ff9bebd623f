// `tallykeeper report NAME [options]`: the reports that the command line
// knows, their options, and one run of the report frame without the
// screen: no dialog, no progress window, no viewer; the same passes and
// the same bytes as a report to a file, or, for a UTF-8 terminal, the same
// lines in UTF-8; or the report's figures as CSV or JSON.
#include "reports/report_command.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands/command_ledger.h"
#include "app/commands/command_line.h"
#include "app/commands/command_messages.h"
#include "app/commands/command_options.h"
#include "app/commands/command_output.h"
#include "app/commands/name_suggestion.h"
#include "app/commands/progress_line.h"
#include "app/commands/standard_terminal.h"
#include "app/exchange/exchange_values.h"
#include "app/exchange/record_text.h"
#include "platform/values/clock.h"
#include "platform/values/quoted_text.h"
#include "reports/detail_daily_subtotals.h"
#include "reports/detail_reports.h"
#include "reports/monthly_report.h"
#include "reports/report_destination.h"
#include "reports/report_figures.h"
#include "reports/report_output.h"
#include "reports/report_run.h"
#include "reports/summary_by_category.h"
#include "reports/summary_by_description.h"

namespace tk {
namespace {

// Whether a report takes an option.
enum class Takes { No, Optional, Required };

enum class Format { Text, Csv, Json };

// Declared ahead because the two types name each other: a run points to its report, and a report's
// make takes a run.
struct CommandReport;

// The options of one report run, checked before the ledger is opened.
struct CommandRun {
  // Points into kCommandReports; readCommand returns no run without it, so the code after it
  // follows the pointer unchecked.
  const CommandReport* report = nullptr;
  bool dateRange = false;
  OptionRecord options;
  std::optional<std::string> outputFile;
  std::optional<std::string> ownerFile;
  Format format = Format::Text;
  std::optional<ReportOutput::Encoding> encoding;  // as given; else the default of where the text goes
  MonthlyColumns by = MonthlyColumns::Category;
  bool chart = false;
};

// One row of the table below: what the report demands, allows or refuses of the options, and how
// to build it. readCommand applies the four Takes, so a make may rely on them.
struct CommandReport {
  std::string_view name;
  Takes dates;  // --from and --to, always together
  Takes category;
  Takes description;
  Takes columns;  // --by and --chart
  // The report, as the options ask for it.
  ReportDefinition (*make)(const CommandRun& run);
};

SummaryVariant variantFor(bool dateRange) {
  return dateRange ? SummaryVariant::DateRange : SummaryVariant::CompleteFile;
}

// Each row gives its Takes in the order dates, category, description, columns. So
// detail-by-category needs --from and --to and --category, and refuses --description, --by and
// --chart. The lambdas capture nothing, which lets them be kept as plain function pointers; what
// they need must come through the run.
const CommandReport kCommandReports[] = {
    {"summary-by-category", Takes::Optional, Takes::No, Takes::No, Takes::No,
     [](const CommandRun& run) { return summaryByCategoryReport(variantFor(run.dateRange)); }},
    {"summary-by-description", Takes::Optional, Takes::No, Takes::No, Takes::No,
     [](const CommandRun& run) { return summaryByDescriptionReport(variantFor(run.dateRange)); }},
    {"detail-by-category-and-description", Takes::Required, Takes::Required, Takes::Required, Takes::No,
     [](const CommandRun&) { return detailReport(DetailSelection::CategoryAndDescription); }},
    {"detail-by-category", Takes::Required, Takes::Required, Takes::No, Takes::No,
     [](const CommandRun&) { return detailReport(DetailSelection::Category); }},
    {"detail-all-categories", Takes::Required, Takes::No, Takes::No, Takes::No,
     [](const CommandRun&) { return detailReport(DetailSelection::AllCategories); }},
    {"detail-daily-subtotals", Takes::Required, Takes::No, Takes::No, Takes::No,
     [](const CommandRun&) { return dailySubtotalsReport(); }},
    {"monthly", Takes::Optional, Takes::No, Takes::No, Takes::Optional,
     [](const CommandRun& run) { return monthlyReport(run.by, run.dateRange, run.chart); }},
};

constexpr std::string_view kCommand = "report";

// Checks one option against what the report takes; an error text or "".
std::string checkTaken(Takes takes, bool given, std::string_view option, std::string_view report) {
  // With Optional neither test applies, so given or not it passes. For example,
  // summary-by-category with --category yields "summary-by-category takes no --category".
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

// The form of the output: --format, --encoding, --by and --chart.
Status readForm(const CommandOptions& options, const std::string& name, CommandRun& run) {
  // The value is judged before the report's right to it: a wrong --by is told as such even for a
  // report that takes no --by.
  const std::optional<std::string> by = options.value("--by");
  if (by) {
    if (*by == "category") {
      run.by = MonthlyColumns::Category;
    } else if (*by == "description") {
      run.by = MonthlyColumns::Description;
    } else {
      return Error{FileCode::None, "--by is category or description, not \"" + quotedValue(*by) + "\""};
    }
  }
  run.chart = options.flag("--chart");
  // Both options share the report's one setting, columns; --by is tested first, so with both
  // refused only --by is named.
  for (const auto& [given, option] : {std::pair{by.has_value(), "--by"}, std::pair{run.chart, "--chart"}}) {
    if (std::string problem = checkTaken(run.report->columns, given, option, name); !problem.empty()) {
      return Error{FileCode::None, problem};
    }
  }

  // Without --format the run keeps Text, and the word "text" sets nothing for the same reason.
  if (const std::optional<std::string> format = options.value("--format")) {
    if (*format == "csv") {
      run.format = Format::Csv;
    } else if (*format == "json") {
      run.format = Format::Json;
    } else if (*format != "text") {
      return Error{FileCode::None, "--format is text, csv or json, not \"" + quotedValue(*format) + "\""};
    }
  }
  // Left empty when not given, so that encodingOf can tell a choice from a default.
  if (const std::optional<std::string> encoding = options.value("--encoding")) {
    if (*encoding == "cp437") {
      run.encoding = ReportOutput::Encoding::CodePage437;
    } else if (*encoding == "utf-8") {
      run.encoding = ReportOutput::Encoding::Utf8;
    } else {
      return Error{FileCode::None, "--encoding is cp437 or utf-8, not \"" + quotedValue(*encoding) + "\""};
    }
  }
  // --encoding utf-8 with csv or json passes, since it asks for what they are anyway.
  if (run.format != Format::Text && run.encoding == ReportOutput::Encoding::CodePage437) {
    return Error{FileCode::None, "--format csv and json are UTF-8; --encoding cp437 is for the text"};
  }
  if (run.format != Format::Text && run.chart) return Error{FileCode::None, "--chart is for --format text"};
  return Status::success();
}

// Turns the command line into a checked run, or into the first problem found: name, then dates,
// then the two texts, then the form. The name comes first because the checks of what is taken read
// the report's Takes.
Result<CommandRun> readCommand(const CommandOptions& options, int currentYear) {
  if (options.positional().empty()) return Error{FileCode::None, "the name of a report is needed"};
  if (options.positional().size() > 1) return Error{FileCode::None, "unexpected argument: " + escapedText(options.positional()[1])};

  CommandRun run;
  const std::string& name = options.positional()[0];
  for (const CommandReport& report : kCommandReports) {
    if (report.name == name) run.report = &report;
  }
  if (run.report == nullptr) return Error{FileCode::None, unknownName("unknown report", name, reportNames())};

  const Result<std::optional<DayRange>> range = dayRangeOf(options, currentYear);
  if (!range) return range.error();
  run.dateRange = range.value().has_value();
  if (std::string problem = checkTaken(run.report->dates, run.dateRange, "--from and --to", name); !problem.empty()) {
    return Error{FileCode::None, problem};
  }
  // Without a range the two dates keep the option record's defaults, and dateRange is what tells
  // the reports to take the whole ledger.
  if (run.dateRange) {
    run.options.FromDate = range.value()->from;
    run.options.ToDate = range.value()->to;
  }

  // The field's width goes along with the option name; what comes back is in the ledger's code
  // page, which is why utf8Of is used wherever it is shown again.
  const Result<std::optional<std::string>> category = ledgerTextOf(options, "--category", run.options.OP_CATG.width());
  if (!category) return category.error();
  const Result<std::optional<std::string>> description =
      ledgerTextOf(options, "--description", run.options.OP_DESC.width());
  if (!description) return description.error();
  if (std::string problem = checkTaken(run.report->category, category.value().has_value(), "--category", name);
      !problem.empty()) {
    return Error{FileCode::None, problem};
  }
  if (std::string problem =
          checkTaken(run.report->description, description.value().has_value(), "--description", name);
      !problem.empty()) {
    return Error{FileCode::None, problem};
  }
  if (category.value()) run.options.OP_CATG = *category.value();
  if (description.value()) run.options.OP_DESC = *description.value();

  if (const Status form = readForm(options, name, run); !form) return form.error();

  run.outputFile = options.value("--output");
  run.ownerFile = options.value("--owner-file");
  return run;
}

// Where the text goes decides its defaults: for a terminal (standard
// output, no --output FILE) UTF-8 when its locale is UTF-8, and monthly is
// laid out to the terminal's width; everywhere else the program's file
// bytes, in 80 columns.
bool toTerminal(const CommandRun& run) {
  // The format plays no part here: JSON to a terminal counts as well, which keeps the progress
  // line silent for it.
  return (!run.outputFile || *run.outputFile == "-") && standardOutputIsTerminal();
}

ReportOutput::Encoding encodingOf(const CommandRun& run) {
  if (run.format != Format::Text) return ReportOutput::Encoding::Utf8;
  if (run.encoding) return *run.encoding;
  return toTerminal(run) && localeIsUtf8() ? ReportOutput::Encoding::Utf8 : ReportOutput::Encoding::CodePage437;
}

// A width of 0 stands for no terminal, or one whose width is not known, and falls back to
// kReportColumns; a terminal 132 wide gives 132.
int columnsOf(const CommandRun& run) {
  const int terminal = toTerminal(run) ? standardOutputColumns() : 0;
  return terminal > 0 ? terminal : kReportColumns;
}

// Trailing blanks are cut before converting, so a padded "Food   " comes out as "Food".
std::string utf8Of(std::string_view cp437) {
  std::string text;
  appendUtf8(text, trimRight(cp437));
  return text;
}

// The options of the run, as the JSON of its figures names them.
std::vector<ReportFigures::Option> figureOptions(const CommandRun& run) {
  std::vector<ReportFigures::Option> given;
  if (run.dateRange) {
    given.push_back({"from", isoDateText(run.options.FromDate)});
    given.push_back({"to", isoDateText(run.options.ToDate)});
  }
  // In the table category and description are either No or Required, so a text the report takes
  // was also given.
  if (run.report->category != Takes::No) given.push_back({"category", utf8Of(run.options.OP_CATG.view())});
  if (run.report->description != Takes::No) given.push_back({"description", utf8Of(run.options.OP_DESC.view())});
  // Written even when --by was not given, with the default category, so the figures tell which
  // columns they have.
  if (run.report->columns != Takes::No) {
    given.push_back({"by", run.by == MonthlyColumns::Category ? "category" : "description"});
  }
  return given;
}

// The notice for a selection that matched nothing but would letter case
// aside: `no record has category "food"; "Food" has 1,204 records`.
std::string caseNotice(const CommandRun& run, const std::vector<CaseVariant>& variants) {
  // The one report that takes a description takes a category too, so a description never stands
  // alone here.
  const bool both = run.report->description != Takes::No;
  const auto quoted = [](std::string_view cp437) { return "\"" + quotedValue(utf8Of(cp437)) + "\""; };
  std::string notice = "report: no record has category " + quoted(run.options.OP_CATG.view());
  if (both) notice += " and description " + quoted(run.options.OP_DESC.view());
  // The first variant follows "; " and the later ones ", ". With both texts, one variant of 3
  // records reads: "Food" and "Lunch" have 3 records.
  for (size_t i = 0; i < variants.size(); ++i) {
    notice += i == 0 ? "; " : ", ";
    notice += quoted(variants[i].category);
    if (both) notice += " and " + quoted(variants[i].description);
    notice += (both ? " have " : " has ") + recordCount(variants[i].records);
  }
  return notice;
}

// The count of records read, on the progress line of a terminal's
// standard error, a few times a second; not when the report itself goes to
// the terminal, whose lines the count would break into.
class CommandProgress final : public ProgressSink {
 public:
  explicit CommandProgress(bool shown) : shown_(shown) {}
  void show(int64_t count) override {
    if (shown_) line_.show("records read: " + groupedCount(static_cast<size_t>(count)));
  }

 private:
  bool shown_;
  ProgressLine line_;
};

constexpr int64_t kTerminalProgressInterval = 250;  // milliseconds

// The order of steps limits what a refusal leaves behind: the options are checked before the
// ledger is opened, and the output is opened only once the ledger is known to have a record. So a
// wrong option or an empty ledger leaves the --output file untouched.
int RunReportCommand(const CommandOptions& options) {
  SystemClock clock;
  Result<CommandRun> read = readCommand(options, clock.currentYear());
  if (!read) return usageError(kCommand, read.error().text);
  const CommandRun& command = read.value();
  // Asked of the system before any thread of the program starts (the
  // locale is the process's).
  const ReportOutput::Encoding encoding = encodingOf(command);
  const int columns = columnsOf(command);

  CommandLedger ledger(options.ledgerFolder());
  ExpenseFile& expenses = ledger.file;
  if (const std::optional<CommandRefusal> refusal = openLedgerForCommand(ledger, LedgerUse::Read, command.ownerFile)) {
    return sayRefusal(*refusal);
  }
  // The text goes to standard error, so a pipe on standard output receives nothing, and the exit
  // code tells the refusal.
  if (expenses.records() < 1) {
    std::fputs("THERE ARE NO RECORDS IN THE DATA FILE\nAdd at least one record before running\n"
               "any reports.  Thank you.\n",
               stderr);
    return kExitRefused;
  }

  Result<CommandOutput> opened = CommandOutput::open(kCommand, command.outputFile, ledger.folder());
  if (!opened) return refuse(opened.error().text);
  CommandOutput& output = opened.value();

  const ReportDefinition report = command.report->make(command);
  // These outlive the block below because their results are told after it: WriteReport gets
  // variants through the request, and written and closed keep the two outcomes apart.
  std::vector<CaseVariant> variants;
  Status written;
  Status closed;
  {
    // Inside the block the order of declaration matters: figures writes through lines, and
    // progress reports to terminal, so each is destroyed before what it uses. The block also ends
    // the progress line's object before a message is written.
    CommandProgress terminal(!toTerminal(command));
    ProgressCounter progress(&terminal, kTerminalProgressInterval);
    ReportOutput lines(output.sink(), ReportOutput::Stream::Plain, encoding, true);
    // Empty for a text report, and the request then carries a null pointer in its place.
    std::optional<ReportFigures> figures;
    if (command.format != Format::Text) {
      figures.emplace(lines, command.format == Format::Csv ? ReportFigures::Format::Csv : ReportFigures::Format::Json,
                      std::string(command.report->name), figureOptions(command));
    }
    ReportRequest request;
    request.figures = figures ? &*figures : nullptr;
    request.columns = columns;
    request.caseVariants = &variants;
    written = WriteReport(report, expenses, command.options, lines, progress, clock, request);
    // Must come before close: for JSON it writes the row held back, the totals and the closing
    // brace into lines.
    if (figures) figures->finish();
    closed = lines.close();
  }
  // Taken before the close, for the message below.
  const std::string ledgerName = expenses.name();
  expenses.close();
  // A failed read is told before a failed write, so when both happened only the read is named.
  if (!written) {
    return refuse("report: the report stopped: " + ledgerName +
                  " cannot be read: " + quoteAsError(fileCodeOf(written.error())));
  }
  if (!closed) return refuse(output.failedWrite(kCommand, closed.error()));
  // An unmatched selection is no failure: the notice is said and the exit code is still kExitDone.
  if (!variants.empty()) say(caseNotice(command, variants));
  return kExitDone;
}

}  // namespace

// Built at the first call and kept for the whole run, so the reference returned stays valid. The
// list of names in the help text repeats kCommandReports by hand and has to follow it.
const CommandDeclaration& reportCommand() {
  static const CommandDeclaration command{
      kCommand,
      "NAME [--from DATE --to DATE] [--category TEXT]\n[--description TEXT] [--by category|description]\n"
      "[--chart] [--format text|csv|json]\n[--encoding cp437|utf-8] [--output FILE]",
      "write one report, as the program writes it to a file, or its figures",
      "Writes one report to standard output or to FILE: as text, exactly as the\n"
      "program writes a report to a file, or its figures as CSV or JSON. It reads\n"
      "the ledger only, and runs while the program holds the ledger elsewhere.\n"
      "NAME is one of:\n"
      "  summary-by-category                   whole ledger, or --from/--to\n"
      "  summary-by-description                whole ledger, or --from/--to\n"
      "  detail-by-category-and-description    --from --to --category --description\n"
      "  detail-by-category                    --from --to --category\n"
      "  detail-all-categories                 --from --to\n"
      "  detail-daily-subtotals                --from --to\n"
      "  monthly                               whole ledger, or --from/--to;\n"
      "                                        --by, --chart\n"
      "DATE is YYYY-MM-DD, MM/DD/YYYY or MM/DD/YY.\n"
      "The text is code page 437 with CR LF line ends, the program's file bytes,\n"
      "for --output FILE and for a pipe or a file on standard output. On a\n"
      "terminal whose locale is UTF-8 it is UTF-8 with LF line ends, and monthly\n"
      "is laid out to the terminal's width. CSV and JSON are UTF-8 with LF.\n"
      "A selection that matches no record but would letter case aside is told\n"
      "on standard error, with the texts it would match.",
      {
          kFromOption,
          {"--to", "DATE", "the last day of the range"},
          {"--category", "TEXT", "the category selected (exact, case counts)"},
          {"--description", "TEXT", "the description selected (exact, case counts)"},
          {"--by", "WHAT", "monthly: a column per category (default) or description"},
          {"--chart", "", "monthly: a bar for each month after the table"},
          {"--format", "FORMAT", "text (the print layout, default), csv or json"},
          {"--encoding", "ENC", "the text's: cp437 (CR LF) or utf-8 (LF); see above"},
          kOutputOption,
      },
      RunReportCommand};
  return command;
}

}  // namespace tk
