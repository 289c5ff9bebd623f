// Writers killed in the middle of their commits leave super-journals behind
// (each commit writes one across the data file and its key files). The next
// opening of the ledger uses up or removes every one of them, and none ever
// shows the folder or the names of the ledger's files.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "platform/storage/indexed_file.h"
#include "platform/values/file_code.h"
#include "storage_test_support.h"

namespace tk {
namespace {

using testing::ChildProcess;
using testing::ledgerDeclaration;
using testing::ledgerImage;
using testing::Pipe;

constexpr int kKills = 40;

template <class Code>
int number(Code code) {
  return static_cast<int>(code);
}

int superJournalsIn(const std::string& folder) {
  int found = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().find("-mj") != std::string::npos) ++found;
  }
  return found;
}

// Adds records, each of its own, until it is killed; tells the parent once
// the first of them is committed, so that every kill finds one to read.
int addUntilKilled(const std::string& folder, int run, Pipe& toParent) {
  IndexedFile file(ledgerDeclaration(), folder);
  if (number(file.open(AccessMode::Shared)) != codeNumber(FileCode::None)) return 2;
  for (int step = 1;; ++step) {
    testing::setRecord(file, ledgerImage(80000 + run, step, "Kills", "Step " + std::to_string(step), step));
    if (number(file.add()) != codeNumber(FileCode::None)) return 3;
    if (step == 1) toParent.send('s');
  }
}

TEST(LeftoverSuperJournals, TheNextOpeningLeavesNoneAndNoneShowsANameOrFolder) {
  testing::useTestOwner();
  testing::ScratchFolder folder;
  {
    IndexedFile file(ledgerDeclaration(), folder.path());
    ASSERT_EQ(number(file.create()), codeNumber(FileCode::None));
  }
  std::mt19937 random(4711);
  int leftBehind = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    ChildProcess child([&](Pipe& toParent, Pipe&) { return addUntilKilled(folder.path(), kill, toParent); });
    ASSERT_EQ(child.fromChild().receive(), 's');
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 20000));
    child.kill();
    ASSERT_EQ(child.wait(), 128 + SIGKILL) << "the child stopped by itself";

    leftBehind += superJournalsIn(folder.path());
    for (const auto& [name, bytes] : testing::folderContents(folder.path())) {
      for (const std::string& shown : {folder.path(), std::string("TALLYS")}) {
        ASSERT_EQ(bytes.find(shown), std::string::npos) << name << " shows " << shown;
      }
    }

    // Opening reads every file, and so rolls back whatever a kill cut short.
    IndexedFile file(ledgerDeclaration(), folder.path());
    ASSERT_EQ(number(file.open(AccessMode::Shared)), codeNumber(FileCode::None)) << file.errorText();
    ASSERT_EQ(number(file.setToKeyStart(2)), codeNumber(FileCode::None));
    ASSERT_EQ(number(file.next()), codeNumber(FileCode::None));
    file.close();
    ASSERT_EQ(superJournalsIn(folder.path()), 0) << "a super-journal outlived the opening";
  }
  EXPECT_GT(leftBehind, 0) << "no kill left a super-journal behind";
  std::printf("%d kills left %d super-journals behind\n", kKills, leftBehind);
}

}  // namespace
}  // namespace tk
