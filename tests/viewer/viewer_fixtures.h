// Stand-ins for the viewer's and chooser's tests: text files that let a test
// act while a file loads (the user typing, a look at the screen), and
// directories that start where the test wants or fail on demand. What the
// viewer prints is kept by ScriptedOutputDevices.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/directories.h"
#include "platform/system/text_files.h"
#include "platform/values/file_code.h"

namespace tk::test {

// The system's text files, with a call before each line is read: its
// argument is the number of lines already given.
class PacedTextFiles final : public TextFiles {
 public:
  explicit PacedTextFiles(std::function<void(int64_t linesGiven)> beforeLine)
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
