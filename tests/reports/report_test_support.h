// Support for the report tests: a sink that keeps what it is sent, the
// system's text files watched as the viewer is handed a screen report,
// ledgers loaded from the golden cases' data files, and a report run into
// a string.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/exchange/record_text.h"
#include "app/ledger_files.h"
#include "platform/scripted/scripted_output_devices.h"
#include "platform/system/memory_file.h"
#include "platform/system/output_devices.h"
#include "platform/system/text_files.h"
#include "platform/values/clock.h"
#include "platform/values/file_code.h"
#include "reports/report_figures.h"
#include "reports/report_output.h"
#include "reports/report_run.h"
#include "support/app_session.h"
#include "support/file_bytes.h"

namespace tk::test {

// ---- Sinks and text files ----------------------------------------------------------

// Keeps every byte it is sent.
class StringSink final : public OutputSink {
 public:
  explicit StringSink(std::string& bytes) : bytes_(bytes) {}
  Status write(std::string_view bytes) override {
    bytes_.append(bytes);
    return Status::success();
  }
  Status finish() override { return Status::success(); }

 private:
  std::string& bytes_;
};

// The system's text files, watched: what is shown from memory under a name,
// with a look at the disk while it is shown, and what is withdrawn.
class WatchedTextFiles final : public TextFiles {
 public:
  explicit WatchedTextFiles(TextFiles& files) : files_(files) {}
  Result<std::unique_ptr<TextFileReader>> open(const std::string& name) override {
    opened.push_back(name);
    look();
    return files_.open(name);
  }
  void show(const std::string& name, std::shared_ptr<const MemoryFile> file) override {
    shownName = name;
    ++shows;
    files_.show(name, file);
    shownFile = file;
    look();
  }
  void withdraw(const std::string& name) override {
    look();
    withdrawn.push_back(name);
    files_.withdraw(name);
  }
  // The bytes of the memory file last shown.
  std::string shownBytes() const {
    if (!shownFile) return "";
    std::string bytes(static_cast<size_t>(shownFile->size()), '\0');
    const ssize_t read = ::pread(shownFile->descriptor(), bytes.data(), bytes.size(), 0);
    bytes.resize(read < 0 ? 0 : static_cast<size_t>(read));
    return bytes;
  }

  // Called when a file is shown, opened by the viewer, and withdrawn.
  std::function<void()> whileShown;
  std::string shownName;
  std::shared_ptr<const MemoryFile> shownFile;
  int shows = 0;
  std::vector<std::string> opened;
  std::vector<std::string> withdrawn;

 private:
  void look() {
    if (whileShown) whileShown();
  }
  TextFiles& files_;
};

// The process works in `folder` while this lives (a report's file name is
// taken from the current folder, as the program's is from the ledger's).
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string& folder) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~CurrentFolder() { std::filesystem::current_path(before_); }

 private:
  std::filesystem::path before_;
};

// ---- Ledgers -----------------------------------------------------------------------

// The folders of the golden cases (the summaries, the detail reports ...),
// beside this file.
inline std::string goldenFolder() { return (std::filesystem::path(__FILE__).parent_path() / "golden").string(); }
inline std::string detailGoldenFolder() {
  return (std::filesystem::path(__FILE__).parent_path() / "detail_golden").string();
}
// The figures (CSV, JSON) of every report, and the monthly report.
inline std::string figuresGoldenFolder() {
  return (std::filesystem::path(__FILE__).parent_path() / "figures_golden").string();
}
inline std::string monthlyGoldenFolder() {
  return (std::filesystem::path(__FILE__).parent_path() / "monthly_golden").string();
}

// A golden case's data: "# range: YYYY-MM-DD YYYY-MM-DD" for the date
// range (optional), then "date,time,category,description,amount" rows
// (YYYY-MM-DD, HH:MM:SS, texts as they stand in UTF-8, which the ledger
// keeps in code page 437, an amount such as -12.50). A description may
// hold commas: it runs to the last comma of its row.
struct CaseData {
  std::optional<std::pair<int32_t, int32_t>> range;
  std::vector<ExpenseRecord> records;
};

inline int32_t isoDay(const std::string& text) {
  return dayOf(std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)), std::stoi(text.substr(8, 2)));
}

inline int64_t centsOf(std::string text) {
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.erase(0, 1);
  const size_t point = text.find('.');
  const int64_t whole = std::stoll(text.substr(0, point));
  const int64_t cents = point == std::string::npos ? 0 : std::stoll((text.substr(point + 1) + "00").substr(0, 2));
  return (negative ? -1 : 1) * (whole * 100 + cents);
}

inline CaseData readCaseData(const std::string& path) {
  CaseData data;
  std::istringstream lines(readFile(path));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("# range: ", 0) == 0) {
      data.range = std::make_pair(isoDay(line.substr(9, 10)), isoDay(line.substr(20, 10)));
      continue;
    }
    if (line.empty() || line[0] == '#' || line.rfind("date,", 0) == 0) continue;
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t comma; fields.size() < 3 && (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
      fields.push_back(line.substr(start, comma - start));
    const size_t last = line.rfind(',');
    if (last != std::string::npos && last >= start) {
      fields.push_back(line.substr(start, last - start));
      fields.push_back(line.substr(last + 1));
    }
    EXPECT_EQ(fields.size(), 5u) << path << ": " << line;
    if (fields.size() != 5) continue;
    const int32_t time = timeOf(std::stoi(fields[1].substr(0, 2)), std::stoi(fields[1].substr(3, 2)),
                                std::stoi(fields[1].substr(6, 2)));
    const Result<std::string> category = codePage437FromUtf8(fields[2]);
    const Result<std::string> description = codePage437FromUtf8(fields[3]);
    EXPECT_TRUE(category && description) << path << ": " << line;
    if (!category || !description) continue;
    data.records.push_back(
        expense(isoDay(fields[0]), time, category.value(), description.value(), centsOf(fields[4])));
  }
  return data;
}

// ---- Running a report --------------------------------------------------------------

// The bytes a report writes to a file, with the progress counter's final
// value, run on the session's ledger (opened when needed).
struct WrittenReport {
  std::string bytes;
  int64_t progress = 0;
  Status status;
};

inline WrittenReport writeToString(AppSession& app, const ReportDefinition& report, const OptionRecord& options,
                                   ReportOutput::Stream stream = ReportOutput::Stream::Plain,
                                   const ReportRequest& request = ReportRequest(),
                                   ReportOutput::Encoding encoding = ReportOutput::Encoding::CodePage437) {
  if (!app.expenses.isOpen()) {
    EXPECT_EQ(app.expenses.open(AccessMode::Shared), FileCode::None);
  }
  WrittenReport written;
  StringSink sink(written.bytes);
  ProgressCounter progress(nullptr);
  ReportOutput output(sink, stream, encoding);
  written.status = WriteReport(report, app.expenses, options, output, progress, app.clock, request);
  EXPECT_TRUE(output.close().ok());
  written.progress = progress.value();
  return written;
}

// The figures of a report (CSV or JSON) as the command writes them: the
// report's `name` and the options `given` head the JSON.
inline WrittenReport writeFiguresToString(AppSession& app, const ReportDefinition& report,
                                          const OptionRecord& options, ReportFigures::Format format,
                                          const std::string& name,
                                          const std::vector<ReportFigures::Option>& given = {}) {
  if (!app.expenses.isOpen()) {
    EXPECT_EQ(app.expenses.open(AccessMode::Shared), FileCode::None);
  }
  WrittenReport written;
  StringSink sink(written.bytes);
  ProgressCounter progress(nullptr);
  ReportOutput output(sink, ReportOutput::Stream::Plain, ReportOutput::Encoding::Utf8);
  ReportFigures figures(output, format, name, given);
  ReportRequest request;
  request.figures = &figures;
  written.status = WriteReport(report, app.expenses, options, output, progress, app.clock, request);
  figures.finish();
  EXPECT_TRUE(output.close().ok());
  written.progress = progress.value();
  return written;
}

}  // namespace tk::test
