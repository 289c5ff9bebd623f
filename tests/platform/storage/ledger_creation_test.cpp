// Creating a ledger is all or nothing. Two ways of starting in an empty
// folder, killed at every change they make to a file, or meeting a full
// disk at any of them, leave a folder in which the next start finds either
// no ledger (and creates one) or the committed ledger; never a file that
// opens as 47:
//  - the program's first start: open, 2, create, open, the first addition
//    (an empty committed ledger is one of its outcomes);
//  - loading records into the folder: open, 2, create with the records,
//    which leaves no ledger or the one with all of them, never an empty
//    one nor a journal beside the ledger's files.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/storage/indexed_file.h"
#include "storage_test_support.h"
#include "watched_file_changes.h"

namespace tk {
namespace {

using testing::addImage;
using testing::ChildProcess;
using testing::ledgerDeclaration;
using testing::ledgerImage;
using testing::observeFileChanges;
using testing::Pipe;
using testing::readInOrder;

// What the observer does at the chosen change: nothing (it only counts),
// end the process there, or answer that the disk is full from there on.
enum class AtChange { Count, Kill, DiskFull };

struct Plan {
  AtChange what = AtChange::Count;
  int at = 0;  // 1-based number of the change
  int seen = 0;
  int refused = 0;  // writes answered with ENOSPC
} plan;

bool isWrite(const char* call) { return std::strstr(call, "write") != nullptr || std::strcmp(call, "rename") == 0; }

int observe(const char* call) {
  ++plan.seen;
  if (plan.what == AtChange::Kill && plan.seen == plan.at) ::kill(::getpid(), SIGKILL);
  if (plan.what == AtChange::DiskFull && plan.seen >= plan.at && isWrite(call)) {
    ++plan.refused;
    return ENOSPC;
  }
  return 0;
}

// The program's first start: no ledger, so create one, open it, add.
FileCode firstStart(const std::string& folder) {
  IndexedFile file(ledgerDeclaration(), folder);
  FileCode code = file.open(AccessMode::Shared);
  if (code != FileCode::FileNotFound) return code;
  code = file.create();
  if (code == FileCode::None) code = file.open(AccessMode::Shared);
  if (code == FileCode::None) code = addImage(file, ledgerImage(70500, 100, "Food", "Bread", 250));
  return code;
}

// Records to load: enough for several pages of every file.
constexpr int kLoaded = 200;

testing::Image loadedRecords() {
  testing::Image all;
  for (int i = 0; i < kLoaded; ++i) {
    const testing::Image image = ledgerImage(70000 + i % 40, i, i % 2 ? "Food" : "Rent", "Load " + std::to_string(i), i);
    all.insert(all.end(), image.begin(), image.end());
  }
  return all;
}

// Loading records into a folder with no ledger: the ledger is made with them.
FileCode loadIntoEmptyFolder(const std::string& folder) {
  IndexedFile file(ledgerDeclaration(), folder);
  const FileCode code = file.open(AccessMode::Shared);
  if (code != FileCode::FileNotFound) return code;
  return file.create(loadedRecords());
}

struct Start {
  const char* name;
  FileCode (*run)(const std::string& folder);
  std::vector<int32_t> committed;  // the record counts a ledger found afterwards may have
  bool leavesNoJournal;            // beside the ledger's files, whatever stopped it
};

// Test names and failures show a start by its name.
void PrintTo(const Start& start, std::ostream* out) { *out << start.name; }

const Start kStarts[] = {
    {"FirstStart", firstStart, {0, 1}, false},
    {"LoadIntoEmptyFolder", loadIntoEmptyFolder, {kLoaded}, true},
};

// The next start: it finds the committed ledger, or none and makes one.
// Answers what went wrong, "" when nothing did.
std::string checkNextStart(const std::string& folder, const Start& start) {
  std::ostringstream wrong;
  if (start.leavesNoJournal) {
    for (const char* name : {"TALLYS.DAT-journal", "TALLYS.K01-journal", "TALLYS.K02-journal"}) {
      if (std::filesystem::exists(folder + "/" + name)) wrong << name << " left; ";
    }
  }
  IndexedFile file(ledgerDeclaration(), folder);
  const FileCode code = file.open(AccessMode::Shared);
  std::vector<int32_t> allowed = start.committed;
  if (code == FileCode::FileNotFound) {
    if (file.create() != FileCode::None) wrong << "create after 2: " << file.errorCode() << "; ";
    if (file.open(AccessMode::Shared) != FileCode::None) wrong << "open after create: " << file.errorCode() << "; ";
    allowed = {0};
  } else if (code != FileCode::None) {
    wrong << "open: " << code << "; ";
  }
  if (!file.isOpen()) return wrong.str();
  const int32_t records = file.records();
  if (std::find(allowed.begin(), allowed.end(), records) == allowed.end()) wrong << records << " records; ";
  for (size_t key : {1, 2}) {
    FileCode end = FileCode::None;
    if (readInOrder(file, key, &end).size() != static_cast<size_t>(records) || end != FileCode::RecordNotAvailable) {
      wrong << "key " << key << " disagrees; ";
    }
  }
  const FileCode added = addImage(file, ledgerImage(70501, 100, "Food", "Milk", 99));
  if (added != FileCode::None) wrong << "add: " << added << "; ";
  return wrong.str();
}

class LedgerCreation : public ::testing::TestWithParam<Start> {
 protected:
  void SetUp() override {
    testing::useTestOwner();
    ASSERT_TRUE(observeFileChanges(&observe));
    plan = Plan{};
    testing::ScratchFolder counting;
    ASSERT_EQ(GetParam().run(counting.path()), FileCode::None);
    changes_ = plan.seen;
    plan = Plan{};
    EXPECT_EQ(checkNextStart(counting.path(), GetParam()), "");
    ASSERT_GT(changes_, 5);
  }
  void TearDown() override {
    plan = Plan{};
    observeFileChanges(nullptr);
  }

  int changes_ = 0;
};

TEST_P(LedgerCreation, AKillAtAnyChangeLeavesNoLedgerOrTheCommittedOne) {
  const Start& start = GetParam();
  const auto outcomes = testing::runEach(changes_, [&start](int at) -> std::string {
    testing::ScratchFolder folder;
    ChildProcess child([&](Pipe&, Pipe&) {
      plan = Plan{AtChange::Kill, at};
      return start.run(folder.path()) == FileCode::None ? 0 : 1;
    });
    const int status = child.wait();
    plan = Plan{};
    if (status != 128 + SIGKILL) return "not killed: " + std::to_string(status);
    return checkNextStart(folder.path(), start);
  });
  for (int at = 1; at <= changes_; ++at) {
    EXPECT_EQ(outcomes[static_cast<size_t>(at)], "") << "killed at change " << at << " of " << changes_;
  }
}

TEST_P(LedgerCreation, AFullDiskAtAnyChangeIsReportedAndLeavesNoLedgerOrTheCommittedOne) {
  const Start& start = GetParam();
  const auto outcomes = testing::runEach(changes_, [&start](int at) -> std::string {
    testing::ScratchFolder folder;
    plan = Plan{AtChange::DiskFull, at};
    const FileCode code = start.run(folder.path());
    const int refused = plan.refused;
    plan = Plan{};
    // When only removals were left to do, the full disk stopped nothing.
    const FileCode expected = refused > 0 ? FileCode::DiskFull : FileCode::None;
    std::ostringstream wrong;
    if (code != expected) wrong << "answered " << code << " instead of " << expected << "; ";
    return wrong.str() + checkNextStart(folder.path(), start);
  });
  for (int at = 1; at <= changes_; ++at) {
    EXPECT_EQ(outcomes[static_cast<size_t>(at)], "") << "disk full from change " << at << " of " << changes_;
  }
}

INSTANTIATE_TEST_SUITE_P(Starts, LedgerCreation, ::testing::ValuesIn(kStarts),
                         [](const ::testing::TestParamInfo<Start>& info) { return std::string(info.param.name); });

TEST(LedgerCreationLeftovers, AnEmptyDataFileWithTheJournalOfItsFirstTransactionIsNoLedger) {
  // What a first creation interrupted in its transaction used to leave: an
  // empty data file, and journals whose headers say the files had no page.
  testing::useTestOwner();
  testing::ScratchFolder folder;
  std::string header = {'\xd9', '\xd5', '\x05', '\xf9', '\x20', '\xa1', '\x63', '\xd7'};
  header += std::string(16, '\0');
  header += std::string("\0\0\x10\0", 4);
  testing::writeFile(folder.file("TALLYS.DAT"), "");
  for (const char* journal : {"TALLYS.DAT-journal", "TALLYS.K01-journal", "TALLYS.K02-journal"}) {
    testing::writeFile(folder.file(journal), header + std::string(512 - header.size(), '\0'));
  }
  IndexedFile file(ledgerDeclaration(), folder.path());
  EXPECT_EQ(file.open(AccessMode::Shared), FileCode::FileNotFound);
  EXPECT_EQ(file.open(AccessMode::Reader), FileCode::FileNotFound);
  ASSERT_EQ(file.create(), FileCode::None);
  ASSERT_EQ(file.open(AccessMode::Shared), FileCode::None);
  EXPECT_EQ(addImage(file, ledgerImage(70500, 100, "Food", "Bread", 250)), FileCode::None);
  file.close();
  EXPECT_EQ(file.open(AccessMode::Shared), FileCode::None);
  EXPECT_EQ(file.records(), 1);
}

}  // namespace
}  // namespace tk
