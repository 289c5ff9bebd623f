// Readers never fail because of a crash's leftovers or a writer's commit:
//  - a writer killed at any change to a file in its commit leaves a ledger
//    that a reader (0x40) and a reader denying writers (0x20), opened right
//    afterwards, both read as committed: as it was when the kill came before
//    the commit point, with the change after it. So does another reader that
//    held the ledger across the crash, whether it reads before or after them;
//  - a reader that opens and reads over and over while another process
//    commits a large addition, held at its commit point longer than readers
//    used to wait, never fails and sees all of the addition or none of it;
//  - a reader opened over and over while another process commits one small
//    change after another never finds its key files disagreeing with the
//    data file (a commit between its readings of their versions);
//  - a long reading in key order, whose pages are read ahead of it in
//    large pieces, goes on after a commit made meanwhile with the pages
//    of that commit, never with those it read ahead before it.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

// What the observer of file changes does in a process: count them (and
// name them, when `names` is set), kill the process at change `killAt`, or
// hold the first removal (a commit's super-journal: its commit point) for
// `holdCommitPoint`.
struct Watch {
  int killAt = 0;  // 1-based; 0: never
  std::chrono::milliseconds holdCommitPoint{0};
  int seen = 0;
  std::vector<std::string>* names = nullptr;
} watch;

int watchChange(const char* call) {
  ++watch.seen;
  if (watch.names != nullptr) watch.names->push_back(call);
  if (watch.seen == watch.killAt) ::kill(::getpid(), SIGKILL);
  if (watch.holdCommitPoint.count() > 0 && std::strcmp(call, "unlink") == 0) {
    std::this_thread::sleep_for(watch.holdCommitPoint);
    watch.holdCommitPoint = {};
  }
  return 0;
}

// What a reader sees: the record count and every record in physical order
// and in both keys' orders, with the code that ended each reading.
std::string readingOf(IndexedFile& file) {
  std::string text = "records " + std::to_string(file.records()) + "\n";
  for (size_t order : {0, 1, 2}) {
    FileCode end = FileCode::None;
    text += "order " + std::to_string(order) + ":";
    for (const auto& row : readInOrder(file, order, &end)) {
      text += " " + std::to_string(row.number) + "=" + std::string(row.image.begin(), row.image.end());
    }
    text += " end " + std::to_string(codeNumber(end)) + "\n";
  }
  return text;
}

// The first line of a reading, for messages.
std::string countOf(const std::string& reading) { return reading.substr(0, reading.find('\n')); }

void copyLedger(const std::string& from, const std::string& to) {
  for (const char* name : {"TALLYS.DAT", "TALLYS.K01", "TALLYS.K02"}) {
    std::filesystem::copy_file(from + "/" + name, to + "/" + name);
  }
}

bool hasJournal(const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().ends_with("-journal")) return true;
  }
  return false;
}

// The change whose commit is killed: an addition to a ledger of a few
// hundred records (several blocks in each key).
FileCode addOne(IndexedFile& file) {
  return testing::addImage(file, ledgerImage(75000, 50, "Killed", "In its commit", 4321));
}

// Who reads the ledger first after the crash.
enum class Holder {
  None,                 // nobody held the ledger: the newcomers
  ReadsAfterNewcomers,  // one held it across the crash; the newcomers read first
  ReadsFirst,           // ... and it reads before they open
};

class ReadersAfterACrash : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::useTestOwner();
    ASSERT_TRUE(observeFileChanges(&watchChange));
    // The copies of this ledger share its salt: its key is derived once,
    // here, before any process is forked.
    {
      IndexedFile file(ledgerDeclaration(), base_.path());
      ASSERT_EQ(file.create(), FileCode::None);
      ASSERT_EQ(file.open(AccessMode::Shared), FileCode::None);
      Image all;
      for (int i = 0; i < 300; ++i) {
        const Image image = ledgerImage(74000 + i % 50, i, i % 3 ? "Food" : "Rent", "Item " + std::to_string(i), i + 1);
        all.insert(all.end(), image.begin(), image.end());
      }
      ASSERT_EQ(file.addRecords(all), FileCode::None);
      before_ = readingOf(file);
    }
    // The change once through, its changes to files named; the first
    // removal is that of the commit's super-journal: its commit point.
    testing::ScratchFolder counting;
    copyLedger(base_.path(), counting.path());
    std::vector<std::string> names;
    {
      IndexedFile file(ledgerDeclaration(), counting.path());
      ASSERT_EQ(file.open(AccessMode::Shared), FileCode::None);
      watch = Watch{.names = &names};
      ASSERT_EQ(addOne(file), FileCode::None);
      watch = Watch{};
      after_ = readingOf(file);
    }
    changes_ = static_cast<int>(names.size());
    for (size_t i = 0; i < names.size() && commitPoint_ == 0; ++i) {
      if (names[i] == "unlink") commitPoint_ = static_cast<int>(i) + 1;
    }
    ASSERT_GT(commitPoint_, 1);
  }
  void TearDown() override {
    watch = Watch{};
    observeFileChanges(nullptr);
  }

  // What the ledger must read as after a kill at change `at`.
  const std::string& committedAfterKillAt(int at) const { return at <= commitPoint_ ? before_ : after_; }

  // A reader in another process: it opens the ledger, reads it once and
  // tells its code; then at 'r' reads it again and answers 'y' when it
  // reads `expected`; at 'x' it ends.
  static std::unique_ptr<ChildProcess> holder(const std::string& folder, const std::string& expected) {
    return std::make_unique<ChildProcess>([&folder, &expected](Pipe& toParent, Pipe& fromParent) {
      IndexedFile file(ledgerDeclaration(), folder);
      const FileCode code = file.open(AccessMode::Reader);
      if (code == FileCode::None) readingOf(file);
      toParent.send(static_cast<char>(codeNumber(code)));
      while (fromParent.receive() == 'r') toParent.send(readingOf(file) == expected ? 'y' : 'n');
      return 0;
    });
  }

  static void killWriterAt(const std::string& folder, int at) {
    ChildProcess writer([&](Pipe&, Pipe&) {
      IndexedFile file(ledgerDeclaration(), folder);
      if (file.open(AccessMode::Shared) != FileCode::None) return 1;
      watch = Watch{.killAt = at};
      return addOne(file) == FileCode::None ? 0 : 2;
    });
    ASSERT_EQ(writer.wait(), 128 + SIGKILL);
  }

  // Kills a writer at change `at` and reads the ledger as `who` says.
  void readAfterKillAt(int at, Holder who, int& journalsLeft) {
    testing::ScratchFolder folder;
    copyLedger(base_.path(), folder.path());
    const std::string& expected = committedAfterKillAt(at);
    std::unique_ptr<ChildProcess> held;
    if (who != Holder::None) {
      held = holder(folder.path(), expected);
      ASSERT_EQ(held->fromChild().receive(), codeNumber(FileCode::None));
    }
    killWriterAt(folder.path(), at);
    journalsLeft += hasJournal(folder.path());
    auto holderReads = [&] {
      held->toChild().send('r');
      EXPECT_EQ(held->fromChild().receive(), 'y') << "the holder does not read " << countOf(expected);
    };
    if (who == Holder::ReadsFirst) holderReads();
    {
      IndexedFile reader(ledgerDeclaration(), folder.path());
      IndexedFile steady(ledgerDeclaration(), folder.path());
      ASSERT_EQ(reader.open(AccessMode::Reader), FileCode::None);
      ASSERT_EQ(steady.open(AccessMode::ReaderDenyingWriters), FileCode::None);
      const std::string read = readingOf(reader);
      EXPECT_TRUE(read == expected) << countOf(read) << " instead of " << countOf(expected);
      EXPECT_TRUE(readingOf(steady) == expected);
    }
    if (who == Holder::ReadsAfterNewcomers) holderReads();
    if (held) {
      held->toChild().send('x');
      EXPECT_EQ(held->wait(), 0);
    }
  }

  testing::ScratchFolder base_;
  std::string before_, after_;
  int changes_ = 0;
  int commitPoint_ = 0;
};

TEST_F(ReadersAfterACrash, ReadersOpenedAtOnceReadTheCommittedRecords) {
  // With a holder, which costs a process more, at every third change up to
  // the commit point and at the change after it.
  const struct {
    Holder who;
    const char* what;
  } cases[] = {
      {Holder::None, "nobody held the ledger"},
      {Holder::ReadsAfterNewcomers, "a holder reads after the newcomers"},
      {Holder::ReadsFirst, "a holder reads before the newcomers open"},
  };
  for (const auto& c : cases) {
    int journalsLeft = 0, kills = 0;
    for (int at = 1; at <= changes_; ++at) {
      if (c.who != Holder::None && (at > commitPoint_ + 1 || (at <= commitPoint_ && (commitPoint_ - at) % 3 != 0))) {
        continue;
      }
      ++kills;
      SCOPED_TRACE(std::string(c.what) + ", killed at change " + std::to_string(at) + " of " +
                   std::to_string(changes_) + " (commit point " + std::to_string(commitPoint_) + ")");
      readAfterKillAt(at, c.who, journalsLeft);
      if (HasFatalFailure()) return;
    }
    // Hot journals are what the kills are for.
    EXPECT_GT(journalsLeft, kills / 2) << c.what;
  }
}

TEST(ReadersDuringACommit, AReaderLoopedWhileAnotherProcessAddsManyRecordsNeverFails) {
  constexpr int kBase = 50;
  constexpr int kMany = 20000;
  testing::useTestOwner();
  testing::ScratchFolder folder;
  {
    IndexedFile file(ledgerDeclaration(), folder.path());
    ASSERT_EQ(file.create(), FileCode::None);
    ASSERT_EQ(file.open(AccessMode::Shared), FileCode::None);
    for (int i = 0; i < kBase; ++i) {
      ASSERT_EQ(testing::addImage(file, ledgerImage(74000 + i, 1, "Base", "Record", i + 1)), FileCode::None);
    }
  }
  ChildProcess writer([&](Pipe& toParent, Pipe& fromParent) {
    IndexedFile file(ledgerDeclaration(), folder.path());
    if (file.open(AccessMode::Shared) != FileCode::None) return 1;
    Image all;
    for (int i = 0; i < kMany; ++i) {
      const Image image =
          ledgerImage(75000 + i % 4000, i, i % 2 ? "Food" : "Rent", "Imported " + std::to_string(i), i + 1);
      all.insert(all.end(), image.begin(), image.end());
    }
    toParent.send('r');
    fromParent.receive();
    // The files locked against readers for longer than they once waited
    // (2 s), and well within the 10 s they wait now.
    if (!observeFileChanges(&watchChange)) return 2;
    watch = Watch{.holdCommitPoint = std::chrono::milliseconds(3000)};
    const FileCode code = file.addRecords(all);
    toParent.send(static_cast<char>(codeNumber(code)));
    return 0;
  });
  ASSERT_EQ(writer.fromChild().receive(), 'r');
  std::atomic<bool> added{false};
  char code = -1;
  std::thread watcher([&] {
    code = writer.fromChild().receive();
    added = true;
  });
  writer.toChild().send('g');
  // Readings go on until one begins after the addition returned.
  int readings = 0, whileAdding = 0;
  for (bool last = false; !last && !::testing::Test::HasFailure(); ++readings) {
    last = added;
    whileAdding += !last;
    IndexedFile reader(ledgerDeclaration(), folder.path());
    const FileCode opened = reader.open(AccessMode::Reader);
    EXPECT_EQ(opened, FileCode::None) << "reading " << readings;
    if (opened != FileCode::None) break;
    const int32_t records = reader.records();
    EXPECT_EQ(reader.errorCode(), FileCode::None) << "reading " << readings;
    EXPECT_TRUE(records == kBase || records == kBase + kMany) << records;
    // One reading in a key's order is a run of short transactions: the
    // addition may come between two of them, but never in part.
    FileCode end = FileCode::None;
    const size_t read = readInOrder(reader, 2, &end).size();
    EXPECT_EQ(end, FileCode::RecordNotAvailable) << "reading " << readings;
    EXPECT_TRUE(read == kBase || read == kBase + kMany) << read;
    if (last) {
      EXPECT_EQ(records, kBase + kMany);
    }
  }
  watcher.join();
  EXPECT_EQ(code, codeNumber(FileCode::None));
  EXPECT_EQ(writer.wait(), 0);
  EXPECT_GT(whileAdding, 1);
}

TEST(ReadersDuringACommit, AReaderOpenedOverAndOverWhileAnotherProcessCommitsFindsItsKeysAgreeing) {
  constexpr int kCommits = 300;
  testing::useTestOwner();
  testing::ScratchFolder folder;
  {
    IndexedFile file(ledgerDeclaration(), folder.path());
    ASSERT_EQ(file.create(), FileCode::None);
  }
  ChildProcess writer([&](Pipe& toParent, Pipe& fromParent) {
    IndexedFile file(ledgerDeclaration(), folder.path());
    if (file.open(AccessMode::Shared) != FileCode::None) return 1;
    toParent.send('r');
    fromParent.receive();
    for (int i = 0; i < kCommits; ++i) {
      if (testing::addImage(file, ledgerImage(74000, i, "Step", "By step", i + 1)) != FileCode::None) return 2;
    }
    toParent.send('d');
    return 0;
  });
  ASSERT_EQ(writer.fromChild().receive(), 'r');
  std::atomic<bool> done{false};
  std::thread watcher([&] {
    writer.fromChild().receive();
    done = true;
  });
  writer.toChild().send('g');
  int openings = 0;
  while (!done) {
    IndexedFile reader(ledgerDeclaration(), folder.path());
    const FileCode opened = reader.open(AccessMode::Reader);
    EXPECT_EQ(opened, FileCode::None) << "opening " << openings;
    if (opened != FileCode::None) break;
    ++openings;
  }
  watcher.join();
  EXPECT_EQ(writer.wait(), 0);
  EXPECT_GT(openings, 0);
}

TEST(ReadersDuringACommit, AReadingGoesOnWithThePagesOfACommitMadeMeanwhile) {
  constexpr int kRecords = 6000;
  testing::useTestOwner();
  testing::ScratchFolder folder;
  {
    IndexedFile file(ledgerDeclaration(), folder.path());
    ASSERT_EQ(file.create(), FileCode::None);
    ASSERT_EQ(file.open(AccessMode::Shared), FileCode::None);
    Image all;
    for (int i = 0; i < kRecords; ++i) {
      const Image image = ledgerImage(74000 + i / 10, i % 10 + 1, "Food", "Item " + std::to_string(i), 100);
      all.insert(all.end(), image.begin(), image.end());
    }
    ASSERT_EQ(file.addRecords(all), FileCode::None);
  }
  IndexedFile reader(ledgerDeclaration(), folder.path());
  ASSERT_EQ(reader.open(AccessMode::Reader), FileCode::None);
  ASSERT_EQ(reader.setToKeyStart(1), FileCode::None);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(reader.next(), FileCode::None);

  // Another opener changes the amount of every 20th record after the
  // first 2,000, which keeps each in its place in the key: their pages,
  // already read ahead, are written anew.
  {
    IndexedFile writer(ledgerDeclaration(), folder.path());
    ASSERT_EQ(writer.open(AccessMode::Shared), FileCode::None);
    for (Bookmark number = 2001; number <= kRecords; number += 20) {
      ASSERT_EQ(writer.readAt(number), FileCode::None);
      testing::setRecord(writer, ledgerImage(74000 + static_cast<int32_t>(number - 1) / 10,
                                             static_cast<int32_t>(number - 1) % 10 + 1, "Food",
                                             "Item " + std::to_string(number - 1), 777));
      ASSERT_EQ(writer.put(), FileCode::None);
    }
  }
  int changed = 0, read = 1000;
  for (FileCode code; (code = reader.next()) != FileCode::RecordNotAvailable; ++read) {
    ASSERT_EQ(code, FileCode::None) << "record " << read + 1;
    const Image image = testing::recordOf(reader);
    const Image before = ledgerImage(74000 + read / 10, read % 10 + 1, "Food", "Item " + std::to_string(read), 100);
    const Image after = ledgerImage(74000 + read / 10, read % 10 + 1, "Food", "Item " + std::to_string(read), 777);
    const bool isChanged = read >= 2000 && read % 20 == 0;
    ASSERT_EQ(image, isChanged ? after : before) << "record " << read + 1;
    changed += isChanged;
  }
  EXPECT_EQ(read, kRecords);
  EXPECT_EQ(changed, (kRecords - 2000) / 20);
}

}  // namespace
}  // namespace tk
