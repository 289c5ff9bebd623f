// The two summaries, byte for byte: every golden case in tests/reports/golden
// is a ledger (NAME.csv, with its date range when it has one) and the bytes
// that each summary writes for it to a file (NAME.summary-by-category.txt,
// NAME.summary-by-description.txt), run on 6 September 1994. Also: both
// passes counted by the progress counter, and the same bytes when the
// lines are too many to keep and the file is read a second time.
//
// TALLYKEEPER_UPDATE_GOLDEN=1 writes what the reports write now as the
// expected files, to be read and checked by eye before they are kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "reports/summary_by_category.h"
#include "reports/summary_by_description.h"
#include "tests/reports/report_test_support.h"

namespace tk::test {
namespace {

struct SummaryKind {
  const char* name;
  ReportDefinition (*make)(SummaryVariant, size_t);
};

const SummaryKind kSummaries[] = {
    {"summary-by-category", summaryByCategoryReport},
    {"summary-by-description", summaryByDescriptionReport},
};

std::vector<std::string> goldenCases() {
  std::vector<std::string> cases;
  for (const auto& entry : std::filesystem::directory_iterator(goldenFolder())) {
    if (entry.path().extension() == ".csv") cases.push_back(entry.path().stem().string());
  }
  std::sort(cases.begin(), cases.end());
  return cases;
}

// A session whose ledger holds the case's records, and the options that
// carry its range.
struct LoadedCase {
  AppSession app;
  OptionRecord options;
  SummaryVariant variant = SummaryVariant::CompleteFile;
  int64_t records = 0;

  explicit LoadedCase(const std::string& name) {
    const CaseData data = readCaseData(goldenFolder() + "/" + name + ".csv");
    app.add(data.records);
    records = static_cast<int64_t>(data.records.size());
    if (data.range) {
      variant = SummaryVariant::DateRange;
      options.FromDate = data.range->first;
      options.ToDate = data.range->second;
    }
  }
};

TEST(SummaryReports, WriteTheGoldenBytesOfEveryCase) {
  const bool update = std::getenv("TALLYKEEPER_UPDATE_GOLDEN") != nullptr;
  const std::vector<std::string> cases = goldenCases();
  ASSERT_FALSE(cases.empty()) << "no golden cases in " << goldenFolder();
  for (const std::string& name : cases) {
    LoadedCase loaded(name);
    for (const SummaryKind& summary : kSummaries) {
      SCOPED_TRACE(name + " " + summary.name);
      const std::string expectedPath = goldenFolder() + "/" + name + "." + summary.name + ".txt";
      const WrittenReport written =
          writeToString(loaded.app, summary.make(loaded.variant, kSummaryLinesKept), loaded.options);
      ASSERT_TRUE(written.status.ok()) << written.status.error().text;
      if (update) writeFile(expectedPath, written.bytes);
      EXPECT_EQ(written.bytes, readFile(expectedPath));
      EXPECT_EQ(written.progress, 2 * loaded.records) << "both passes count every record";
    }
  }
}

// With room for fewer lines than the report has, the first pass gives up
// keeping them and the second pass reads the file again: the bytes and the
// count stay the same.
TEST(SummaryReports, ReadTheFileAgainWhenTheLinesAreTooManyToKeep) {
  for (const char* name : {"groups", "paging", "range_edges"}) {
    LoadedCase loaded(name);
    for (const SummaryKind& summary : kSummaries) {
      SCOPED_TRACE(std::string(name) + " " + summary.name);
      const WrittenReport kept = writeToString(loaded.app, summary.make(loaded.variant, kSummaryLinesKept), loaded.options);
      const WrittenReport reread = writeToString(loaded.app, summary.make(loaded.variant, 2), loaded.options);
      EXPECT_EQ(reread.bytes, kept.bytes);
      EXPECT_EQ(reread.progress, kept.progress);
    }
  }
}

}  // namespace
}  // namespace tk::test
