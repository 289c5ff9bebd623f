// Stand-ins for the viewer's and chooser's tests: text files that let a test
// act while a file loads (the user typing, a look at the screen), output
// devices that keep what was printed, and directories that start where the
// test wants or fail on demand.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/directories.h"
#include "platform/system/output_devices.h"
#include "platform/system/text_files.h"
#include "platform/values/file_code.h"

namespace tk::test {

// The system's text files, with a call before each line is read: its
// argument is the number of lines already given.
class WatchedTextFiles final : public TextFiles {
 public:
  explicit WatchedTextFiles(std::function<void(int64_t linesGiven)> beforeLine)
      : beforeLine_(std::move(beforeLine)) {}

  Result<std::unique_ptr<TextFileReader>> open(const std::string& name) override {
    auto opened = system_->open(name);
    if (!opened) return opened.error();
    return std::unique_ptr<TextFileReader>(std::make_unique<Reader>(std::move(opened).value(), beforeLine_));
  }
  void show(const std::string& name, std::shared_ptr<const MemoryFile> file) override { system_->show(name, file); }
  void withdraw(const std::string& name) override { system_->withdraw(name); }

 private:
  class Reader final : public TextFileReader {
   public:
    Reader(std::unique_ptr<TextFileReader> inner, std::function<void(int64_t)>& beforeLine)
        : inner_(std::move(inner)), beforeLine_(beforeLine) {}
    int64_t size() const override { return inner_->size(); }
    Result<std::optional<TextLine>> nextLine(const StopCheck& stopWanted) override {
      beforeLine_(given_);
      auto line = inner_->nextLine(stopWanted);
      if (line.ok() && line.value()) ++given_;
      return line;
    }

   private:
    std::unique_ptr<TextFileReader> inner_;
    std::function<void(int64_t)>& beforeLine_;
    int64_t given_ = 0;
  };

  std::unique_ptr<TextFiles> system_ = makeSystemTextFiles();
  std::function<void(int64_t)> beforeLine_;
};

// Output devices that keep every print job, with printers that are ready or
// not and ports that open or not.
class KeptOutputDevices final : public OutputDevices {
 public:
  struct Job {
    std::string port;
    std::string bytes;
    bool finished = false;
  };

  std::vector<Job> jobs;
  std::vector<std::string> readinessAsked;
  bool printersReady = true;
  std::vector<std::string> failingPorts;  // openPort refuses these
  // Called after each write of a job, with the number of writes so far.
  std::function<void(int writes)> afterWrite = [](int) {};

  bool printerReady(const Port& port) override {
    readinessAsked.push_back(nameOf(port));
    return printersReady;
  }
  Result<std::unique_ptr<OutputSink>> openPort(const Port& port) override {
    const std::string name = nameOf(port);
    for (const std::string& failing : failingPorts)
      if (failing == name) return fileError(FileCode::AccessDenied);
    jobs.push_back(Job{name, "", false});
    return std::unique_ptr<OutputSink>(std::make_unique<Sink>(*this, jobs.size() - 1));
  }
  Result<std::unique_ptr<OutputSink>> createFile(const std::string&) override {
    return fileError(FileCode::AccessDenied);
  }

  static std::string nameOf(const Port& port) {
    return (port.kind == Port::Kind::Printer ? "LPT" : "COM") + std::to_string(port.number);
  }

 private:
  class Sink final : public OutputSink {
   public:
    Sink(KeptOutputDevices& devices, size_t job) : devices_(devices), job_(job) {}
    Status write(std::string_view bytes) override {
      devices_.jobs[job_].bytes += bytes;
      devices_.afterWrite(++writes_);
      return Status::success();
    }
    Status finish() override {
      devices_.jobs[job_].finished = true;
      return Status::success();
    }

   private:
    KeptOutputDevices& devices_;
    size_t job_;
    int writes_ = 0;
  };
};

// The system's directories, with the current directory the test names,
// listings or entering that fail when the test says so, and a call before
// each entering (to change the disk under the chooser).
class StagedDirectories final : public Directories {
 public:
  explicit StagedDirectories(std::string start) : start_(std::move(start)) {}

  bool listNothing = false;
  bool refuseEntering = false;
  std::function<void(const std::string& name)> beforeEntering = [](const std::string&) {};

  Result<std::string> current() override { return start_; }
  Result<std::vector<DirectoryEntry>> list(const std::string& directory) override {
    if (listNothing) return std::vector<DirectoryEntry>{};
    return system_->list(directory);
  }
  Result<std::string> enter(const std::string& directory, const std::string& name) override {
    beforeEntering(name);
    if (refuseEntering) return fileError(FileCode::AccessDenied);
    return system_->enter(directory, name);
  }

 private:
  std::string start_;
  std::unique_ptr<Directories> system_ = makeSystemDirectories();
};

}  // namespace tk::test
