// Support for the indexed-file service's tests: the shared scratch folder
// and whole-file reader and writer (tests/support), the ledger's
// declaration as the service sees it, record images, reading a whole file
// in one order, the bytes of the files of a folder, and jobs run each in a
// process of its own.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/storage/indexed_file.h"
#include "platform/storage/key_encoding.h"
#include "platform/storage/owner_secret.h"
#include "platform/values/packed_amount.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_folder.h"

namespace tk::testing {

using Image = std::vector<uint8_t>;

inline constexpr const char* kTestOwner = "Tester1";

// Every test process runs under one owner identifier.
inline void useTestOwner() {
  static const bool installed = installOwnerSecret(kTestOwner).ok();
  ASSERT_TRUE(installed);
}

using test::ScratchFolder;
using test::readFile;
using test::writeFile;

// The expense file's layout and keys, declared here so that the service's
// tests need nothing beyond the service.
inline FileDeclaration ledgerDeclaration() {
  return FileDeclaration{
      "TALLYS",
      55,
      {{"Datefld", FieldType::Integer32, 0, 4},
       {"Timefld", FieldType::Integer32, 4, 4},
       {"Catagory", FieldType::Text, 8, 10},
       {"Description", FieldType::Text, 18, 32},
       {"Amount", FieldType::Packed, 50, 5}},
      {{"TKK1", "TK:TKK1", {"Datefld", "Timefld", "Catagory", "Description"}, true, true, true},
       {"TKK2", "TK:TKK2", {"Catagory", "Description", "Datefld", "Timefld"}, false, true, true}},
      {}};
}

inline Image ledgerImage(int32_t date, int32_t time, const std::string& category, const std::string& description,
                         int64_t cents) {
  Image image(55, ' ');
  writeInteger32(image, 0, date);
  writeInteger32(image, 4, time);
  std::copy_n(category.begin(), std::min<size_t>(category.size(), 10), image.begin() + 8);
  std::copy_n(description.begin(), std::min<size_t>(description.size(), 32), image.begin() + 18);
  const auto amount = PackedAmount::fromCents(cents).value().bytes();
  std::copy(amount.begin(), amount.end(), image.begin() + 50);
  return image;
}

inline void setRecord(IndexedFile& file, const Image& image) {
  std::copy(image.begin(), image.end(), file.record().begin());
}

inline Image recordOf(const IndexedFile& file) { return Image(file.record().begin(), file.record().end()); }

inline FileCode addImage(IndexedFile& file, const Image& image) {
  setRecord(file, image);
  return file.add();
}

struct Row {
  Bookmark number;
  Image image;
  friend bool operator==(const Row&, const Row&) = default;
};

// Every record in one order: key number n, or 0 for physical order.
// `code` receives the code that ended the reading (33 when it ran through).
inline std::vector<Row> readInOrder(IndexedFile& file, size_t order, FileCode* code = nullptr) {
  std::vector<Row> rows;
  const FileCode set = order == 0 ? file.setToPhysicalStart() : file.setToKeyStart(order);
  FileCode last = set;
  if (set == FileCode::None) {
    while ((last = file.next()) == FileCode::None) rows.push_back({file.position(), recordOf(file)});
  }
  if (code != nullptr) *code = last;
  return rows;
}

// Name -> bytes of every file in the folder.
inline std::map<std::string, std::string> folderContents(const std::string& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file()) contents[entry.path().filename().string()] = readFile(entry.path().string());
  }
  return contents;
}

// Bytes through a pipe, in one direction.
class Pipe {
 public:
  Pipe() {
    if (::pipe(ends_) != 0) ends_[0] = ends_[1] = -1;
  }
  ~Pipe() {
    closeReading();
    closeWriting();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  bool write(const void* bytes, size_t size) {
    return ::write(ends_[1], bytes, size) == static_cast<ssize_t>(size);
  }
  // Fills `size` bytes; false at the end of the pipe.
  bool read(void* bytes, size_t size) {
    auto* at = static_cast<char*>(bytes);
    while (size > 0) {
      const ssize_t got = ::read(ends_[0], at, size);
      if (got <= 0) return false;
      at += got;
      size -= static_cast<size_t>(got);
    }
    return true;
  }
  bool send(char c) { return write(&c, 1); }
  char receive() {
    char c = 0;
    return read(&c, 1) ? c : 0;
  }
  void closeReading() {
    if (ends_[0] >= 0) ::close(ends_[0]);
    ends_[0] = -1;
  }
  void closeWriting() {
    if (ends_[1] >= 0) ::close(ends_[1]);
    ends_[1] = -1;
  }

 private:
  int ends_[2];
};

// A forked process running `body`, which talks to the parent through two
// pipes: `toParent` and `fromParent`. Its exit status is body's result. The
// parent must have no SQLite connection open when it forks.
class ChildProcess {
 public:
  explicit ChildProcess(std::function<int(Pipe& toParent, Pipe& fromParent)> body) {
    pid_ = ::fork();
    if (pid_ == 0) {
      toParent_.closeReading();
      fromParent_.closeWriting();
      const int status = body(toParent_, fromParent_);
      std::fflush(nullptr);
      ::_exit(status);
    }
    toParent_.closeWriting();
    fromParent_.closeReading();
  }
  ~ChildProcess() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      wait();
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  Pipe& fromChild() { return toParent_; }
  Pipe& toChild() { return fromParent_; }
  pid_t pid() const { return pid_; }
  void kill() { ::kill(pid_, SIGKILL); }
  // The exit status, or 128 + signal number.
  int wait() {
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) return -1;
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  Pipe toParent_;
  Pipe fromParent_;
  pid_t pid_ = -1;
  bool reaped_ = false;
};

// Runs job(1) ... job(count) in processes of their own, a few at a time
// (each costs key derivations, which take their time), and answers what
// went wrong in each, "" where nothing did.
inline std::vector<std::string> runEach(int count, const std::function<std::string(int)>& job) {
  constexpr int kAtOnce = 4;
  std::vector<std::string> outcomes(static_cast<size_t>(count) + 1);
  for (int first = 1; first <= count; first += kAtOnce) {
    std::vector<std::pair<int, std::unique_ptr<ChildProcess>>> running;
    for (int at = first; at < first + kAtOnce && at <= count; ++at) {
      running.emplace_back(at, std::make_unique<ChildProcess>([&job, at](Pipe& toParent, Pipe&) {
        const std::string wrong = job(at);
        toParent.write(wrong.data(), wrong.size());
        return 0;
      }));
    }
    for (auto& [at, child] : running) {
      std::string wrong;
      char c;
      while (child->fromChild().read(&c, 1)) wrong += c;
      const int status = child->wait();
      if (status != 0) wrong += "the job ended with " + std::to_string(status);
      outcomes[static_cast<size_t>(at)] = wrong;
    }
  }
  return outcomes;
}

}  // namespace tk::testing
