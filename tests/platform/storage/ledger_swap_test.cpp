// Restoring a backup and changing the owner identifier are all or nothing.
// Killed at every change they make to a file, each leaves a folder in which
// exactly one identifier opens the ledger, the old one before the swap's
// marker is whole and the new one after, with every record, and the check
// passes; a restore's replaced ledger is kept and opens with its own
// identifier. A full disk at any step leaves the old ledger and says so.
// Every way of opening a ledger finishes a swap that a kill interrupted,
// the moment the data file is away included.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/storage/indexed_file.h"
#include "platform/storage/ledger_backup.h"
#include "platform/storage/ledger_check.h"
#include "platform/storage/ledger_rekey.h"
#include "platform/storage/ledger_restore.h"
#include "platform/storage/ledger_swap.h"
#include "platform/storage/sharing_lock.h"
#include "storage_test_support.h"
#include "watched_file_changes.h"

namespace tk {
namespace {

using testing::ChildProcess;
using testing::Image;
using testing::ledgerDeclaration;
using testing::ledgerImage;
using testing::observeFileChanges;
using testing::Pipe;
using testing::readInOrder;
using testing::Row;

namespace fs = std::filesystem;

constexpr const char* kOldOwner = testing::kTestOwner;
constexpr const char* kBackupOwner = "Backup7";
constexpr const char* kNewOwner = "Newkey1";

// What the observer does at the chosen change: count (and name) them, end
// the process there, refuse every write from there on as a full disk, or
// refuse renames: the chosen one only, or every one from it on.
// Or hold the first rename a while, having told `told` (a pipe) it is there.
enum class AtChange { Count, Kill, DiskFull, RefuseOneRename, RefuseRenamesFrom, HoldFirstRename };

struct Plan {
  AtChange what = AtChange::Count;
  int at = 0;  // 1-based: the change, or for renames the rename
  int seen = 0;
  int renames = 0;
  int refused = 0;
  std::vector<std::string>* names = nullptr;
  Pipe* told = nullptr;
} plan;

int observe(const char* call) {
  ++plan.seen;
  if (plan.names != nullptr) plan.names->push_back(call);
  if (plan.what == AtChange::Kill && plan.seen == plan.at) ::kill(::getpid(), SIGKILL);
  if (plan.what == AtChange::DiskFull && plan.seen >= plan.at && std::strstr(call, "write") != nullptr) {
    ++plan.refused;
    return ENOSPC;
  }
  if (std::strcmp(call, "rename") == 0) {
    ++plan.renames;
    if (plan.what == AtChange::HoldFirstRename && plan.renames == 1) {
      plan.told->send('r');
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    if ((plan.what == AtChange::RefuseOneRename && plan.renames == plan.at) ||
        (plan.what == AtChange::RefuseRenamesFrom && plan.renames >= plan.at)) {
      ++plan.refused;
      return EIO;
    }
  }
  return 0;
}

void fillLedger(const std::string& folder, int count, int32_t firstDay, const char* category) {
  IndexedFile file(ledgerDeclaration(), folder);
  ASSERT_EQ(file.create(), FileCode::None);
  ASSERT_EQ(file.open(AccessMode::Shared), FileCode::None);
  Image all;
  for (int i = 0; i < count; ++i) {
    const Image image = ledgerImage(firstDay + i, 1 + i, category, "Item " + std::to_string(i), 10 + i);
    all.insert(all.end(), image.begin(), image.end());
  }
  ASSERT_EQ(file.addRecords(all), FileCode::None);
  ASSERT_EQ(file.readAt(3), FileCode::None);  // a place for the next addition
  ASSERT_EQ(file.deleteRecord(), FileCode::None);
}

void copyTree(const std::string& from, const std::string& to) {
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// The records of the ledger in `folder` when `owner` opens it (with `code`
// what opening answered), and what is wrong with it ("" when whole).
struct Opening {
  FileCode code = FileCode::None;
  std::vector<Row> records;
  std::string problems;
};

Opening openWith(const std::string& owner, const std::string& folder) {
  Opening opening;
  if (!installOwnerSecret(owner).ok()) return {FileCode::AccessDenied, {}, "no owner"};
  IndexedFile file(ledgerDeclaration(), folder);
  opening.code = file.open(AccessMode::Reader);
  if (opening.code != FileCode::None) return opening;
  opening.records = readInOrder(file, 0);
  file.close();
  LedgerCheck check;
  const FileCode checked = checkLedger(ledgerDeclaration(), folder, AccessMode::Reader, check);
  if (checked != FileCode::None) opening.problems = "check: " + std::to_string(codeNumber(checked));
  for (const LedgerProblem& problem : check.problems) opening.problems += problem.file + " " + problem.what + "; ";
  return opening;
}

// Anything of a swap left beside the ledger's files.
std::string leftovers(const std::string& folder) {
  std::string found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(kIncomingSuffix) || name.ends_with(kMovedAsideSuffix) || name.ends_with(kSwapMarkerSuffix) ||
        name.ends_with("-journal")) {
      found += name + " ";
    }
  }
  return found;
}

std::string keptFolderIn(const std::string& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_directory() && entry.path().filename().string().starts_with("TALLYS-before-restore-")) {
      return entry.path().string();
    }
  }
  return "";
}

struct Operation {
  const char* name;
  const char* runAs;     // the identifier installed when it runs
  const char* newOwner;  // the identifier that opens the ledger after it
  bool keeps;            // the replaced ledger is kept beside it
};

// Test names and failures show an operation by its name.
void PrintTo(const Operation& operation, std::ostream* out) { *out << operation.name; }

const Operation kOperations[] = {
    {"Restore", kBackupOwner, kBackupOwner, true},
    {"Rekey", kOldOwner, kNewOwner, false},
};

class LedgerSwapTest : public ::testing::TestWithParam<Operation> {
 protected:
  void SetUp() override {
    testing::useTestOwner();
    ASSERT_TRUE(observeFileChanges(&observe));
    plan = Plan{};
    fillLedger(ledger_.path(), 30, 72000, "Food");
    ASSERT_TRUE(installOwnerSecret(kBackupOwner).ok());
    fillLedger(backup_.path(), 25, 76000, "Rent");
    oldRecords_ = openWith(kOldOwner, ledger_.path()).records;
    backupRecords_ = openWith(kBackupOwner, backup_.path()).records;
    ASSERT_EQ(oldRecords_.size(), 29u);
    ASSERT_EQ(backupRecords_.size(), 24u);
    ASSERT_TRUE(installOwnerSecret(GetParam().runAs).ok());

    // The operation once through, its changes named: the swap is decided
    // by the marker's write, the last before the first rename.
    testing::ScratchFolder counting;
    copyTree(ledger_.path(), counting.path());
    std::vector<std::string> names;
    plan = Plan{.names = &names};
    ASSERT_EQ(run(counting.path()), "");
    plan = Plan{};
    changes_ = static_cast<int>(names.size());
    const auto firstRename = std::find(names.begin(), names.end(), std::string("rename"));
    ASSERT_NE(firstRename, names.end());
    for (auto at = names.begin(); at != firstRename; ++at) {
      if (*at == "write") switchAt_ = static_cast<int>(at - names.begin()) + 1;
    }
    ASSERT_GT(switchAt_, 1);
    // The key of the files the operation reads derived once, here, before
    // any process is forked.
    const bool restores = std::string(GetParam().name) == "Restore";
    ASSERT_EQ(openWith(GetParam().runAs, restores ? backup_.path() : ledger_.path()).code, FileCode::None);
  }
  void TearDown() override {
    plan = Plan{};
    observeFileChanges(nullptr);
    ASSERT_TRUE(installOwnerSecret(kOldOwner).ok());
  }

  // Runs the operation on the ledger in `folder`; "" when it went through.
  std::string run(const std::string& folder) const {
    if (std::string(GetParam().name) == "Restore") {
      const Result<RestoreOutcome> restored = restoreLedger(ledgerDeclaration(), folder, backup_.path(), {});
      if (!restored.ok()) return "restore: " + std::to_string(codeNumber(restored.error().code)) + " " + restored.error().text;
      return restored.value().restored ? "" : "restore: the backup did not check";
    }
    const Result<RekeyOutcome> changed = rekeyLedger(ledgerDeclaration(), folder, kNewOwner);
    if (!changed.ok()) return "rekey: " + std::to_string(codeNumber(changed.error().code)) + " " + changed.error().text;
    return "";
  }

  // What is wrong with the folder after the operation stopped, when it
  // must hold the old ledger (`old`) or the new one.
  std::string verify(const std::string& folder, bool old) const {
    std::ostringstream wrong;
    const Operation& operation = GetParam();
    const Opening withOld = openWith(kOldOwner, folder);
    const Opening withNew = openWith(operation.newOwner, folder);
    const Opening& opens = old ? withOld : withNew;
    const Opening& refused = old ? withNew : withOld;
    if (opens.code != FileCode::None) wrong << (old ? "the old" : "the new") << " identifier: " << opens.code << "; ";
    if (refused.code != FileCode::InvalidRecordDeclaration) {
      wrong << (old ? "the new" : "the old") << " identifier: " << refused.code << "; ";
    }
    const std::vector<Row>& expected = old || !operation.keeps ? oldRecords_ : backupRecords_;
    if (opens.records != expected) wrong << opens.records.size() << " records; ";
    if (!opens.problems.empty()) wrong << opens.problems;
    if (const std::string left = leftovers(folder); !left.empty()) wrong << "left: " << left << "; ";
    const std::string kept = keptFolderIn(folder);
    if (!old && operation.keeps) {
      const Opening keptOpening = openWith(kOldOwner, kept.empty() ? folder + "/none" : kept);
      if (keptOpening.code != FileCode::None || keptOpening.records != oldRecords_) wrong << "kept ledger; ";
    } else if (!kept.empty()) {
      wrong << "a folder kept: " << kept << "; ";
    }
    return wrong.str();
  }

  testing::ScratchFolder ledger_, backup_;
  std::vector<Row> oldRecords_, backupRecords_;
  int changes_ = 0;
  int switchAt_ = 0;
};

TEST_P(LedgerSwapTest, KilledAtAnyChangeOneIdentifierOpensTheLedgerWithEveryRecord) {
  const auto outcomes = testing::runEach(changes_, [this](int at) -> std::string {
    testing::ScratchFolder folder;
    copyTree(ledger_.path(), folder.path());
    ChildProcess child([&](Pipe&, Pipe&) {
      plan = Plan{AtChange::Kill, at};
      return run(folder.path()).empty() ? 0 : 1;
    });
    const int status = child.wait();
    plan = Plan{};
    if (status != 128 + SIGKILL) return "not killed: " + std::to_string(status);
    return verify(folder.path(), at <= switchAt_);
  });
  for (int at = 1; at <= changes_; ++at) {
    EXPECT_EQ(outcomes[static_cast<size_t>(at)], "")
        << "killed at change " << at << " of " << changes_ << " (the swap decided at " << switchAt_ << ")";
  }
}

TEST_P(LedgerSwapTest, AFullDiskAtAnyStepLeavesTheOldLedgerAndSaysSo) {
  const auto outcomes = testing::runEach(changes_, [this](int at) -> std::string {
    testing::ScratchFolder folder;
    copyTree(ledger_.path(), folder.path());
    plan = Plan{AtChange::DiskFull, at};
    const std::string said = run(folder.path());
    const int refused = plan.refused;
    plan = Plan{};
    // Once only renames and removals are left, a full disk stops nothing.
    if (refused == 0) return said + verify(folder.path(), false);
    std::string wrong;
    if (said.find(" " + std::to_string(codeNumber(FileCode::DiskFull)) + " ") == std::string::npos) {
      wrong = "said: " + said + "; ";
    }
    return wrong + verify(folder.path(), true);
  });
  for (int at = 1; at <= changes_; ++at) {
    EXPECT_EQ(outcomes[static_cast<size_t>(at)], "") << "disk full from change " << at << " of " << changes_;
  }
}


// A restore killed at its last rename, the data file's: the old one is in
// the folder that keeps it, the new one still under its incoming name, and
// "TALLYS.DAT" names nothing. Every way of opening the ledger finds the
// restored one.
class InterruptedSwap : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::useTestOwner();
    ASSERT_TRUE(observeFileChanges(&observe));
    fillLedger(ledger_.path(), 30, 72000, "Food");
    ASSERT_TRUE(installOwnerSecret(kBackupOwner).ok());
    fillLedger(backup_.path(), 25, 76000, "Rent");
    backupRecords_ = openWith(kBackupOwner, backup_.path()).records;
    std::vector<std::string> names;
    {
      testing::ScratchFolder counting;
      copyTree(ledger_.path(), counting.path());
      plan = Plan{.names = &names};
      ASSERT_TRUE(restoreLedger(ledgerDeclaration(), counting.path(), backup_.path(), {}).ok());
      plan = Plan{};
    }
    const int lastRename = static_cast<int>(std::find(names.rbegin(), names.rend(), std::string("rename")).base() -
                                            names.begin());
    copyTree(ledger_.path(), interrupted_.path());
    ChildProcess child([&](Pipe&, Pipe&) {
      plan = Plan{AtChange::Kill, lastRename};
      return restoreLedger(ledgerDeclaration(), interrupted_.path(), backup_.path(), {}).ok() ? 0 : 1;
    });
    ASSERT_EQ(child.wait(), 128 + SIGKILL);
    ASSERT_FALSE(fs::exists(interrupted_.file("TALLYS.DAT")));
    ASSERT_TRUE(fs::exists(interrupted_.file("TALLYS.DAT-in")));
  }
  void TearDown() override {
    plan = Plan{};
    observeFileChanges(nullptr);
    ASSERT_TRUE(installOwnerSecret(kOldOwner).ok());
  }

  testing::ScratchFolder ledger_, backup_, interrupted_;
  std::vector<Row> backupRecords_;
};

TEST_F(InterruptedSwap, EveryOpeningFinishesItFirst) {
  const FileDeclaration declaration = ledgerDeclaration();
  // The folder holds a ledger, for the commands that ask before they open.
  EXPECT_TRUE(ledgerIsPresent(declaration, interrupted_.path()));
  const struct {
    const char* opening;
    std::function<std::string(const std::string& folder)> open;  // "" when it found the restored ledger
  } cases[] = {
      {"a reader (0x40)",
       [&](const std::string& f) { return openWith(kBackupOwner, f).records == backupRecords_ ? "" : "records"; }},
      {"a reader denying writers (0x20)",
       [&](const std::string& f) -> std::string {
         IndexedFile file(declaration, f);
         if (file.open(AccessMode::ReaderDenyingWriters) != FileCode::None) return "open";
         return readInOrder(file, 1).size() == backupRecords_.size() ? "" : "records";
       }},
      {"a writer (0x22) that adds",
       [&](const std::string& f) -> std::string {
         IndexedFile file(declaration, f);
         if (file.open(AccessMode::Shared) != FileCode::None) return "open";
         if (testing::addImage(file, ledgerImage(90000, 1, "After", "Restore", 5)) != FileCode::None) return "add";
         return file.records() == static_cast<int32_t>(backupRecords_.size()) + 1 ? "" : "records";
       }},
      {"exclusive access (0x12) and a rebuilding of keys",
       [&](const std::string& f) -> std::string {
         IndexedFile file(declaration, f);
         if (file.open(AccessMode::Exclusive) != FileCode::None || file.buildKeys() != FileCode::None) return "open";
         return file.records() == static_cast<int32_t>(backupRecords_.size()) ? "" : "records";
       }},
      {"the check",
       [&](const std::string& f) -> std::string {
         LedgerCheck check;
         if (checkLedger(declaration, f, AccessMode::Reader, check) != FileCode::None) return "check";
         return check.whole() && check.records == static_cast<int32_t>(backupRecords_.size()) ? "" : "not whole";
       }},
      {"a backup",
       [&](const std::string& f) -> std::string {
         const Result<BackupOutcome> made = backupLedger(declaration, f, f + "/copy", {});
         if (!made.ok()) return made.error().text;
         return openWith(kBackupOwner, f + "/copy").records == backupRecords_ ? "" : "records";
       }},
      {"a removal",
       [&](const std::string& f) -> std::string {
         IndexedFile file(declaration, f);
         if (file.remove() != FileCode::None) return "remove";
         // The swap finished first: what it kept stays kept.
         return openWith(kOldOwner, keptFolderIn(f)).records.size() == 29u ? "" : "kept";
       }},
  };
  ASSERT_TRUE(installOwnerSecret(kBackupOwner).ok());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opening);
    testing::ScratchFolder folder;
    copyTree(interrupted_.path(), folder.path());
    EXPECT_EQ(c.open(folder.path()), "");
    EXPECT_EQ(leftovers(folder.path()), "");
    EXPECT_FALSE(keptFolderIn(folder.path()).empty());
  }
}

TEST_P(LedgerSwapTest, ARefusedRenameIsUndoneOrLeftForTheNextOpeningToFinish) {
  constexpr int kRenames = 6;  // the old files aside and the new ones in, three each
  const auto outcomes = testing::runEach(2 * kRenames, [this](int job) -> std::string {
    // Jobs 1 to 6 refuse that rename alone: it is undone, the old ledger
    // stays. Jobs 7 to 12 refuse every rename from one on: the undoing
    // cannot rename back either (but before the first rename, when there is
    // nothing to undo), and the next opening finishes the swap.
    const bool alone = job <= kRenames;
    const int rename = alone ? job : job - kRenames;
    testing::ScratchFolder folder;
    copyTree(ledger_.path(), folder.path());
    plan = Plan{alone ? AtChange::RefuseOneRename : AtChange::RefuseRenamesFrom, rename};
    const std::string said = run(folder.path());
    plan = Plan{};
    const bool finishedLater = !alone && rename > 1;
    std::string wrong;
    if (said.find(" " + std::to_string(codeNumber(FileCode::AccessDenied)) + " ") == std::string::npos) {
      wrong = "said: " + said + "; ";
    }
    if (finishedLater != (said.find("next opening") != std::string::npos)) wrong += "said: " + said + "; ";
    return wrong + verify(folder.path(), !finishedLater);
  });
  for (int job = 1; job <= 2 * kRenames; ++job) {
    EXPECT_EQ(outcomes[static_cast<size_t>(job)], "")
        << (job <= kRenames ? "rename " + std::to_string(job) + " refused"
                            : "every rename refused from " + std::to_string(job - kRenames));
  }
}

// A reader that opens while another process is in the middle of its swap
// waits for it, and reads the restored ledger whole.
TEST_F(InterruptedSwap, AnOpeningDuringASwapWaitsForItAndReadsTheNewLedger) {
  testing::ScratchFolder folder;
  copyTree(ledger_.path(), folder.path());
  ChildProcess swapper([&](Pipe& toParent, Pipe&) {
    plan = Plan{.what = AtChange::HoldFirstRename, .told = &toParent};
    return restoreLedger(ledgerDeclaration(), folder.path(), backup_.path(), {}).ok() ? 0 : 1;
  });
  ASSERT_EQ(swapper.fromChild().receive(), 'r');
  const auto start = std::chrono::steady_clock::now();
  const Opening opening = openWith(kBackupOwner, folder.path());
  EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << "it did not wait";
  EXPECT_EQ(opening.code, FileCode::None);
  EXPECT_EQ(opening.records, backupRecords_);
  EXPECT_EQ(swapper.wait(), 0);
}

// The swapper removes its marker a moment before it lets the ledger go: an
// opening that waited for the swap waits out that moment as well, instead
// of answering 64.
TEST_F(InterruptedSwap, AnOpeningWaitsForTheSwapperToLetGoAfterItsMarker) {
  testing::ScratchFolder folder;
  copyTree(ledger_.path(), folder.path());
  const std::string marker = folder.file("TALLYS.DAT-swap");
  ChildProcess swapper([&](Pipe& toParent, Pipe&) {
    SharingLock held;
    if (held.acquire(folder.file("TALLYS.DAT"), AccessMode::Exclusive, false) != FileCode::None) return 1;
    testing::writeFile(marker, "tallykeeper ledger swap 1\n");
    toParent.send('h');
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (::unlink(marker.c_str()) != 0) return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    return 0;
  });
  ASSERT_EQ(swapper.fromChild().receive(), 'h');
  const auto start = std::chrono::steady_clock::now();
  const Opening opening = openWith(kOldOwner, folder.path());
  EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(800)) << "it did not wait";
  EXPECT_EQ(opening.code, FileCode::None);
  EXPECT_EQ(opening.records, openWith(kOldOwner, ledger_.path()).records);
  EXPECT_EQ(swapper.wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(Swaps, LedgerSwapTest, ::testing::ValuesIn(kOperations),
                         [](const ::testing::TestParamInfo<Operation>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tk
