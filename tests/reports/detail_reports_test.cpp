// The four detail reports, byte for byte: every case in
// tests/reports/detail_golden is a ledger (NAME.csv, whose "# range:",
// "# category:" and "# description:" lines are the options and whose
// "# reports:" line names the reports run on it) and the bytes each of those
// reports writes for it to a file (NAME.REPORT.txt), run on 6 September
// 1994. Every pass counts every record, selected or not: three passes,
// made from one reading of the file or two.
//
// Besides: the control bytes a record may hold print as blanks.
//
// TALLYKEEPER_UPDATE_GOLDEN=1 writes what the reports write now as the
// expected files, to be read and checked by eye before they are kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "reports/detail_daily_subtotals.h"
#include "reports/detail_reports.h"
#include "tests/reports/report_test_support.h"

namespace tk::test {
namespace {

struct DetailKind {
  std::string name;
  ReportDefinition (*make)(size_t linesKept);
};

const DetailKind kDetails[] = {
    {"detail-by-category-and-description",
     [](size_t kept) { return detailReport(DetailSelection::CategoryAndDescription, kept); }},
    {"detail-by-category", [](size_t kept) { return detailReport(DetailSelection::Category, kept); }},
    {"detail-all-categories", [](size_t kept) { return detailReport(DetailSelection::AllCategories, kept); }},
    {"detail-daily-subtotals", [](size_t kept) { return dailySubtotalsReport(kept); }},
};

// The value of a "# NAME: value" line of a case, or "".
std::string caseSetting(const std::string& text, const std::string& name) {
  std::istringstream lines(text);
  const std::string prefix = "# " + name + ": ";
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
  }
  return "";
}

struct DetailCase {
  std::string name;
  std::vector<std::string> reports;
  OptionRecord options;
  int64_t records = 0;
};

DetailCase loadCase(AppSession& app, const std::string& name) {
  const std::string path = detailGoldenFolder() + "/" + name + ".csv";
  const std::string text = readFile(path);
  const CaseData data = readCaseData(path);
  app.add(data.records);
  DetailCase loaded;
  loaded.name = name;
  loaded.records = static_cast<int64_t>(data.records.size());
  std::istringstream reports(caseSetting(text, "reports"));
  for (std::string report; reports >> report;) loaded.reports.push_back(report);
  EXPECT_TRUE(data.range) << name << " has no range";
  if (data.range) {
    loaded.options.FromDate = data.range->first;
    loaded.options.ToDate = data.range->second;
  }
  loaded.options.OP_CATG = caseSetting(text, "category");
  loaded.options.OP_DESC = caseSetting(text, "description");
  return loaded;
}

std::vector<std::string> caseNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(detailGoldenFolder())) {
    if (entry.path().extension() == ".csv") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DetailReports, WriteTheGoldenBytesOfEveryCase) {
  const bool update = std::getenv("TALLYKEEPER_UPDATE_GOLDEN") != nullptr;
  const std::vector<std::string> names = caseNames();
  ASSERT_FALSE(names.empty()) << "no cases in " << detailGoldenFolder();
  for (const std::string& name : names) {
    AppSession app;
    const DetailCase loaded = loadCase(app, name);
    EXPECT_FALSE(loaded.reports.empty()) << name << " names no report";
    for (const std::string& report : loaded.reports) {
      SCOPED_TRACE(name + " " + report);
      const auto kind = std::find_if(std::begin(kDetails), std::end(kDetails),
                                     [&](const DetailKind& k) { return k.name == report; });
      ASSERT_NE(kind, std::end(kDetails)) << "unknown report " << report;
      const std::string expectedPath = detailGoldenFolder() + "/" + name + "." + report + ".txt";
      // The selected records listed from those the first reading kept,
      // and from a second reading when it keeps none: the same bytes.
      for (const size_t linesKept : {kDetailLinesKept, size_t{0}}) {
        SCOPED_TRACE(linesKept);
        const WrittenReport written = writeToString(app, kind->make(linesKept), loaded.options);
        ASSERT_TRUE(written.status.ok()) << written.status.error().text;
        if (update && linesKept != 0) writeFile(expectedPath, written.bytes);
        EXPECT_EQ(written.bytes, readFile(expectedPath));
        EXPECT_EQ(written.progress, 3 * loaded.records) << "three passes count every record";
      }
    }
  }
}

// A record may hold control bytes (an import of earlier days took the
// characters of bytes 1 to 31): the report prints them as blanks, so that
// every line stays one CR LF line and only the form feeds of the printer
// port's page breaks come between lines.
TEST(DetailReports, PrintTheControlBytesOfARecordAsBlanks) {
  const std::string controls = "\x1B\x0A\x0D\x0C\x09\x01\x1F\x07";
  auto ledgerWith = [](AppSession& app, const std::string& inside) {
    for (int i = 0; i < 70; ++i) {
      app.add(expense(dayOf(1994, 1, 1) + i, timeOf(9, 0, 0), "Fo" + inside.substr(0, 1) + "od",
                      "It" + inside + "em " + std::to_string(i), 100 + i));
    }
  };
  AppSession withControls, withBlanks;
  ledgerWith(withControls, controls);
  ledgerWith(withBlanks, std::string(controls.size(), ' '));
  OptionRecord options;
  options.FromDate = dayOf(1994, 1, 1);
  options.ToDate = dayOf(1994, 12, 31);
  const ReportDefinition report = detailReport(DetailSelection::AllCategories, kDetailLinesKept);
  const WrittenReport written = writeToString(withControls, report, options, ReportOutput::Stream::PrinterPort);
  ASSERT_TRUE(written.status.ok()) << written.status.error().text;
  EXPECT_EQ(written.bytes, writeToString(withBlanks, report, options, ReportOutput::Stream::PrinterPort).bytes);

  size_t formFeeds = 0;
  for (size_t at = 0; at < written.bytes.size(); ++at) {
    const auto byte = static_cast<uint8_t>(written.bytes[at]);
    if (byte >= 0x20) continue;
    if (written.bytes.compare(at, 2, "\x0C\x0D") == 0) {
      ASSERT_TRUE(at >= 2 && written.bytes.compare(at - 2, 2, "\r\n") == 0) << "a form feed between lines, at " << at;
      ++formFeeds, ++at;
      continue;
    }
    ASSERT_EQ(written.bytes.compare(at, 2, "\r\n"), 0) << "byte " << int(byte) << " inside a line, at " << at;
    ++at;
  }
  EXPECT_EQ(formFeeds, 2u) << "a page break and the last page's eject";
}

}  // namespace
}  // namespace tk::test
