// Sharing between processes: a holder of the shared mode lets readers in
// but no other writer, the exclusive mode lets nobody in, and rebuilding
// keys or packing fails while another process holds the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "platform/storage/indexed_file.h"
#include "storage_test_support.h"

namespace tk {
namespace {

using testing::addImage;
using testing::ChildProcess;
using testing::ledgerDeclaration;
using testing::ledgerImage;
using testing::Pipe;
using testing::readInOrder;

// This byte travels both ways: a child sends it when it has reached its waiting point, and the
// parent sends it to ask for one more step. A child looping on it ends at any other byte, such as
// kRelease.
constexpr char kReady = 'r';
constexpr char kRelease = 'x';

// Each test starts from a ledger with one committed record that this process has closed, so a
// refused opening comes from the holder that the test itself starts.
class SharingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::useTestOwner();
    IndexedFile file(ledgerDeclaration(), folder_.path());
    ASSERT_EQ(file.create(), FileCode::None);
    ASSERT_EQ(file.open(AccessMode::Shared), FileCode::None);
    ASSERT_EQ(addImage(file, ledgerImage(70500, 100, "Food", "Bread", 250)), FileCode::None);
    file.close();
  }

  // A child that opens the file with `access`, tells its code (as a byte),
  // and holds the file until told to release it.
  std::unique_ptr<ChildProcess> holder(AccessMode access, FileCode expectedCode = FileCode::None) {
    auto child = std::make_unique<ChildProcess>([this, access](Pipe& toParent, Pipe& fromParent) {
      IndexedFile file(ledgerDeclaration(), folder_.path());
      const FileCode code = file.open(access);
      toParent.send(static_cast<char>(codeNumber(code)));
      fromParent.receive();
      file.close();
      return 0;
    });
    // The receive blocks until the child's open has returned, so the file is already held when
    // holder() returns and no test needs to sleep. Both sides of the comparison go through the
    // same cast to char, as the code crosses the pipe in one byte.
    EXPECT_EQ(child->fromChild().receive(), static_cast<char>(codeNumber(expectedCode)));
    return child;
  }

  // Waits for the child's exit, so its close() has run by the return and the next open here cannot
  // race with it.
  void release(ChildProcess& child) {
    child.toChild().send(kRelease);
    EXPECT_EQ(child.wait(), 0);
  }

  testing::ScratchFolder folder_;
};

TEST_F(SharingTest, ASharedHolderLetsReadersInAndNoOtherWriter) {
  auto child = holder(AccessMode::Shared);
  IndexedFile file(ledgerDeclaration(), folder_.path());
  const std::pair<AccessMode, FileCode> attempts[] = {
      {AccessMode::Shared, FileCode::SharingViolation}, {AccessMode::Exclusive, FileCode::SharingViolation},
      {AccessMode::ReaderDenyingWriters, FileCode::SharingViolation},  // reading, but denying the holder's writing
      {AccessMode::Reader, FileCode::None},  // reading, denying nothing
  };
  // One object makes all the attempts: a refused open must leave it fit for the next one. The
  // successful reader is closed again, so the refusals of create and remove below are due to the
  // child alone.
  for (const auto& [access, code] : attempts) {
    EXPECT_EQ(file.open(access), code) << int(access);
    if (code == FileCode::SharingViolation) {
      EXPECT_EQ(file.errorText(), "Sharing Violation");
    } else {
      EXPECT_EQ(readInOrder(file, 1).size(), 1u);
      file.close();
    }
  }
  EXPECT_EQ(file.create(), FileCode::SharingViolation);
  EXPECT_EQ(file.remove(), FileCode::SharingViolation);
  release(*child);
  EXPECT_EQ(file.open(AccessMode::Shared), FileCode::None);
  EXPECT_EQ(file.records(), 1);  // create and remove changed nothing
}

TEST_F(SharingTest, AnExclusiveHolderLetsNobodyIn) {
  auto child = holder(AccessMode::Exclusive);
  IndexedFile file(ledgerDeclaration(), folder_.path());
  // Even the plain reader is refused here, though it gets in beside a shared holder.
  for (AccessMode access : {AccessMode::Shared, AccessMode::Exclusive, AccessMode::Reader}) {
    EXPECT_EQ(file.open(access), FileCode::SharingViolation) << int(access);
  }
  release(*child);
  EXPECT_EQ(file.open(AccessMode::Exclusive), FileCode::None);
}

TEST_F(SharingTest, KeysCannotBeRebuiltWhileAnotherProcessHoldsTheFile) {
  std::filesystem::remove(folder_.file("TALLYS.K02"));
  // The child reports the missing key file but still holds the ledger, which is why the exclusive
  // opening below is refused until it is released.
  auto child = holder(AccessMode::Reader, FileCode::KeyFileMustBeRebuilt);
  IndexedFile file(ledgerDeclaration(), folder_.path());
  ASSERT_EQ(file.open(AccessMode::Shared), FileCode::KeyFileMustBeRebuilt);
  EXPECT_EQ(file.buildKeys(), FileCode::ExclusiveAccessRequired);
  EXPECT_EQ(file.pack(), FileCode::ExclusiveAccessRequired);
  EXPECT_EQ(file.open(AccessMode::Exclusive), FileCode::SharingViolation);
  // After the failed exclusive opening only a failure is required, not a particular code.
  EXPECT_NE(file.buildKeys(), FileCode::None);
  EXPECT_FALSE(std::filesystem::exists(folder_.file("TALLYS.K02")));
  release(*child);
  // With the child gone the opening still reports the missing key, yet it gives the exclusive
  // access that buildKeys and pack need. The keys are rebuilt first, then the file is packed.
  ASSERT_EQ(file.open(AccessMode::Exclusive), FileCode::KeyFileMustBeRebuilt);
  ASSERT_EQ(file.buildKeys(), FileCode::None);
  ASSERT_EQ(file.pack(), FileCode::None);
  file.close();
  EXPECT_EQ(file.open(AccessMode::Shared), FileCode::None);
}

TEST_F(SharingTest, AKilledHolderLeavesTheFileFree) {
  auto child = holder(AccessMode::Exclusive);
  // The child dies without reaching its close(), so the hold has to end with the process itself.
  child->kill();
  EXPECT_EQ(child->wait(), 128 + SIGKILL);
  IndexedFile file(ledgerDeclaration(), folder_.path());
  EXPECT_EQ(file.open(AccessMode::Shared), FileCode::None);
  EXPECT_EQ(file.records(), 1);
}

TEST_F(SharingTest, AReaderSeesTheWritersCommittedRecords) {
  IndexedFile writer(ledgerDeclaration(), folder_.path());
  // The reader opens before the writer exists in this process's SQLite.
  ChildProcess reader([this](Pipe& toParent, Pipe& fromParent) {
    IndexedFile file(ledgerDeclaration(), folder_.path());
    if (file.open(AccessMode::Reader) != FileCode::None) return 1;
    toParent.send(kReady);
    while (fromParent.receive() == kReady) toParent.send(static_cast<char>(readInOrder(file, 2).size()));
    return 0;
  });
  ASSERT_EQ(reader.fromChild().receive(), kReady);
  ASSERT_EQ(writer.open(AccessMode::Shared), FileCode::None);
  for (int added = 1; added <= 3; ++added) {
    // The count is asked for before each addition, so the replies are 1 (the record from SetUp), 2
    // and 3. The reader stays open throughout and must see each commit without reopening.
    reader.toChild().send(kReady);
    EXPECT_EQ(reader.fromChild().receive(), static_cast<char>(added));
    ASSERT_EQ(addImage(writer, ledgerImage(70600 + added, 1, "Rent", "Flat", 100)), FileCode::None);
  }
  reader.toChild().send(kRelease);
  EXPECT_EQ(reader.wait(), 0);
}

TEST_F(SharingTest, AReaderReadsWhileAWriterCommitsAndSeesOnlyCommittedRecords) {
  // A ledger of many blocks; the writer changes amounts (which keeps every
  // record's place in the keys) and adds records, between the reader's steps.
  std::map<Bookmark, std::set<testing::Image>> versions;
  {
    IndexedFile file(ledgerDeclaration(), folder_.path());
    ASSERT_EQ(file.open(AccessMode::Shared), FileCode::None);
    testing::Image all;
    for (int i = 0; i < 3000; ++i) {
      const auto image = ledgerImage(70000 + i % 997, i, i % 2 ? "Food" : "Rent", "Item " + std::to_string(i % 13), i + 1);
      all.insert(all.end(), image.begin(), image.end());
    }
    ASSERT_EQ(file.addRecords(all), FileCode::None);
    for (const auto& row : readInOrder(file, 0)) versions[row.number].insert(row.image);
  }
  constexpr int kChanges = 25;
  // The amount that round `round` gives the records it changes.
  auto amountOf = [](int round) { return PackedAmount::fromCents(100000 + round).value().bytes(); };
  ChildProcess writer([&](Pipe& toParent, Pipe& fromParent) {
    IndexedFile file(ledgerDeclaration(), folder_.path());
    if (file.open(AccessMode::Shared) != FileCode::None) return 1;
    toParent.send(kReady);
    // The round is tested before the pipe is read: after the last round no byte is taken, and the
    // release is left for the receive below the loop.
    for (int round = 0; round < kChanges && fromParent.receive() == kReady; ++round) {
      // Round 0 changes records 1, 121, up to 3001, and round 1 changes 2, 122, up to 2882. With
      // 25 rounds and a step of 120, no record is changed twice.
      for (Bookmark number = 1 + round; number <= 3001; number += 120) {
        if (file.readAt(number) != FileCode::None) return 2;
        const auto amount = amountOf(round);
        std::copy(amount.begin(), amount.end(), file.record().begin() + 50);
        if (file.put() != FileCode::None) return 3;
      }
      if (addImage(file, ledgerImage(80000 + round, 1, "Late", "Entry", 1)) != FileCode::None) return 4;
      toParent.send(kReady);
    }
    // Held until released (or until the parent is gone), so that the
    // release never meets a closed pipe.
    fromParent.receive();
    return 0;
  });
  ASSERT_EQ(writer.fromChild().receive(), kReady);
  // Every version the writer may commit, known beforehand.
  for (int round = 0; round < kChanges; ++round) {
    for (Bookmark number = 1 + round; number <= 3001; number += 120) {
      // Each number is visited once, so its set still holds only the original image here, and
      // begin() is that image.
      testing::Image image = *versions[number].begin();
      const auto amount = amountOf(round);
      std::copy(amount.begin(), amount.end(), image.begin() + 50);
      versions[number].insert(image);
    }
  }
  IndexedFile reader(ledgerDeclaration(), folder_.path());
  ASSERT_EQ(reader.open(AccessMode::Reader), FileCode::None);
  ASSERT_EQ(reader.setToKeyStart(2), FileCode::None);
  // The encoder counts keys from 0 and setToKeyStart from 1, so both mean the second key.
  const KeyEncoder tkk2(ledgerDeclaration(), 1);
  std::string last;
  std::set<Bookmark> seen;
  int read = 0;
  int round = 0;
  FileCode code;
  while ((code = reader.next()) == FileCode::None) {
    const testing::Image image = testing::recordOf(reader);
    const Bookmark number = reader.position();
    if (number <= 3000) {
      EXPECT_TRUE(versions[number].count(image)) << "record " << number << " as nobody committed it";
    }
    // A reader that lost its place after a commit and went back would meet a number again.
    EXPECT_TRUE(seen.insert(number).second) << "record " << number << " twice";
    const std::string value = tkk2.valueOf(image);
    // Equal neighbours are allowed; only a step backwards fails. The empty string lets the first
    // record pass.
    EXPECT_LE(last, value) << "out of order at " << read;
    last = value;
    // One round runs after every 100 records, so all 25 are over by record 2500 and the reader
    // still has records left to read after the last commit.
    if (++read % 100 == 0 && round < kChanges) {
      writer.toChild().send(kReady);
      // Waiting for the answer puts the whole round, commits included, between two calls of
      // next().
      ASSERT_EQ(writer.fromChild().receive(), kReady);
      ++round;
    }
  }
  EXPECT_EQ(code, FileCode::RecordNotAvailable);
  EXPECT_EQ(round, kChanges);
  // Only a lower bound, since the number read depends on whether the added records fall ahead of
  // the reader's place in the key.
  EXPECT_GE(read, 3000);
  reader.close();
  writer.toChild().send(kRelease);
  EXPECT_EQ(writer.wait(), 0);
}

TEST_F(SharingTest, AReaderNeverWrites) {
  std::filesystem::remove(folder_.file("TALLYS.K02"));
  // Taken after the key file is removed, so a reader that recreated it would show up as a
  // difference.
  const auto before = testing::folderContents(folder_.path());
  IndexedFile reader(ledgerDeclaration(), folder_.path());
  // Stale keys are reported, not rebuilt nor marked; nothing is written.
  EXPECT_EQ(reader.open(AccessMode::Reader), FileCode::KeyFileMustBeRebuilt);
  // Physical order needs no key and still works after the failed opening, while the first key is
  // refused too, although only the second key's file is gone.
  EXPECT_EQ(readInOrder(reader, 0).size(), 1u);
  EXPECT_EQ(reader.setToKeyStart(1), FileCode::KeyFileMustBeRebuilt);
  // Gives put and deleteRecord a current record, so that their refusal comes from the access mode.
  ASSERT_EQ(reader.readAt(1), FileCode::None);
  EXPECT_EQ(reader.put(), FileCode::AccessDenied);
  EXPECT_EQ(reader.deleteRecord(), FileCode::AccessDenied);
  EXPECT_EQ(reader.pack(), FileCode::ExclusiveAccessRequired);
  reader.close();
  // Compared after close(), so anything written on closing would be caught as well.
  EXPECT_EQ(testing::folderContents(folder_.path()), before);
}

}  // namespace
}  // namespace tk
