// Support for the report tests: output sinks and devices that record what
// they are sent, a text-file service that watches what the viewer is
// handed, ledgers loaded from the golden cases' data files, and a report
// run into a string.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/ledger_files.h"
#include "platform/system/memory_file.h"
#include "platform/system/output_devices.h"
#include "platform/system/text_files.h"
#include "platform/values/clock.h"
#include "platform/values/file_code.h"
#include "reports/report_output.h"
#include "reports/report_run.h"
#include "support/app_session.h"

namespace tk::test {

// ---- Sinks and devices -------------------------------------------------------------

// Keeps every byte it is sent; can be told to fail its writes or its finish.
class RecordingSink final : public OutputSink {
 public:
  explicit RecordingSink(std::string& bytes) : bytes_(bytes) {}
  Status write(std::string_view bytes) override {
    if (failWrites) return fileError(FileCode::DiskFull);
    bytes_.append(bytes);
    return Status::success();
  }
  Status finish() override {
    finished = true;
    if (failFinish) return Error{0, "the print command exited with 1"};
    return Status::success();
  }
  bool failWrites = false;
  bool failFinish = false;
  bool finished = false;

 private:
  std::string& bytes_;
};

// Ports that record their streams, and files written on the disk as the
// system writes them (created or emptied, refused where the system would
// refuse, or as a test says).
class TestOutputDevices final : public OutputDevices {
 public:
  bool printerReady(const Port& port) override { return readyPrinters.count(port.number) > 0; }
  Result<std::unique_ptr<OutputSink>> openPort(const Port& port) override {
    std::string& stream = portStreams[port.name()];
    stream.clear();
    auto sink = std::make_unique<RecordingSink>(stream);
    sink->failFinish = failingPorts.count(port.name()) > 0;
    return std::unique_ptr<OutputSink>(std::move(sink));
  }
  Result<std::unique_ptr<OutputSink>> createFile(const std::string& path) override {
    ++filesCreated;
    if (const auto refusal = refusedFiles.find(path); refusal != refusedFiles.end()) return fileError(refusal->second);
    if (std::filesystem::is_directory(path)) return fileError(FileCode::AccessDenied);
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0) return fileError(fileCodeOfErrno(errno));
    auto sink = std::make_unique<FileSink>(descriptor);
    sink->full = fullFiles.count(path) > 0;
    return std::unique_ptr<OutputSink>(std::move(sink));
  }

  std::set<int> readyPrinters = {1, 2, 3, 4};
  std::set<std::string> failingPorts;             // their print command fails
  std::map<std::string, FileCode> refusedFiles;  // path -> the code of the refusal
  std::set<std::string> fullFiles;               // created, but no write succeeds (a full disk)
  std::map<std::string, std::string> portStreams;
  int filesCreated = 0;

 private:
  class FileSink final : public OutputSink {
   public:
    explicit FileSink(int descriptor) : sink_(descriptor), descriptor_(descriptor) {}
    ~FileSink() override { ::close(descriptor_); }
    Status write(std::string_view bytes) override {
      if (full) return fileError(FileCode::DiskFull);
      return sink_.write(bytes);
    }
    Status finish() override { return Status::success(); }
    bool full = false;

   private:
    DescriptorSink sink_;
    int descriptor_;
  };
};

// The bytes of a memory file.
inline std::string memoryFileBytes(const MemoryFile& file) {
  std::string bytes(static_cast<size_t>(file.size()), '\0');
  const ssize_t read = ::pread(file.descriptor(), bytes.data(), bytes.size(), 0);
  bytes.resize(read < 0 ? 0 : static_cast<size_t>(read));
  return bytes;
}

// The text-file service as the viewer meets it: records the memory files
// shown under a name, and lets a test look while one is shown.
class WatchedTextFiles final : public TextFiles {
 public:
  Result<std::unique_ptr<TextFileReader>> open(const std::string&) override {
    return fileError(FileCode::FileNotFound);
  }
  void show(const std::string& name, std::shared_ptr<const MemoryFile> file) override {
    shownName = name;
    shownBytes = memoryFileBytes(*file);
    if (whileShown) whileShown();
    ++shows;
  }
  void withdraw(const std::string& name) override { withdrawn.push_back(name); }

  std::function<void()> whileShown;
  std::string shownName;
  std::string shownBytes;
  int shows = 0;
  std::vector<std::string> withdrawn;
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

inline std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFileText(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The folder of the golden cases, beside this file.
inline std::string goldenFolder() { return (std::filesystem::path(__FILE__).parent_path() / "golden").string(); }

// A golden case's data: "# range: YYYY-MM-DD YYYY-MM-DD" for the date
// range (optional), then "date,time,category,description,amount" rows
// (YYYY-MM-DD, HH:MM:SS, texts as they stand, an amount such as -12.50).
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
  std::istringstream lines(fileText(path));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("# range: ", 0) == 0) {
      data.range = std::make_pair(isoDay(line.substr(9, 10)), isoDay(line.substr(20, 10)));
      continue;
    }
    if (line.empty() || line[0] == '#' || line.rfind("date,", 0) == 0) continue;
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
      fields.push_back(line.substr(start, comma - start));
    fields.push_back(line.substr(start));
    EXPECT_EQ(fields.size(), 5u) << path << ": " << line;
    if (fields.size() != 5) continue;
    const int32_t time = timeOf(std::stoi(fields[1].substr(0, 2)), std::stoi(fields[1].substr(3, 2)),
                                std::stoi(fields[1].substr(6, 2)));
    data.records.push_back(expense(isoDay(fields[0]), time, fields[2], fields[3], centsOf(fields[4])));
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
                                   ReportOutput::Stream stream = ReportOutput::Stream::Plain) {
  if (!app.expenses.isOpen()) {
    EXPECT_EQ(app.expenses.open(kAccessShared), FileCode::None);
  }
  WrittenReport written;
  RecordingSink sink(written.bytes);
  ProgressCounter progress(nullptr);
  ReportOutput output(sink, stream);
  written.status = WriteReport(report, app.expenses, options, output, progress, app.clock);
  EXPECT_TRUE(output.close().ok());
  written.progress = progress.value();
  return written;
}

}  // namespace tk::test
