// The figures of the six reports, as CSV and JSON: the exact text of each
// over one ledger (tests/reports/figures_golden/figures.csv, run over its
// range, the selections taking Food and Bread), and the same records and
// figures as the text report of the same options: every number the text
// shows is in the CSV, and where the text shows asterisks the CSV holds
// the exact sum (or largest, or average) of the ledger's records.
//
// TALLYKEEPER_UPDATE_GOLDEN=1 writes what the reports write now as the
// expected files, to be read and checked by eye before they are kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "app/exchange/csv_reader.h"
#include "reports/detail_daily_subtotals.h"
#include "reports/detail_reports.h"
#include "reports/summary_by_category.h"
#include "reports/summary_by_description.h"
#include "tests/reports/report_test_support.h"

namespace tk::test {
namespace {

struct FigureReport {
  std::string name;
  ReportDefinition (*make)();
  std::vector<std::string> totals;  // the totals' figures in the order the text shows them
  bool category = false;            // takes --category
  bool description = false;         // takes --description
};

const std::vector<std::string> kDetailTotals = {"records", "amount", "average", "file_share"};

const FigureReport kReports[] = {
    {"summary-by-category", [] { return summaryByCategoryReport(SummaryVariant::DateRange); },
     {"categories", "records", "amount"}},
    {"summary-by-description", [] { return summaryByDescriptionReport(SummaryVariant::DateRange); },
     {"descriptions", "records", "amount"}},
    {"detail-by-category-and-description", [] { return detailReport(DetailSelection::CategoryAndDescription); },
     kDetailTotals, true, true},
    {"detail-by-category", [] { return detailReport(DetailSelection::Category); }, kDetailTotals, true},
    {"detail-all-categories", [] { return detailReport(DetailSelection::AllCategories); }, kDetailTotals},
    {"detail-daily-subtotals", [] { return dailySubtotalsReport(); }, kDetailTotals},
};

// The ledger of the case, with its options.
struct Fixture {
  AppSession app;
  CaseData data = readCaseData(figuresGoldenFolder() + "/figures.csv");
  OptionRecord options;

  Fixture() {
    app.add(data.records);
    options.FromDate = data.range->first;
    options.ToDate = data.range->second;
    options.OP_CATG = "Food";
    options.OP_DESC = "Bread";
  }

  // The options as the command gives them to the JSON.
  std::vector<ReportFigures::Option> given(const FigureReport& report) const {
    std::vector<ReportFigures::Option> options = {{"from", "1994-03-01"}, {"to", "1994-03-31"}};
    if (report.category) options.push_back({"category", "Food"});
    if (report.description) options.push_back({"description", "Bread"});
    return options;
  }
};

TEST(ReportFigures, WriteTheGoldenTextOfEveryReport) {
  const bool update = std::getenv("TALLYKEEPER_UPDATE_GOLDEN") != nullptr;
  Fixture fixture;
  for (const FigureReport& report : kReports) {
    for (const auto& [format, extension] :
         {std::pair{ReportFigures::Format::Csv, ".csv"}, std::pair{ReportFigures::Format::Json, ".json"}}) {
      SCOPED_TRACE(report.name + extension);
      const WrittenReport written = writeFiguresToString(fixture.app, report.make(), fixture.options, format,
                                                         report.name, fixture.given(report));
      ASSERT_TRUE(written.status.ok());
      const std::string expectedPath = figuresGoldenFolder() + "/figures." + report.name + extension;
      if (update) writeFile(expectedPath, written.bytes);
      EXPECT_EQ(written.bytes, readFile(expectedPath));
      EXPECT_EQ(written.bytes.find('\r'), std::string::npos) << "LF line ends";
    }
  }
}

// ---- The figures against the text ------------------------------------------------

using Row = std::map<std::string, std::string>;

struct Table {
  std::vector<std::string> columns;
  std::vector<Row> rows;
};

Table readCsv(const std::string& text) {
  Table table;
  CsvReader reader(text);
  bool header = true;
  CsvRecord record;
  while (reader.next(record)) {
    EXPECT_EQ(record.problem, "");
    if (header) {
      table.columns = record.fields;
      header = false;
      continue;
    }
    EXPECT_EQ(record.fields.size(), table.columns.size());
    Row row;
    for (size_t i = 0; i < record.fields.size() && i < table.columns.size(); ++i) {
      row[table.columns[i]] = record.fields[i];
    }
    table.rows.push_back(row);
  }
  return table;
}

std::vector<std::string> textLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  return lines;
}

bool isRule(const std::string& line, char mark) {
  const std::string_view core = trimBoth(line);
  return !core.empty() && core.find_first_not_of(mark) == std::string_view::npos;
}

// The numbers a text line shows, left to right: dates, amounts, shares,
// counts, and runs of asterisks.
std::vector<std::string> numbersOf(const std::string& line) {
  static const std::regex number(R"(\*+|[0-9]{1,2}/[0-9]{2}/[0-9]{2}|\$?[0-9][0-9,]*\.[0-9]{2}%?|[0-9][0-9,]*)");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(line.begin(), line.end(), number); it != std::sregex_iterator(); ++it) {
    found.push_back(it->str());
  }
  return found;
}

// The CSV's numbers of a row, in the order of `columns`.
std::vector<std::pair<std::string, std::string>> numbersOf(const std::vector<std::string>& columns, const Row& row) {
  std::vector<std::pair<std::string, std::string>> found;
  for (const std::string& column : columns) {
    if (column == "row" || column == "category" || column == "description") continue;
    const auto value = row.find(column);
    if (value != row.end() && !value->second.empty()) found.emplace_back(column, value->second);
  }
  return found;
}

// A number of the text as the CSV writes it: an ISO date, digits without
// "$" and "," (a sign the text never shows).
std::string asFigure(std::string shown) {
  if (shown.find('/') != std::string::npos) {
    const int month = std::stoi(shown.substr(0, shown.find('/')));
    const int day = std::stoi(shown.substr(shown.find('/') + 1, 2));
    const int year = 1900 + std::stoi(shown.substr(shown.rfind('/') + 1));
    char iso[40];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, month, day);
    return iso;
  }
  std::erase_if(shown, [](char c) { return c == '$' || c == ',' || c == '%'; });
  return shown;
}

std::string centsText(int64_t cents) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%lld.%02lld", cents < 0 ? "-" : "", static_cast<long long>(std::llabs(cents) / 100),
                static_cast<long long>(std::llabs(cents) % 100));
  return text;
}

std::string utf8Of(const FixedText<10>& text) {
  std::string out;
  appendUtf8(out, text.trimmed());
  return out;
}
std::string utf8Of(const FixedText<32>& text) {
  std::string out;
  appendUtf8(out, text.trimmed());
  return out;
}

// What a figure must be where the text shows asterisks, from the ledger's
// own records: the records the row stands for (the `index`th record the
// report lists, the day's, the group's or all it lists), summed, their
// largest, or their average rounded to the cent.
std::string exactFigure(const Fixture& fixture, const FigureReport& report, const Row& row, size_t index,
                        const std::string& column) {
  std::vector<ExpenseRecord> listed;
  for (const ExpenseRecord& record : fixture.data.records) {
    if (record.Datefld < fixture.options.FromDate || record.Datefld > fixture.options.ToDate) continue;
    if (report.category && !(record.Catagory == fixture.options.OP_CATG)) continue;
    if (report.description && !(record.Description == fixture.options.OP_DESC)) continue;
    listed.push_back(record);
  }
  std::stable_sort(listed.begin(), listed.end(), [](const ExpenseRecord& a, const ExpenseRecord& b) {
    return std::pair(a.Datefld, a.Timefld) < std::pair(b.Datefld, b.Timefld);
  });
  const std::string kind = row.at("row");
  std::vector<ExpenseRecord> covered;
  if (kind == "record") {
    covered = {listed.at(index)};
  } else {
    for (const ExpenseRecord& record : listed) {
      if (kind == "day") {
        const CalendarDate date = *dateFromDayNumber(record.Datefld);
        char iso[16];
        std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", date.year, date.month, date.day);
        if (iso != row.at("date")) continue;
      }
      if (kind == "group" && utf8Of(record.Catagory) != row.at("category")) continue;
      if (kind == "group" && row.count("description") && utf8Of(record.Description) != row.at("description")) continue;
      covered.push_back(record);
    }
  }
  int64_t sum = 0, largest = 0;
  for (const ExpenseRecord& record : covered) {
    sum += record.Amount.cents();
    largest = std::max(largest, record.Amount.cents());
  }
  if (column == "largest") return centsText(largest);
  if (column == "average") return centsText((2 * sum + static_cast<int64_t>(covered.size())) / (2 * covered.size()));
  EXPECT_EQ(column == "amount", true) << "asterisks in " << column;
  return centsText(sum);
}

TEST(ReportFigures, HoldTheRecordsAndFiguresOfTheTextReport) {
  Fixture fixture;
  int asterisks = 0;
  for (const FigureReport& report : kReports) {
    SCOPED_TRACE(report.name);
    const WrittenReport text = writeToString(fixture.app, report.make(), fixture.options);
    const WrittenReport csv = writeFiguresToString(fixture.app, report.make(), fixture.options,
                                                   ReportFigures::Format::Csv, report.name);
    const Table table = readCsv(csv.bytes);
    ASSERT_FALSE(table.rows.empty());
    ASSERT_EQ(table.rows.back().at("row"), "total");

    // The body: from the header's rule to the totals' rule, without the
    // rules of the daily blocks and the blank lines between them.
    const std::vector<std::string> lines = textLines(text.bytes);
    size_t at = 0;
    while (at < lines.size() && !(isRule(lines[at], '=') && lines[at][0] == '=')) ++at;
    std::vector<std::string> body;
    for (++at; at < lines.size() && !isRule(lines[at], '='); ++at) {
      if (!trimBoth(lines[at]).empty() && !isRule(lines[at], '-')) body.push_back(lines[at]);
    }
    std::string totals;
    for (++at; at < lines.size(); ++at) totals += " " + lines[at];

    ASSERT_EQ(body.size() + 1, table.rows.size()) << "one row for each line of the body, and the totals";
    size_t records = 0;
    for (size_t i = 0; i < table.rows.size(); ++i) {
      const Row& row = table.rows[i];
      const bool total = i + 1 == table.rows.size();
      const std::vector<std::string> shown = numbersOf(total ? totals : body[i]);
      const auto figures = numbersOf(total ? report.totals : table.columns, row);
      SCOPED_TRACE(total ? totals : body[i]);
      ASSERT_EQ(shown.size(), figures.size());
      for (size_t k = 0; k < shown.size(); ++k) {
        const auto& [column, figure] = figures[k];
        if (shown[k].find_first_not_of('*') == std::string::npos) {
          ++asterisks;
          EXPECT_EQ(figure, exactFigure(fixture, report, row, records, column)) << column;
        } else {
          EXPECT_EQ(figure, asFigure(shown[k])) << column;
        }
      }
      if (row.at("row") == "record") ++records;
    }
  }
  EXPECT_GT(asterisks, 0) << "the case has figures beyond the text's pictures";
}

}  // namespace
}  // namespace tk::test
