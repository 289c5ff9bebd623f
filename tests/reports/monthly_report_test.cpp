// The monthly report, byte for byte (tests/reports/monthly_golden): two
// years of a ledger with a gap month, over the whole ledger and over a
// range that starts and ends inside a month, by category and by
// description, at 80 columns (the smallest categories folded into
// "(other)") and at 132 (none folded), with the chart in code page 437 and
// in UTF-8, and its figures as CSV and JSON. Run on 6 September 1994.
//
// TALLYKEEPER_UPDATE_GOLDEN=1 writes what the report writes now as the
// expected files, to be read and checked by eye before they are kept.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/exchange/csv_reader.h"
#include "reports/monthly_report.h"
#include "tests/reports/report_test_support.h"

namespace tk::test {
namespace {

struct MonthlyCase {
  std::string name;  // of the golden file: two_years.NAME
  MonthlyColumns by = MonthlyColumns::Category;
  bool range = false;  // 15 March 1994 to 10 February 1995
  bool chart = false;
  int columns = kReportColumns;
  ReportOutput::Encoding encoding = ReportOutput::Encoding::CodePage437;
};

const MonthlyCase kCases[] = {
    {"monthly.txt"},
    {"monthly-range.txt", MonthlyColumns::Category, true},
    {"monthly-by-description.txt", MonthlyColumns::Description},
    {"monthly-wide.txt", MonthlyColumns::Category, false, false, 132},
    {"monthly-chart.txt", MonthlyColumns::Category, true, true},
    {"monthly-chart-utf8.txt", MonthlyColumns::Category, true, true, kReportColumns, ReportOutput::Encoding::Utf8},
};

struct Ledger {
  AppSession app;
  OptionRecord whole;
  OptionRecord range;

  Ledger() {
    app.add(readCaseData(monthlyGoldenFolder() + "/two_years.csv").records);
    range.FromDate = dayOf(1994, 3, 15);
    range.ToDate = dayOf(1995, 2, 10);
  }
};

void expectGolden(const std::string& file, const std::string& bytes) {
  const std::string path = monthlyGoldenFolder() + "/two_years." + file;
  if (std::getenv("TALLYKEEPER_UPDATE_GOLDEN") != nullptr) writeFile(path, bytes);
  EXPECT_EQ(bytes, readFile(path));
}

TEST(MonthlyReport, WritesTheGoldenTextOfEveryCase) {
  Ledger ledger;
  for (const MonthlyCase& c : kCases) {
    SCOPED_TRACE(c.name);
    ReportRequest request;
    request.columns = c.columns;
    const WrittenReport written =
        writeToString(ledger.app, monthlyReport(c.by, c.range, c.chart), c.range ? ledger.range : ledger.whole,
                      ReportOutput::Stream::Plain, request, c.encoding);
    ASSERT_TRUE(written.status.ok());
    expectGolden(c.name, written.bytes);
  }
}

TEST(MonthlyReport, WritesTheGoldenFiguresWithEveryColumn) {
  Ledger ledger;
  const struct {
    const char* name;
    ReportFigures::Format format;
    bool range;
  } cases[] = {
      {"monthly.csv", ReportFigures::Format::Csv, false},
      {"monthly.json", ReportFigures::Format::Json, false},
      {"monthly-range.csv", ReportFigures::Format::Csv, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ReportFigures::Option> given = {{"by", "category"}};
    if (c.range) given.insert(given.begin(), {{"from", "1994-03-15"}, {"to", "1995-02-10"}});
    const WrittenReport written =
        writeFiguresToString(ledger.app, monthlyReport(MonthlyColumns::Category, c.range, false),
                             c.range ? ledger.range : ledger.whole, c.format, "monthly", given);
    ASSERT_TRUE(written.status.ok());
    expectGolden(c.name, written.bytes);
  }
}

// What "(other)" shows at 80 columns is the rest of each month: its total
// less the columns shown, as the CSV's columns give it.
TEST(MonthlyReport, TheOtherColumnHoldsWhatIsNotShown) {
  Ledger ledger;
  const std::string text = writeToString(ledger.app, monthlyReport(MonthlyColumns::Category, false, false),
                                         ledger.whole).bytes;
  const std::string csv = writeFiguresToString(ledger.app, monthlyReport(MonthlyColumns::Category, false, false),
                                               ledger.whole, ReportFigures::Format::Csv, "monthly").bytes;
  // The heads of the text, after "Month", and the CSV's rows by month.
  const size_t headsAt = text.find("Month ");
  ASSERT_NE(headsAt, std::string::npos);
  std::istringstream heads(text.substr(headsAt, text.find("\r\n", headsAt) - headsAt));
  std::vector<std::string> shown;
  for (std::string word; heads >> word;) shown.push_back(word);
  ASSERT_GE(shown.size(), 5u);
  ASSERT_EQ(shown[shown.size() - 3], "(other)");
  shown = std::vector<std::string>(shown.begin() + 1, shown.end() - 3);  // the categories shown

  CsvReader reader(csv);
  CsvRecord record;
  ASSERT_TRUE(reader.next(record));
  const std::vector<std::string> columns = record.fields;
  int months = 0;
  while (reader.next(record)) {
    if (record.fields[0] != "month") continue;
    int64_t rest = 0;
    for (size_t i = 2; i + 3 < columns.size(); ++i) {
      if (std::find(shown.begin(), shown.end(), columns[i]) == shown.end()) rest += centsOf(record.fields[i]);
    }
    // The month's row of the text: its label, then the amounts; "(other)"
    // is the one before the total.
    const std::string iso = record.fields[1];
    static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::string label = std::string(names[std::stoi(iso.substr(5)) - 1]) + " " + iso.substr(0, 4);
    const size_t at = text.find("\r\n" + label);
    ASSERT_NE(at, std::string::npos) << label;
    std::istringstream row(text.substr(at + 2, text.find("\r\n", at + 2) - at - 2));
    std::vector<std::string> words;
    for (std::string word; row >> word;) words.push_back(word);
    std::string other = words[words.size() - 3];
    std::erase(other, ',');
    EXPECT_EQ(centsOf(other), rest) << label;
    ++months;
  }
  EXPECT_EQ(months, 24) << "every month of the two years, July 1994 too";
}

}  // namespace
}  // namespace tk::test
