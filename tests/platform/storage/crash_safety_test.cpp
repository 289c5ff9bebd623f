// Crash safety: a child process adds, changes and deletes records in a
// loop and is killed at random moments. After every kill no file holds a
// record's text in the clear, the ledger opens, every change whose commit
// had returned is there exactly as written (the one change in flight is
// there whole or not at all), and both keys agree with the data file. An
// addition of many records killed at any of its writes is there whole or
// not at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <thread>
#include <unordered_set>

#include "platform/storage/indexed_file.h"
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

constexpr int kKills = 60;

enum Kind : char { kStarted = 's', kAdd = 'a', kPut = 'p', kDelete = 'd' };
enum Phase : char { kIntent = 'i', kDone = 'c' };

// One line of the child's account of its work, written whole to the pipe.
struct Report {
  char kind = 0;
  char phase = 0;
  int64_t number = 0;
  uint8_t image[55] = {};
};

const char* const kCategories[] = {"Groceries", "GROCERIES", "Transport", "Utilities"};

// Amounts whose nine digits are all non-zero, so that their packed bytes
// cannot be met by chance in the files' clear metadata.
int64_t distinctiveCents(std::mt19937& random) {
  int64_t cents = 0;
  for (int i = 0; i < 9; ++i) cents = cents * 10 + 1 + static_cast<int64_t>(random() % 9);
  return cents;
}

std::string descriptionFor(int run, int step) {
  return "Qzxv" + std::to_string(run) + "w" + std::to_string(step) + "Plumtree";
}

// The child's loop: never returns; it is killed.
int workUntilKilled(const std::string& folder, int run, Pipe& toParent) {
  IndexedFile file(ledgerDeclaration(), folder);
  if (file.open(AccessMode::Shared) != FileCode::None) return 2;
  std::vector<Bookmark> present;
  for (const auto& row : readInOrder(file, 0)) present.push_back(row.number);
  std::mt19937 random(static_cast<unsigned>(run) * 7919u + 17u);
  auto report = [&](Kind kind, Phase phase, int64_t number, const Image& image) {
    Report r;
    r.kind = kind;
    r.phase = phase;
    r.number = number;
    std::memcpy(r.image, image.data(), sizeof r.image);
    toParent.write(&r, sizeof r);
  };
  report(kStarted, kDone, 0, Image(55, ' '));
  for (int step = 1;; ++step) {
    const unsigned choice = random() % 10;
    if (present.size() < 5 || choice < 5) {
      // Every tenth addition is a record that no key holds.
      const Image image = step % 10 == 0 ? ledgerImage(0, 0, "", "", distinctiveCents(random))
                                         : ledgerImage(80000 + run, step, kCategories[random() % 4],
                                                       descriptionFor(run, step), distinctiveCents(random));
      report(kAdd, kIntent, 0, image);
      std::copy(image.begin(), image.end(), file.record().begin());
      if (file.add() != FileCode::None) return 3;
      present.push_back(file.position());
      report(kAdd, kDone, file.position(), image);
    } else {
      const size_t index = random() % present.size();
      const Bookmark number = present[index];
      if (file.readAt(number) != FileCode::None) return 4;
      if (choice < 8) {
        // A change that moves the record in both keys.
        const Image image = ledgerImage(90000 + run, step, kCategories[random() % 4], descriptionFor(run, step),
                                        distinctiveCents(random));
        report(kPut, kIntent, number, image);
        std::copy(image.begin(), image.end(), file.record().begin());
        if (file.put() != FileCode::None) return 5;
        report(kPut, kDone, number, image);
      } else {
        report(kDelete, kIntent, number, Image(55, ' '));
        if (file.deleteRecord() != FileCode::None) return 6;
        present.erase(present.begin() + static_cast<std::ptrdiff_t>(index));
        report(kDelete, kDone, number, Image(55, ' '));
      }
    }
  }
}

uint64_t fiveBytes(const uint8_t* bytes) {
  uint64_t value = 0;
  for (int i = 0; i < 5; ++i) value = (value << 8) | bytes[i];
  return value;
}

using Ledger = std::map<Bookmark, Image>;

Ledger applied(Ledger ledger, const Report& r) {
  if (r.kind == kDelete) {
    ledger.erase(r.number);
  } else {
    ledger[r.number] = Image(r.image, r.image + 55);
  }
  return ledger;
}

// The record numbers of the ledger in a key's order, computed from the data.
std::vector<Bookmark> expectedKeyOrder(const Ledger& ledger, size_t keyIndex) {
  const FileDeclaration declaration = ledgerDeclaration();
  const KeyEncoder encoder(declaration, keyIndex);
  std::vector<std::pair<std::string, Bookmark>> entries;
  for (const auto& [number, image] : ledger) {
    if (!encoder.leavesOut(image)) entries.emplace_back(encoder.valueOf(image), number);
  }
  std::sort(entries.begin(), entries.end());
  std::vector<Bookmark> numbers;
  for (const auto& entry : entries) numbers.push_back(entry.second);
  return numbers;
}

std::vector<Bookmark> numbersOf(const std::vector<testing::Row>& rows) {
  std::vector<Bookmark> numbers;
  for (const auto& row : rows) numbers.push_back(row.number);
  return numbers;
}

TEST(CrashSafety, KilledWritersLoseNothingCommittedAndLeaveNoHalfChange) {
  testing::useTestOwner();
  testing::ScratchFolder folder;
  {
    IndexedFile file(ledgerDeclaration(), folder.path());
    ASSERT_EQ(file.create(), FileCode::None);
  }
  Ledger model;
  // Every description holds both markers; every category is one of these.
  const std::string secrets[] = {"Groceries", "GROCERIES", "Transport", "Utilities", "Qzxv", "Plumtree"};
  std::unordered_set<uint64_t> amounts;  // packed amounts ever written, 5 bytes each
  std::mt19937 random(20240611);
  int inFlightFound = 0;
  int journalsLeft = 0;  // journals a kill left behind, to be rolled back

  for (int run = 0; run < kKills; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ChildProcess child([&](Pipe& toParent, Pipe&) { return workUntilKilled(folder.path(), run, toParent); });
    Report started;
    ASSERT_TRUE(child.fromChild().read(&started, sizeof started));
    ASSERT_EQ(started.kind, kStarted);
    std::optional<Report> pending;
    auto account = [&](const Report& r) {
      if (r.phase == kIntent) {
        pending = r;
        if (r.kind != kDelete) amounts.insert(fiveBytes(r.image + 50));
      } else {
        model = applied(std::move(model), r);
        pending.reset();
      }
    };
    // However slow the machine, every run commits some changes before it
    // is killed: a few reported, then a random moment within the next ones.
    const int doneBeforeKill = 1 + static_cast<int>(random() % 4);
    Report r;
    for (int done = 0; done < doneBeforeKill;) {
      ASSERT_TRUE(child.fromChild().read(&r, sizeof r)) << "the child stopped by itself";
      account(r);
      if (r.phase == kDone) ++done;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 8000));
    child.kill();
    ASSERT_EQ(child.wait(), 128 + SIGKILL) << "the child stopped by itself";
    while (child.fromChild().read(&r, sizeof r)) account(r);

    // Before anything rolls back: no text nor amount in the clear, hot
    // journals included.
    for (const auto& [name, bytes] : testing::folderContents(folder.path())) {
      if (name.ends_with("-journal") && !bytes.empty()) ++journalsLeft;
      for (const auto& secret : secrets) ASSERT_EQ(bytes.find(secret), std::string::npos) << name << " shows " << secret;
      const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
      for (size_t at = 0; at + 5 <= bytes.size(); ++at) {
        ASSERT_EQ(amounts.count(fiveBytes(data + at)), 0u) << name << " shows an amount at " << at;
      }
    }

    IndexedFile file(ledgerDeclaration(), folder.path());
    ASSERT_EQ(file.open(AccessMode::Shared), FileCode::None) << file.errorText();
    Ledger actual;
    FileCode code = FileCode::None;
    for (auto& row : readInOrder(file, 0, &code)) actual[row.number] = row.image;
    ASSERT_EQ(code, FileCode::RecordNotAvailable);
    if (pending && pending->kind == kAdd) {
      // The addition in flight has its record number only once committed.
      for (const auto& [number, image] : actual) {
        if (!model.count(number) && image == Image(pending->image, pending->image + 55)) pending->number = number;
      }
    }
    if (actual != model) {
      ASSERT_TRUE(pending.has_value()) << "committed changes differ";
      ASSERT_EQ(actual, applied(model, *pending)) << "neither before nor after the change in flight";
      model = actual;
      ++inFlightFound;
    }
    EXPECT_EQ(file.records(), static_cast<int32_t>(actual.size()));
    EXPECT_EQ(numbersOf(readInOrder(file, 1)), expectedKeyOrder(actual, 0));
    EXPECT_EQ(numbersOf(readInOrder(file, 2)), expectedKeyOrder(actual, 1));
    file.close();
  }
  EXPECT_GT(model.size(), 10u);
  // Kills in the middle of a commit are what this test is about.
  EXPECT_GT(journalsLeft, 0);
  std::printf("%d kills: %d journals left behind, %d changes committed but unreported\n", kKills, journalsLeft,
              inFlightFound);
}

// Kills the process at its `killAtWrite`-th write to a file (0: never);
// counts the writes in `writesSeen`.
int killAtWrite = 0;
int writesSeen = 0;

int killAtTheChosenWrite(const char* call) {
  if (std::strstr(call, "write") != nullptr && ++writesSeen == killAtWrite) ::kill(::getpid(), SIGKILL);
  return 0;
}

TEST(CrashSafety, AKilledAdditionOfManyRecordsLeavesAllOrNone) {
  constexpr int kMany = 20000;
  testing::useTestOwner();
  ASSERT_TRUE(observeFileChanges(&killAtTheChosenWrite));
  testing::ScratchFolder folder;
  {
    IndexedFile file(ledgerDeclaration(), folder.path());
    ASSERT_EQ(file.create(), FileCode::None);
  }
  // The first run counts the writes of an addition that goes through; the
  // others are killed at one of them.
  std::mt19937 random(99);
  int writes = 0;
  Ledger model;
  for (int run = 0; run < 4; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const int killAt = run == 0 ? 0 : 1 + static_cast<int>(random() % static_cast<unsigned>(writes));
    ChildProcess child([&](Pipe& toParent, Pipe&) {
      IndexedFile file(ledgerDeclaration(), folder.path());
      if (file.open(AccessMode::Shared) != FileCode::None) return 2;
      Image all;
      for (int i = 0; i < kMany; ++i) {
        const Image image =
            ledgerImage(70000 + i % 3000, run * kMany + i, kCategories[i % 4], descriptionFor(run, i), 1 + i);
        all.insert(all.end(), image.begin(), image.end());
      }
      writesSeen = 0;
      killAtWrite = killAt;
      const FileCode code = file.addRecords(all);
      toParent.write(&writesSeen, sizeof writesSeen);
      return code == FileCode::None ? 0 : 3;
    });
    const int status = child.wait();
    if (run == 0) {
      ASSERT_EQ(status, 0);
      ASSERT_TRUE(child.fromChild().read(&writes, sizeof writes));
      ASSERT_GT(writes, 10);
    } else {
      ASSERT_EQ(status, 128 + SIGKILL) << "killed at write " << killAt << " of " << writes;
    }
    IndexedFile file(ledgerDeclaration(), folder.path());
    ASSERT_EQ(file.open(AccessMode::Shared), FileCode::None);
    Ledger actual;
    FileCode code = FileCode::None;
    for (auto& row : readInOrder(file, 0, &code)) actual[row.number] = row.image;
    ASSERT_EQ(code, FileCode::RecordNotAvailable);
    EXPECT_TRUE(actual.size() == model.size() || actual.size() == model.size() + kMany) << actual.size();
    for (const auto& [number, image] : model) EXPECT_EQ(actual.at(number), image);
    EXPECT_EQ(numbersOf(readInOrder(file, 1)), expectedKeyOrder(actual, 0));
    EXPECT_EQ(numbersOf(readInOrder(file, 2)), expectedKeyOrder(actual, 1));
    model = actual;
  }
  observeFileChanges(nullptr);
}

}  // namespace
}  // namespace tk
